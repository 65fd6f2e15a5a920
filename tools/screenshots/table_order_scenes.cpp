// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_order_scenes.h"

#include "demo_services.h"
#include "loopback_printer.h"
#include "scene_waits.h"
#include "screens/table/restaurant_table_screen_state.h"

#include <QQuickItem>
#include <QQuickView>

#include <functional>
#include <memory>

namespace {

// The demo back office's menu.
constexpr qint64 kRiceDishes = 1;
constexpr qint64 kRotiAndBread = 3;
constexpr qint64 kChefsSpecials = 8;
constexpr qint64 kNasiGorengKampung = 103;
constexpr qint64 kIkanBakar = 801;

const QSize kWide(1366, 768);
// Used for the plain order and for its bottom sheet; the other scenes take the wide window.
const QSize kNarrow(420, 860);

// Searches all descendants of the screen's root by type and gives the first match, or null when
// there is none. It needs the view's source to be loaded.
RestaurantTableScreenState *stateOf(QQuickView *view)
{
    return view->rootObject()->findChild<RestaurantTableScreenState *>();
}

// The cashier's day as the back office tells it, then the table's order loaded with it.
QCoro::Task<> loadOrder(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto asking = services->pos.checkShiftStatus();
    co_await std::move(asking);
    RestaurantTableScreenState *state = stateOf(view);
    state->loadTableData();
    // Not loading could also be true before the load has begun, so the cart must be filled as
    // well. An order without lines would use up the whole 5 s.
    auto loading = waitUntil([state] { return !state->isLoading() && !state->cart().empty(); });
    co_await std::move(loading);
}

// Goes on from the loaded order: picks a category, adds one product to the cart and waits for the
// product tiles.
QCoro::Task<> prepareWide(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto loading = loadOrder(services, view);
    co_await std::move(loading);
    RestaurantTableScreenState *state = stateOf(view);
    state->selectCategory(kRiceDishes);
    // A new line beside the held one and those already in the kitchen.
    state->addProduct(kNasiGorengKampung);
    QQuickItem *root = view->contentItem();
    // Tiles appear some time after the category changes, so the picture waits for at least ten; a
    // category with fewer would hold it for the full 5 s.
    auto showing = waitUntil([root] { return itemsNamed(root, QStringLiteral("productTile")).size() >= 10; });
    co_await std::move(showing);
}

QCoro::Task<> prepareSheet(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto loading = loadOrder(services, view);
    co_await std::move(loading);
    // Opens the sheet by calling its own open method, so the scene doesn't depend on the control
    // that a cashier would press.
    QMetaObject::invokeMethod(view->rootObject()->findChild<QObject *>(QStringLiteral("orderSheet")), "open");
    auto opening = waitForPopup(view, "orderSheet");
    co_await std::move(opening);
}

QCoro::Task<> preparePriceDialog(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto loading = loadOrder(services, view);
    co_await std::move(loading);
    RestaurantTableScreenState *state = stateOf(view);
    state->selectCategory(kChefsSpecials);
    // Sold by weight: priced when ordered.
    state->addProduct(kIkanBakar);
    // A product without a fixed price asks for one first, so the wait is for the dialog and not
    // for a new cart line.
    auto opening = waitForPopup(view, "priceEntryDialog");
    co_await std::move(opening);
}

QCoro::Task<> prepareCommentDialog(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto loading = loadOrder(services, view);
    co_await std::move(loading);
    RestaurantTableScreenState *state = stateOf(view);
    state->selectCategory(kRotiAndBread);
    // The held line, with its comment.
    for (const WaiterCartItem &line : state->cart()) {
        // Only the first unsent line is edited, and the loop ends there, so it doesn't walk the
        // cart any further once editNote has run. If every line were sent, no dialog would open
        // and the wait would time out.
        if (!line.sent) {
            state->editNote(line.lineKey);
            break;
        }
    }
    auto opening = waitForPopup(view, "itemCommentDialog");
    co_await std::move(opening);
}

QCoro::Task<> preparePrinterError(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto loading = loadOrder(services, view);
    co_await std::move(loading);
    // The held line goes to the kitchen; neither the kitchen's printer nor the bar's answers.
    stateOf(view)->sendToKitchen();
    // The failure has to be reported within the 5 s limit for the dialog to be in the picture.
    auto opening = waitForPopup(view, "printerErrorDialog");
    co_await std::move(opening);
}

QCoro::Task<> preparePrinterCauses(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    // The kitchen's printer is out of paper, the bar's has its cover open; the receipt printer
    // at the counter stands in for the bar.
    auto *kitchen = new LoopbackPrinter(0, LoopbackPrinter::StatusAnswers::paperOut());
    auto *bar = new LoopbackPrinter(0, LoopbackPrinter::StatusAnswers::coverOpen());
    // The view owns both printers, so they are there while the tickets are sent and the picture is
    // taken, and are deleted with the window.
    kitchen->setParent(view);
    bar->setParent(view);
    // Comes before loadOrder, so that whatever the load reads about printers from the office
    // already has these two ports.
    services->office.sendKitchenTicketsTo(kitchen->port(), bar->port());
    auto loading = loadOrder(services, view);
    co_await std::move(loading);
    // Only the bar gets a backup, so the dialog has one failed printer with a backup and one
    // without. It must be set before sending.
    BackupPrinters backups;
    backups.add(QStringLiteral("Bar"), {QStringLiteral("192.168.1.20"), 9100});
    stateOf(view)->kitchen().setBackupPrinters(backups);
    stateOf(view)->sendToKitchen();
    auto opening = waitForPopup(view, "printerErrorDialog");
    co_await std::move(opening);
}

// The state behind the open popup of that objectName.
template<typename State>
State *dialogStateOf(QQuickView *view, const char *name)
{
    // Gives null when the popup isn't found and also when its dialogState is of another type.
    // Callers use the result at once, so they wait for the popup first.
    const QObject *popup = view->rootObject()->findChild<QObject *>(QLatin1String(name));
    return popup ? qobject_cast<State *>(popup->property("dialogState").value<QObject *>()) : nullptr;
}

// Types into a dialog's field as the cashier would: the field shows it, the state takes it.
void typeIntoField(QQuickView *view, const char *name, const QString &text)
{
    QObject *field = view->rootObject()->findChild<QObject *>(QLatin1String(name));
    // The text is set before textEdited is emitted by hand, so a handler that reads the field
    // finds the new text. Setting it from code doesn't emit that signal.
    field->setProperty("text", text);
    QMetaObject::invokeMethod(field, "textEdited");
}

// Shared by the cash and card scenes, which differ only in what they fill in once the dialog is
// open.
QCoro::Task<> openSettleDialog(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto loading = loadOrder(services, view);
    co_await std::move(loading);
    stateOf(view)->chooseCashierAction(QStringLiteral("settle"));
    auto opening = waitForPopup(view, "settleDialog");
    co_await std::move(opening);
}

QCoro::Task<> prepareSettleCash(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto opening = openSettleDialog(services, view);
    co_await std::move(opening);
    // The payment method and the discount stay as the dialog opened with them.
    typeIntoField(view, "tenderField", QStringLiteral("100"));
}

QCoro::Task<> prepareSettleCard(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto opening = openSettleDialog(services, view);
    co_await std::move(opening);
    auto *settle = dialogStateOf<SettleDialogState>(view, "settleDialog");
    settle->setPaymentMethodIndex(1);
    settle->setDiscountTypeIndex(1);
    // The discount goes in before the tender, because the tender is copied from the total that the
    // discount lowers.
    typeIntoField(view, "discountField", QStringLiteral("10"));
    // Skips the three characters before the amount, so a total shown as "XY 90.00" is typed as
    // "90.00". The tender then equals the total, with no change due.
    typeIntoField(view, "tenderField", settle->grandTotalText().mid(3));
}

QCoro::Task<> prepareTablePicker(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto loading = loadOrder(services, view);
    co_await std::move(loading);
    stateOf(view)->chooseCashierAction(QStringLiteral("transfer"));
    auto opening = waitForPopup(view, "targetTableDialog");
    co_await std::move(opening);
}

// Splitting takes two dialogs in turn: the table picker that the transfer scene also shows, then
// the split itself, which opens once a target is confirmed.
QCoro::Task<> prepareSplitDialog(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto loading = loadOrder(services, view);
    co_await std::move(loading);
    stateOf(view)->chooseCashierAction(QStringLiteral("split"));
    auto picking = waitForPopup(view, "targetTableDialog");
    co_await std::move(picking);
    auto *target = dialogStateOf<TargetTableDialogState>(view, "targetTableDialog");
    // Table 2, free.
    target->select(1);
    target->confirm();
    auto opening = waitForPopup(view, "splitDialog");
    co_await std::move(opening);
    auto *split = dialogStateOf<SplitDialogState>(view, "splitDialog");
    // Lines count from 0, so the first and the third each go up one step and the second stays as
    // it was.
    split->increase(0);
    split->increase(2);
}

QCoro::Task<> prepareCardSearch(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto loading = loadOrder(services, view);
    co_await std::move(loading);
    stateOf(view)->cards()->searchCards();
    auto opening = waitForPopup(view, "cardSearchDialog");
    co_await std::move(opening);
    typeIntoField(view, "cardQueryField", QStringLiteral("C-10"));
    auto *search = dialogStateOf<CardSearchDialogState>(view, "cardSearchDialog");
    // The search is started explicitly after the query is typed, and the wait below needs at least
    // one result: a query that matched nothing would run to the time limit.
    search->search();
    auto answering = waitUntil([search] { return search->results()->rowCount() > 0 && !search->isSearching(); });
    co_await std::move(answering);
}

// The menu from the server, kept as the till's copy; then the server stops answering and the
// table is loaded again.
QCoro::Task<> prepareLocalCopy(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    // This first load must succeed, since the rows below are copied from what the screen then
    // holds.
    auto loading = loadOrder(services, view);
    co_await std::move(loading);
    RestaurantTableScreenState *state = stateOf(view);
    Rows categories;
    for (const WaiterCategory &category : state->categories()) {
        categories.push_back({{"id", category.id}, {"name", category.name.toStdString()}});
    }
    Rows products;
    for (const WaiterProduct &product : state->products()) {
        // A product without a category is stored under category 0.
        products.push_back({{"id", product.id}, {"name", product.name.toStdString()}, {"price", product.price},
                            {"category_id", product.productCategoryId.value_or(0)}});
    }
    // Both inserts are awaited before the address changes and the table reloads, so the reload
    // finds a complete copy.
    auto keepingCategories = services->database.insertCategories(std::move(categories));
    co_await std::move(keepingCategories);
    auto keepingProducts = services->database.insertProducts(std::move(products));
    co_await std::move(keepingProducts);
    // A loopback port nobody listens on.
    auto moving = services->api.updateBaseUrl(QStringLiteral("http://127.0.0.1:9/api/"));
    co_await std::move(moving);
    state->loadTableData();
    // The cart may still be filled from the first load, so it can't show that the reload is over.
    // The local copy's text can, as it has to be non-empty.
    auto reloading = waitUntil([state] { return !state->isLoading() && !state->localCopyText().isEmpty(); });
    co_await std::move(reloading);
}

using Prepare = QCoro::Task<> (*)(std::shared_ptr<DemoServices>, QQuickView *);

std::function<SceneSetup()> tableScene(QSize size, Prepare prepare)
{
    // Each call makes new services, so an order changed or sent in one scene doesn't carry over
    // into the next.
    return [size, prepare] {
        auto services = std::make_shared<DemoServices>(true);
        SceneSetup setup;
        setup.view = QUrl(QStringLiteral("qrc:/Tallyvane/screens/table/RestaurantTableScreen.qml"));
        // The view gets these before its source is loaded, so the screen has its table from the
        // start.
        setup.properties = {{QStringLiteral("tableId"), 10}, {QStringLiteral("tableName"), QStringLiteral("Patio 2")}};
        setup.size = size;
        setup.prepare = [services, prepare](QQuickView &view) { return prepare(services, &view); };
        // The owner is a pointer to void but still deletes a DemoServices, because a shared
        // pointer keeps the deleter it was made with. The renderer declares the setup before the
        // view, so the services outlive the window.
        setup.owner = std::move(services);
        return setup;
    };
}

} // namespace

QList<Scene> tableOrderScenes()
{
    // The plain narrow scene passes loadOrder itself, since the loaded order is all it has to
    // show.
    return {
        {QStringLiteral("table-wide"), tableScene(kWide, prepareWide)},
        {QStringLiteral("table-narrow"), tableScene(kNarrow, loadOrder)},
        {QStringLiteral("table-local-copy"), tableScene(kWide, prepareLocalCopy)},
        {QStringLiteral("table-sheet"), tableScene(kNarrow, prepareSheet)},
        {QStringLiteral("table-price-dialog"), tableScene(kWide, preparePriceDialog)},
        {QStringLiteral("table-comment-dialog"), tableScene(kWide, prepareCommentDialog)},
        {QStringLiteral("table-printer-error"), tableScene(kWide, preparePrinterError)},
        {QStringLiteral("table-printer-causes"), tableScene(kWide, preparePrinterCauses)},
        {QStringLiteral("table-settle-cash"), tableScene(kWide, prepareSettleCash)},
        {QStringLiteral("table-settle-card"), tableScene(kWide, prepareSettleCard)},
        {QStringLiteral("table-picker"), tableScene(kWide, prepareTablePicker)},
        {QStringLiteral("table-split"), tableScene(kWide, prepareSplitDialog)},
        {QStringLiteral("table-card-search"), tableScene(kWide, prepareCardSearch)},
    };
}
