// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/delay.h"
#include "core/json.h"
#include "services/display_launch_argument.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <optional>

class WindowController;
class WindowPlacement;

// State of the customer-facing window: what it was started with, the order and
// figures the main window sends it, and the placement of its own window.
class CustomerDisplayScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the display window at start-up")
    Q_PROPERTY(QString businessName READ businessName CONSTANT)
    // Empty when there is no logo.
    Q_PROPERTY(QString logoUrl READ logoUrl CONSTANT)
    // One map per order line: name (as received; missing when none came), displayName
    // (name or "Item"), quantity and price (as received), quantityText, priceText (the
    // received number's own text form: 12.0 stays "12.0").
    Q_PROPERTY(QVariantList orderLines READ orderLines NOTIFY cartChanged)
    Q_PROPERTY(double total READ total NOTIFY cartChanged)
    Q_PROPERTY(double discount READ discount NOTIFY cartChanged)
    Q_PROPERTY(double grandTotal READ grandTotal NOTIFY cartChanged)
    Q_PROPERTY(double tendered READ tendered NOTIFY cartChanged)
    Q_PROPERTY(double change READ change NOTIFY cartChanged)
    // The grand total when above 0, else the total.
    Q_PROPERTY(double amountToPay READ amountToPay NOTIFY cartChanged)
    Q_PROPERTY(QString amountToPayText READ amountToPayText NOTIFY cartChanged)
    // "- RM 5.00"
    Q_PROPERTY(QString discountText READ discountText NOTIFY cartChanged)
    Q_PROPERTY(QString tenderedText READ tenderedText NOTIFY cartChanged)
    Q_PROPERTY(QString changeText READ changeText NOTIFY cartChanged)

public:
    // controller and placement belong to this window's process and outlive the state.
    CustomerDisplayScreenState(DisplayLaunchArgument start, WindowController &controller, WindowPlacement &placement,
                               Delay delay = waitFor, QObject *parent = nullptr);
    // Removes the handler of incoming calls when start() installed it.
    ~CustomerDisplayScreenState() override;

    // Start-up: takes this window's handle, starts placing the window without waiting and
    // installs the handler of incoming calls. (Business name and logo are known from the
    // start values already, so a view made before start() shows them too.)
    void start();

    // The window goes onto the target area only when all four edges are known.
    bool hasTarget() const;

    // companyName, or "Tallyvane POS" when none came.
    QString businessName() const { return _businessName; }
    QString logoUrl() const { return _logoUrl.value_or(QString()); }
    QVariantList orderLines() const { return _orderLines; }
    double total() const { return _total; }
    double discount() const { return _discount; }
    double grandTotal() const { return _grandTotal; }
    double tendered() const { return _tendered; }
    double change() const { return _change; }
    double amountToPay() const;
    QString amountToPayText() const;
    QString discountText() const;
    QString tenderedText() const;
    QString changeText() const;

    // The main window's named calls ("syncCart", "window_move", "window_fullscreen");
    // other names are ignored. Never throws.
    void handleMethodCall(const QString &name, const Json &argument);

    // Waits for the window, then sizes and centres it, or moves it onto the target area.
    // Never throws: failures go to the debug log.
    QCoro::Task<> initWindow();
    // Moves the window onto the area and makes it full screen, with retries. w and h
    // default to 1024 and 768. Never throws: failures go to the debug log.
    QCoro::Task<> moveAndFullscreen(double x, double y, std::optional<double> w, std::optional<double> h);

Q_SIGNALS:
    void cartChanged();

private:
    // scheme + "://" + host + "/storage/images/logo.jpg" of domain (its port and path
    // dropped); none when domain is absent, empty or has no host.
    static std::optional<QString> logoAddressOf(const std::optional<QString> &domain);
    // Appends "CFD_SCREEN: " + text to the debug file; write failures are ignored.
    static void _log(const QString &text);
    void _syncCart(const Json &argument);
    QCoro::Task<> _setFullScreenFromCall(bool on);

    DisplayLaunchArgument m_start;
    WindowController &m_controller;
    WindowPlacement &m_placement;
    Delay m_delay;

    WindowController *_windowController = nullptr;
    const QString _businessName;
    const std::optional<QString> _logoUrl;
    QVariantList _orderLines;
    double _total = 0;
    double _discount = 0;
    double _grandTotal = 0;
    double _tendered = 0;
    double _change = 0;
};
