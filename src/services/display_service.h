// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "platform/displays.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ApiService;
class Displays;
class SecondaryWindow;
class SecondaryWindowHost;
class SecureStore;

// Where the customer display goes: a monitor area in desktop coordinates.
struct DisplayTarget
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The main window's controller of the customer-facing display window.
// Exactly one exists, made at start-up before any screen.
class DisplayService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)

public:
    DisplayService(ApiService &api, SecureStore &store, SecondaryWindowHost &host, const Displays &displays,
                   QObject *parent = nullptr);
    ~DisplayService() override;

    static DisplayService &instance();
    static void setInstance(DisplayService *service);

    bool isOpen() const { return m_window != nullptr; }

    // Opens the display window when none is open, otherwise hides and forgets it. Never throws.
    QCoro::Task<> toggleCustomerDisplay();
    // Pushes an open display window onto the secondary monitor again, full screen. Never throws.
    QCoro::Task<> manualMoveToSecondary();
    // Sends the cart object as "syncCart" without waiting; nothing when no window is open.
    void syncCartToDisplay(const Json &cart);

    // The monitor for the customer: the first one that is not the primary, else the second;
    // absent with fewer than two monitors.
    static std::optional<DisplayInfo> chooseTarget(const QList<DisplayInfo> &displays, const DisplayInfo &primary);
    // The business name as shown to customers (a known misspelling corrected).
    static QString correctedCompanyName(QString name);

Q_SIGNALS:
    void openChanged();

private:
    QCoro::Task<std::optional<QString>> companyName();
    std::optional<DisplayTarget> discoverTarget();
    void forgetWindow();

    ApiService &m_api;
    SecureStore &m_store;
    SecondaryWindowHost &m_host;
    const Displays &m_displays;
    std::shared_ptr<SecondaryWindow> m_window;
};
