// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/table_floor.h"
#include "screens/floor/queued_orders_state.h"
#include "screens/floor/table_tile_model.h"
#include "widgets/card_wedge.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>
#include <vector>

class ApiService;
class DisplayService;
class HardwareService;
class Navigator;
class PosProvider;

// The restaurant floor: the tables from the server or, when it cannot be reached, from the
// local copy; the search by name, card number or card UID (typed, scanned, or typed by a
// keyboard-emulating card reader); sync and the customer display's controls.
class RestaurantScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    // What fills the screen: the floor while a shift is open; otherwise the open-shift
    // overlay for those who may settle, and the closed-shift notice for everybody else.
    enum class Mode { Floor, OpenShift, ShiftClosed };
    Q_ENUM(Mode)

private:
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY loadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY loadingChanged)
    // Empty unless the floor shown is the till's own copy, the server having not answered.
    Q_PROPERTY(QString localCopyText READ localCopyText NOTIFY loadingChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY scanningChanged)
    // The tiles of filteredTables(), with the texts and colours they show.
    Q_PROPERTY(QAbstractListModel *tiles READ tileModel CONSTANT)
    // The restaurant orders this till has not delivered.
    Q_PROPERTY(QueuedOrdersState *queue READ queue CONSTANT)

public:
    // For the view: the shared services, PosProvider and Navigator.
    explicit RestaurantScreenState(QObject *parent = nullptr);
    RestaurantScreenState(ApiService &api, PosProvider &pos, RestaurantOrderQueue &restaurantQueue,
                          DisplayService &display, HardwareService &hardware, Navigator &navigator,
                          QObject *parent = nullptr);

    // The table order screen a tile opens.
    static constexpr const char *TableRoute = "/restaurant/table";

    // A tile is never lower than this: every line fits, a card and the note that the bill may
    // be out of date among them, and a finger too.
    static constexpr double MinTileHeight = 112;

    // Grid columns and tile width-to-height ratio for a window width in logical units: 1.6
    // narrower than 600, else 2.2, unless that would make a tile lower than MinTileHeight.
    Q_INVOKABLE int columnsForWidth(double width) const;
    Q_INVOKABLE double tileRatioForWidth(double width) const;

    Mode mode() const;
    bool isLoading() const { return _isLoading; }
    bool hasError() const { return _errorMessage.has_value(); }
    QString errorMessage() const { return _errorMessage.value_or(QString()); }
    const QString &localCopyText() const { return m_localCopyText; }
    const std::vector<RestaurantTableFloor> &tables() const { return _tables; }
    const QString &searchQuery() const { return _searchQuery; }
    void setSearchQuery(const QString &query);
    bool isScanning() const { return _isScanning; }
    const QString &nfcBuffer() const { return m_cardWedge.buffer(); }

    std::vector<RestaurantTableFloor> filteredTables() const;
    TableTileModel *tileModel() { return &m_tiles; }
    QueuedOrdersState *queue() { return &m_queue; }

    // The floor from the server, else from the local copy, and the undelivered orders. Never
    // throws. Runs again whenever the shift opens; of loads that overlap, the last one
    // started sets the floor.
    Q_INVOKABLE void loadTables();
    QCoro::Task<> loadTablesTask();
    // After the first frame: the shift state, without waiting.
    Q_INVOKABLE void checkShiftStatusInBackground();
    // "Check Status" on the closed-shift notice: the shift state, so that a day opened on
    // another till lets this one in (the opening reloads the tables).
    Q_INVOKABLE void checkStatus();

    Q_INVOKABLE void sync();
    QCoro::Task<> syncTask();
    Q_INVOKABLE void scanNfcSearch();
    QCoro::Task<> scanNfcSearchTask();
    // One key event of the screen: key-down or repeat, whether it is Enter, and its character.
    Q_INVOKABLE void handleKeyEvent(bool isRepeat, bool isEnter, const QString &character);

    // Monitor button: a tap toggles the customer display, a long press forces it onto the
    // secondary monitor again.
    Q_INVOKABLE void toggleCustomerDisplay();
    Q_INVOKABLE void forceCustomerDisplayMove();

    // A tap on a tile: the table's order screen. The floor reloads when it closes, since the
    // order may have changed the table's status and bill.
    Q_INVOKABLE void openTable(qint64 tableId, const QString &tableName);

Q_SIGNALS:
    void modeChanged();
    // _isLoading and the error message.
    void loadingChanged();
    void searchQueryChanged();
    void scanningChanged();
    void notice(const QString &text, int msec, const QColor &colour);

private:
    void setTables(std::vector<RestaurantTableFloor> tables, bool fromLocalCopy);
    QString tableName(qint64 tableId) const;
    void showScanned(const QString &identifier);

    ApiService &_apiService;
    PosProvider &m_pos;
    DisplayService &m_display;
    HardwareService &m_hardware;
    Navigator &m_navigator;

    bool _isLoading = true;
    std::optional<QString> _errorMessage;
    std::vector<RestaurantTableFloor> _tables;
    QString m_localCopyText;
    // Counts the loads started: only the newest may set the floor.
    quint64 m_loadsStarted = 0;
    QString _searchQuery;
    TableTileModel m_tiles;
    bool _isScanning = false;
    CardWedge m_cardWedge;
    QueuedOrdersState m_queue;
};
