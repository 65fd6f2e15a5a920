#pragma once

#include "core/json.h"
#include "models/local_kitchen_print_result.h"
#include "models/waiter_records.h"
#include "screens/table/settle_dialog_state.h"
#include "screens/table/table_card_link.h"
#include "screens/table/table_move_dialogs.h"
#include "screens/table/table_order_dialogs.h"
#include "screens/table/table_order_models.h"
#include "services/http_client.h"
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

// The order of one restaurant table: its menu (from the server, else the cached copy), the
// category and product grids with the search inside a category, the order lines and their
// edits, and the hand-over of new lines to the server: hold, or save, print the kitchen
// tickets on this terminal and confirm. A step that fails queues the order by that step, so
// a replay never saves or prints twice. The cashier's bill actions (settle, receipt reprint,
// split, merge, transfer) are online only and share one busy gate.
class RestaurantTableScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Set by the view when the screen opens; fixed from the first load on.
    Q_PROPERTY(qint64 tableId READ tableId WRITE setTableId NOTIFY tableChanged)
    Q_PROPERTY(QString tableName READ tableName WRITE setTableName NOTIFY tableChanged)
    Q_PROPERTY(QString title READ title NOTIFY tableChanged)

    Q_PROPERTY(bool _isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY loadingChanged)
    Q_PROPERTY(QString _errorMessage READ errorMessage NOTIFY loadingChanged)
    Q_PROPERTY(bool _isSending READ isSending NOTIFY sendingChanged)
    Q_PROPERTY(bool _isProcessing READ isProcessing NOTIFY processingChanged)
    // Follow the permissions, which may arrive after the table.
    Q_PROPERTY(bool cashierMode READ cashierMode NOTIFY modeChanged)
    Q_PROPERTY(QString cardHelperText READ cardHelperText NOTIFY modeChanged)
    Q_PROPERTY(QString cardNumberText READ cardNumberText WRITE setCardNumberText NOTIFY cardNumberTextChanged)
    // The card searches, scans and validation; a card found fills cardNumberText.
    Q_PROPERTY(TableCardLink *cards READ cards CONSTANT)

    Q_PROPERTY(bool hasSelectedCategory READ hasSelectedCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString selectedCategoryName READ selectedCategoryName NOTIFY categoryChanged)
    Q_PROPERTY(QString _searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QAbstractListModel *categories READ categoryModel CONSTANT)
    // The products of _filteredProducts.
    Q_PROPERTY(QAbstractListModel *products READ productModel CONSTANT)
    // The order, newest line first.
    Q_PROPERTY(QAbstractListModel *cart READ cartModel CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY cartChanged)
    Q_PROPERTY(QString orderTotalText READ orderTotalText NOTIFY cartChanged)

public:
    // For the view: the shared services and PosProvider.
    explicit RestaurantTableScreenState(QObject *parent = nullptr);
    RestaurantTableScreenState(ApiService &api, PosProvider &pos, DatabaseHelper &database, DisplayService &display,
                               Navigator &navigator, LocalKitchenPrinterService::Limits printerLimits,
                               QObject *parent = nullptr);
    // The same with a card reader; the one above has none.
    RestaurantTableScreenState(ApiService &api, PosProvider &pos, DatabaseHelper &database, DisplayService &display,
                               Navigator &navigator, HardwareService &hardware,
                               LocalKitchenPrinterService::Limits printerLimits, QObject *parent = nullptr);
    ~RestaurantTableScreenState() override;

    // Narrower than this, the order panel leaves the menu's side for a bottom sheet.
    static constexpr double NarrowWidth = 780;
    static constexpr int NoticeMsec = 4000;

    // Grid rules for a window width in logical units.
    Q_INVOKABLE static bool isNarrow(double width) { return width < NarrowWidth; }
    Q_INVOKABLE static int categoryColumns(double width) { return width >= 600 ? 6 : 3; }
    Q_INVOKABLE static double categoryTileRatio(double width) { return width >= 600 ? 2.2 : 1.3; }
    Q_INVOKABLE static int productColumns(double width) { return width < 600 ? 3 : 8; }
    Q_INVOKABLE static double productTileRatio(double width) { return width < 600 ? 1.0 : 1.2; }

    qint64 tableId() const { return m_tableId; }
    void setTableId(qint64 id);
    const QString &tableName() const { return m_tableName; }
    void setTableName(const QString &name);
    QString title() const { return QStringLiteral("Table ") + m_tableName; }

    bool isLoading() const { return _isLoading; }
    bool hasError() const { return _errorMessage.has_value(); }
    QString errorMessage() const { return _errorMessage.value_or(QString()); }
    bool isSending() const { return _isSending; }
    bool isProcessing() const { return _isProcessing; }
    bool cashierMode() const;
    QString cardHelperText() const;
    const QString &cardNumberText() const { return m_cardNumberText; }
    void setCardNumberText(const QString &text);

    const std::vector<WaiterCategory> &categories() const { return _categories; }
    const std::vector<WaiterProduct> &products() const { return _products; }
    const std::vector<WaiterCartItem> &cart() const { return _cart; }
    const std::vector<RestaurantTableLite> &floorTables() const { return _floorTables; }
    const std::optional<qint64> &invoiceId() const { return _invoiceId; }
    const std::optional<qint64> &selectedCategoryId() const { return _selectedCategoryId; }
    bool hasSelectedCategory() const { return _selectedCategoryId.has_value(); }
    QString selectedCategoryName() const { return _categoryNameFor(_selectedCategoryId); }
    const QString &searchQuery() const { return _searchQuery; }
    void setSearchQuery(const QString &query);

    WaiterCategoryModel *categoryModel() { return &m_categoryModel; }
    WaiterProductModel *productModel() { return &m_productModel; }
    WaiterCartModel *cartModel() { return &m_cartModel; }
    TableCardLink *cards() { return &m_cards; }
    int lineCount() const { return int(_cart.size()); }
    double _orderTotal() const;
    QString orderTotalText() const;
    bool _hasActiveOrder() const { return _invoiceId.has_value() || !_cart.empty(); }
    std::vector<WaiterProduct> _filteredProducts() const;
    QString _categoryNameFor(std::optional<qint64> categoryId) const;
    // The card number sent with orders: the trimmed card field, none when empty.
    std::optional<QString> cardNumber() const;

    // Menu, order, invoice and the other tables; falls back to the cached menu. Never throws.
    // Whether the server's details were shown.
    Q_INVOKABLE void loadTableData();
    QCoro::Task<bool> _loadTableData();
    // The refresh button: a reload, after asking when unsent lines would be lost with it.
    Q_INVOKABLE void refresh();
    QCoro::Task<> _refresh();

    Q_INVOKABLE void selectCategory(qint64 categoryId);
    // "Back" to the category home.
    Q_INVOKABLE void clearCategory();

    // A product tile: one unit more, or the price entry for a product without a price.
    Q_INVOKABLE void addProduct(qint64 productId);
    QCoro::Task<> _addToCart(WaiterProduct product);
    QCoro::Task<> _promptZeroPriceEntry(WaiterProduct product);

    // Line edits, by the line's key; a key no longer in the order does nothing. Refused while
    // a hold or send runs, since the lines are on their way.
    Q_INVOKABLE void changeQuantity(qint64 lineKey, int delta);
    Q_INVOKABLE void removeLine(qint64 lineKey);
    Q_INVOKABLE void editNote(qint64 lineKey);
    QCoro::Task<> _editItemNote(qint64 lineKey);

    // "To Kitchen" and "Hold". Each completes when it, its queueing or its cancellation is done.
    Q_INVOKABLE void sendToKitchen();
    Q_INVOKABLE void holdOrder();
    QCoro::Task<> _saveAndSendToKitchen();
    QCoro::Task<> _holdOrder();

    // A choice of the cashier menu ("print_receipt", "settle", "split", "merge", "transfer"),
    // or the "Settle" button. Ignored while another bill action, a hold or a send runs.
    Q_INVOKABLE void chooseCashierAction(const QString &action);
    QCoro::Task<> _settleBill();
    QCoro::Task<> _printReceipt();
    QCoro::Task<> _splitBill();
    QCoro::Task<> _mergeWithTable();
    QCoro::Task<> _transferToTable();
    // One of the other tables the last load delivered; none when there is none or the
    // cashier cancelled.
    QCoro::Task<std::optional<RestaurantTableLite>> _pickTargetTable(QString title);
    // "Move CFD to 2nd Monitor".
    Q_INVOKABLE void moveCustomerDisplay();

    // The order to the customer display.
    void _syncDisplay(double discount = 0, double grandTotal = 0, double tendered = 0, double change = 0);

    // What the kitchen print step ended with.
    enum class KitchenPrintOutcome { AllPrinted, SubmitWithoutPrint, Cancelled };
    QCoro::Task<KitchenPrintOutcome> _printKitchenWithRetry(Json payloads);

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
    // Dialogs the operations wait for; the view opens the matching one.
    void priceEntryRequested(PriceEntryDialogState *dialog);
    void itemCommentRequested(ItemCommentDialogState *dialog);
    void printerErrorRequested(KitchenPrinterErrorDialogState *dialog);
    void messageRequested(MessageDialogState *dialog);
    void confirmationRequested(ConfirmationDialogState *dialog);
    void settleRequested(SettleDialogState *dialog);
    void targetTableRequested(TargetTableDialogState *dialog);
    void splitRequested(SplitDialogState *dialog);

private:
    // A hold or kitchen send as the queue keeps it, under the key its online steps sent.
    struct QueuedOrder
    {
        qint64 tableId = 0;
        Json items;
        std::optional<QString> cardNumber;
        // What a replay still owes; follows the steps the server has taken.
        const char *action = nullptr;
        QString idempotencyKey;
    };

    // The unsent lines a hold or send carries, and the row that would queue them.
    struct HandOver
    {
        std::vector<WaiterCartItem> lines;
        QueuedOrder order;
    };

    // The common start of a hold and a send: none when one already runs, or (with the
    // nothingNew notice) when no line is unsent; otherwise the screen is sending from here on.
    std::optional<HandOver> beginHandOver(const char *action, const QString &nothingNew);
    void show(const QString &text, const QColor &colour = QColor());
    void setCart(std::vector<WaiterCartItem> cart);
    void cartEdited();
    void showFilteredProducts();
    std::vector<WaiterCartItem>::iterator lineWithKey(qint64 lineKey);
    qint64 nextLineKey() { return ++m_lineKeys; }
    // Lines unsent on this terminal, in cart order.
    std::vector<WaiterCartItem> unsentLines() const;
    // These lines, where still shown, as gone to the kitchen.
    void markSent(const std::vector<WaiterCartItem> &lines);
    void setSending(bool sending);
    // Writes the queued row and starts its delivery; the error's text when writing failed.
    // Static: it runs on when the screen has closed meanwhile.
    static QCoro::Task<std::optional<QString>> queue(DatabaseHelper &database, PosProvider &pos, QueuedOrder order);
    // A kitchen send of that table waits in the queue (false when the queue cannot be read).
    static QCoro::Task<bool> kitchenSendQueued(DatabaseHelper &database, qint64 tableId);
    // The print step's printer error dialog; none when dismissed or the screen closed.
    QCoro::Task<std::optional<KitchenPrintAction>> _showKitchenPrinterErrorDialog(
        std::vector<LocalKitchenPrintResult> failed);
    QCoro::Task<> _showKitchenSuccessDialog(int lineCount, bool printingSkipped);

    // Taps, line edits, holds, sends and bill actions wait for each other.
    bool isBusy() const { return _isSending || _isProcessing; }
    void setProcessing(bool processing);
    // Before a bill action: this table's queued rows delivered and the unsent lines saved,
    // then the order reloaded, so the action sees what the server has. False (with its
    // notice) when that failed; the action then stops.
    QCoro::Task<bool> _saveBeforeBillAction(QString failureText);
    // Awaits a dialog the state asked the view for; false when the screen closed meanwhile.
    QCoro::Task<bool> awaitAnswer(AwaitedDialogState *dialog);
    // Runs a bill action's steps under the busy gate.
    QCoro::Task<> runBillAction(QCoro::Task<> (RestaurantTableScreenState::*steps)());
    QCoro::Task<> settleSteps();
    QCoro::Task<> printReceiptSteps();
    QCoro::Task<> splitSteps();
    QCoro::Task<> mergeSteps();
    QCoro::Task<> transferSteps();
    // A move's target, then this table's orders delivered and its unsent lines saved; none
    // when any of it stops the move.
    QCoro::Task<std::optional<RestaurantTableLite>> pickTargetAndSave(QString title, QString saveFailureText);
    // Sends a split, merge or transfer and shows the reply's message (else successText) or the
    // failure's text; whether it was done, the screen still shown.
    QCoro::Task<bool> sendMove(QCoro::Task<HttpReply> request, QString refusalText, QString successText);
    // The merge and transfer body: this table to the target.
    Json moveBody(const RestaurantTableLite &target) const;
    // A merge or a transfer: what differs between them.
    struct TableMove
    {
        QString title;
        QString saveFailureText;
        QCoro::Task<HttpReply> (ApiService::*send)(Json body);
        QString refusalText;
        QString successText;
        bool closesScreen = false;
    };
    QCoro::Task<> moveTableSteps(TableMove move);
    // Back to the floor, which reloads.
    void closeScreen();

    ApiService &_apiService;
    PosProvider &m_pos;
    DatabaseHelper &m_database;
    DisplayService &m_display;
    Navigator &m_navigator;
    // Shared with a print run, which may outlive the screen.
    std::shared_ptr<LocalKitchenPrinterService> _printerService;

    qint64 m_tableId = 0;
    QString m_tableName;
    QString m_cardNumberText;
    bool _isLoading = true;
    bool _isSending = false;
    bool _isProcessing = false;
    std::optional<QString> _errorMessage;
    std::vector<WaiterCategory> _categories;
    std::vector<WaiterProduct> _products;
    std::vector<WaiterCartItem> _cart;
    std::vector<RestaurantTableLite> _floorTables;
    std::optional<qint64> _selectedCategoryId;
    std::optional<qint64> _invoiceId;
    QString _searchQuery;
    qint64 m_lineKeys = 0;
    // Counts the loads started: only the newest may set the screen.
    quint64 m_loadsStarted = 0;

    WaiterCategoryModel m_categoryModel;
    WaiterProductModel m_productModel;
    WaiterCartModel m_cartModel;
    TableCardLink m_cards;
};
