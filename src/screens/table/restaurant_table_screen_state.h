// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/theme.h"
#include "models/waiter_records.h"
#include "screens/table/table_bill_actions.h"
#include "screens/table/table_busy_gate.h"
#include "screens/table/table_card_link.h"
#include "screens/table/table_kitchen_dispatch.h"
#include "screens/table/table_order.h"
#include "screens/table/table_order_models.h"
#include "screens/table/table_session.h"
#include "services/local_kitchen_printer_service.h"
#include "widgets/confirmation_dialog_state.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ApiService;
class DatabaseHelper;
class DisplayService;
class HardwareService;
class Navigator;
class PosProvider;
class RestaurantOrderQueue;

// The order screen of one restaurant table: which table, waiter or cashier mode, the card
// field, and the menu (from the server, else the cached copy, which a banner then names) with
// one category always open beside the others and the search inside it. The rest is one
// object per concern, all under one busy gate: the order and its edits (TableOrder), the
// hand-over to the kitchen (TableKitchenDispatch) and the cashier's bill actions
// (TableBillActions). This class is what the view sees of them.
class RestaurantTableScreenState : public QObject, public TableSession
{
    Q_OBJECT
    QML_ELEMENT

    // Set by the view when the screen opens; fixed from the first load on.
    Q_PROPERTY(qint64 tableId READ tableId WRITE setTableId NOTIFY tableChanged)
    Q_PROPERTY(QString tableName READ tableName WRITE setTableName NOTIFY tableChanged)
    Q_PROPERTY(QString title READ title NOTIFY tableChanged)

    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY loadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY loadingChanged)
    // Empty unless an order of this table queued here was refused by the server.
    Q_PROPERTY(QString refusalText READ refusalText NOTIFY loadingChanged)
    // Empty unless the menu shown is the till's own copy, the server having not answered.
    Q_PROPERTY(QString localCopyText READ localCopyText NOTIFY loadingChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY sendingChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY processingChanged)
    // Follow the permissions, which may arrive after the table.
    Q_PROPERTY(bool cashierMode READ cashierMode NOTIFY modeChanged)
    Q_PROPERTY(QString cardHelperText READ cardHelperText NOTIFY modeChanged)
    Q_PROPERTY(QString cardNumberText READ cardNumberText WRITE setCardNumberText NOTIFY cardNumberTextChanged)
    // The card searches, scans and validation; a card found fills cardNumberText.
    Q_PROPERTY(TableCardLink *cards READ cards CONSTANT)

    Q_PROPERTY(bool hasSelectedCategory READ hasSelectedCategory NOTIFY categoryChanged)
    Q_PROPERTY(qint64 selectedCategoryId READ selectedCategoryIdOrZero NOTIFY categoryChanged)
    Q_PROPERTY(QString selectedCategoryName READ selectedCategoryName NOTIFY categoryChanged)
    Q_PROPERTY(QColor selectedCategoryColour READ selectedCategoryColour NOTIFY categoryChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QAbstractListModel *categories READ categoryModel CONSTANT)
    // The products of filteredProducts().
    Q_PROPERTY(QAbstractListModel *products READ productModel CONSTANT)
    // The order, newest line first.
    Q_PROPERTY(QAbstractListModel *cart READ cartModel CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY cartChanged)
    Q_PROPERTY(double orderPanelWidth READ orderPanelWidth CONSTANT)
    Q_PROPERTY(QString orderTotalText READ orderTotalText NOTIFY cartChanged)

public:
    // For the view: the shared services and PosProvider.
    explicit RestaurantTableScreenState(QObject *parent = nullptr);
    RestaurantTableScreenState(ApiService &api, PosProvider &pos, DatabaseHelper &database,
                               RestaurantOrderQueue &restaurantQueue, DisplayService &display,
                               Navigator &navigator, LocalKitchenPrinterService::Limits printerLimits,
                               QObject *parent = nullptr);
    // The same with a card reader; the one above has none.
    RestaurantTableScreenState(ApiService &api, PosProvider &pos, DatabaseHelper &database,
                               RestaurantOrderQueue &restaurantQueue, DisplayService &display,
                               Navigator &navigator, HardwareService &hardware,
                               LocalKitchenPrinterService::Limits printerLimits, QObject *parent = nullptr);
    ~RestaurantTableScreenState() override;

    // Narrower than this, the order panel leaves the menu's side for a bottom sheet.
    static constexpr double NarrowWidth = 780;
    static constexpr int NoticeMsec = 4000;
    // The order beside the menu is this wide whatever the menu shows.
    static constexpr double OrderPanelWidth = Theme::orderPanelWidth();
    // A product tile is at least this wide; the grid takes as many as fit.
    static constexpr double ProductTileMinWidth = 150;

    Q_INVOKABLE static bool isNarrow(double width) { return width < NarrowWidth; }
    static double orderPanelWidth() { return OrderPanelWidth; }
    // Columns of the product grid for its own width in logical units.
    Q_INVOKABLE static int productColumns(double gridWidth);

    qint64 tableId() const override { return m_tableId; }
    void setTableId(qint64 id);
    const QString &tableName() const { return m_tableName; }
    void setTableName(const QString &name);
    QString title() const { return QStringLiteral("Table ") + m_tableName; }

    bool isLoading() const { return _isLoading; }
    bool hasError() const { return _errorMessage.has_value(); }
    QString errorMessage() const { return _errorMessage.value_or(QString()); }
    const QString &refusalText() const { return m_refusalText; }
    const QString &localCopyText() const { return m_localCopyText; }
    bool isSending() const { return m_gate.isSending(); }
    bool isProcessing() const { return m_gate.isProcessing(); }
    bool cashierMode() const;
    QString cardHelperText() const;
    const QString &cardNumberText() const { return m_cardNumberText; }
    void setCardNumberText(const QString &text);
    // The card number sent with orders: the trimmed card field, none when empty.
    std::optional<QString> cardNumber() const override;

    const std::vector<WaiterCategory> &categories() const { return _categories; }
    const std::vector<WaiterProduct> &products() const { return _products; }
    const std::vector<RestaurantTableLite> &floorTables() const override { return _floorTables; }
    const std::optional<qint64> &selectedCategoryId() const { return _selectedCategoryId; }
    bool hasSelectedCategory() const { return _selectedCategoryId.has_value(); }
    qint64 selectedCategoryIdOrZero() const { return _selectedCategoryId.value_or(0); }
    QString selectedCategoryName() const { return categoryNameFor(_selectedCategoryId); }
    QColor selectedCategoryColour() const { return WaiterCategoryModel::colourOf(selectedCategoryIdOrZero()); }
    const QString &searchQuery() const { return _searchQuery; }
    void setSearchQuery(const QString &query);
    std::vector<WaiterProduct> filteredProducts() const;
    QString categoryNameFor(std::optional<qint64> categoryId) const;

    WaiterCategoryModel *categoryModel() { return &m_categoryModel; }
    WaiterProductModel *productModel() { return &m_productModel; }
    TableCardLink *cards() { return &m_cards; }

    // The kitchen hand-over, whose print step is also timed on its own.
    TableKitchenDispatch &kitchen() { return m_kitchen; }

    // The order as the view and the tests see it.
    const std::vector<WaiterCartItem> &cart() const { return m_order.lines(); }
    const std::optional<qint64> &invoiceId() const { return m_order.invoiceId(); }
    WaiterCartModel *cartModel() { return m_order.model(); }
    int lineCount() const { return int(m_order.lines().size()); }
    QString orderTotalText() const { return m_order.totalText(); }

    // Menu, order, invoice and the other tables; falls back to the cached menu. Never throws.
    // Whether the server's details were shown.
    Q_INVOKABLE void loadTableData();
    QCoro::Task<bool> loadTableDataTask();
    QCoro::Task<bool> reload() override { return loadTableDataTask(); }
    // The refresh button: a reload, after asking when unsent lines would be lost with it.
    // Refused while the gate is busy.
    Q_INVOKABLE void refresh();
    QCoro::Task<> refreshTask();

    Q_INVOKABLE void selectCategory(qint64 categoryId);

    // A product tile: one unit more, or the price entry for a product without a price.
    // Ignored while the gate is busy: lines added then would be lost to the reload or the
    // close that ends the hold, send or bill action.
    Q_INVOKABLE void addProduct(qint64 productId);
    QCoro::Task<> addToCart(WaiterProduct product) { return m_order.add(std::move(product)); }

    // Line edits, by the line's key (TableOrder).
    Q_INVOKABLE void changeQuantity(qint64 lineKey, int delta) { m_order.changeQuantity(lineKey, delta); }
    Q_INVOKABLE void removeLine(qint64 lineKey) { m_order.removeLine(lineKey); }
    Q_INVOKABLE void editNote(qint64 lineKey) { m_order.editNote(lineKey); }
    QCoro::Task<> editItemNote(qint64 lineKey) { return m_order.editNote(lineKey); }

    // "To Kitchen" and "Hold" (TableKitchenDispatch).
    Q_INVOKABLE void sendToKitchen() { m_kitchen.sendToKitchen(); }
    Q_INVOKABLE void holdOrder() { m_kitchen.hold(); }
    QCoro::Task<> saveAndSendToKitchen() { return m_kitchen.sendToKitchen(); }
    QCoro::Task<> holdOrderTask() { return m_kitchen.hold(); }

    // The cashier menu and "Settle" (TableBillActions).
    Q_INVOKABLE void chooseCashierAction(const QString &action);
    QCoro::Task<> settleBill() { return m_bill.settle(); }
    QCoro::Task<> printReceiptTask() { return m_bill.printReceipt(); }
    QCoro::Task<> splitBill() { return m_bill.split(); }
    QCoro::Task<> mergeWithTable() { return m_bill.merge(); }
    QCoro::Task<> transferToTable() { return m_bill.transfer(); }
    QCoro::Task<std::optional<RestaurantTableLite>> pickTargetTableTask(QString title)
    {
        return m_bill.pickTargetTable(std::move(title));
    }

    // "Move CFD to 2nd Monitor".
    Q_INVOKABLE void moveCustomerDisplay();

Q_SIGNALS:
    void tableChanged();
    void loadingChanged();
    // Cashier or waiter mode.
    void modeChanged();
    void sendingChanged();
    void processingChanged();
    void cardNumberTextChanged();
    void categoryChanged();
    void searchQueryChanged();
    // The lines or the total.
    void cartChanged();
    void notice(const QString &text, int msec, const QColor &colour);
    // A settlement taken (the view shows its change over the window), and a product tapped,
    // which starts the next order.
    void paid(const QString &heading, const QString &changeText);
    void orderStarted();
    // Dialogs the operations wait for; the view opens the matching one.
    void priceEntryRequested(PriceEntryDialogState *dialog);
    void itemCommentRequested(ItemCommentDialogState *dialog);
    void printerErrorRequested(KitchenPrinterErrorDialogState *dialog);
    void messageRequested(MessageDialogState *dialog);
    void confirmationRequested(ConfirmationDialogState *dialog);
    void settleRequested(SettleDialogState *dialog);
    void unsentLinesRequested(UnsentLinesDialogState *dialog);
    void targetTableRequested(TargetTableDialogState *dialog);
    void splitRequested(SplitDialogState *dialog);

private:
    void show(const QString &text);
    void showFilteredProducts();
    // The categories beside the products always have one open: the one open before if the
    // menu still has it, else the first.
    void keepACategoryOpen();

    ApiService &_apiService;
    PosProvider &m_pos;
    DatabaseHelper &m_database;
    RestaurantOrderQueue &m_restaurantQueue;
    DisplayService &m_display;
    // Shared with a print run, which may outlive the screen.
    std::shared_ptr<LocalKitchenPrinterService> m_printer;

    qint64 m_tableId = 0;
    QString m_tableName;
    QString m_cardNumberText;
    bool _isLoading = true;
    std::optional<QString> _errorMessage;
    QString m_refusalText;
    QString m_localCopyText;
    std::vector<WaiterCategory> _categories;
    std::vector<WaiterProduct> _products;
    std::vector<RestaurantTableLite> _floorTables;
    std::optional<qint64> _selectedCategoryId;
    QString _searchQuery;
    // Counts the loads started: only the newest may set the screen.
    quint64 m_loadsStarted = 0;

    WaiterCategoryModel m_categoryModel;
    WaiterProductModel m_productModel;
    TableCardLink m_cards;
    TableBusyGate m_gate;
    TableOrder m_order;
    TableKitchenDispatch m_kitchen;
    TableBillActions m_bill;
};
