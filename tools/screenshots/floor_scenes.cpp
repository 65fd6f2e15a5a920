// SPDX-License-Identifier: GPL-3.0-or-later
#include "floor_scenes.h"

#include "demo_services.h"
#include "scene_waits.h"
#include "screens/floor/restaurant_screen_state.h"

#include <QDateTime>
#include <QQuickItem>
#include <QQuickView>

#include <functional>
#include <memory>

namespace {

// Builds the restaurant floor pictures by driving the real screens against a demo back office.
// floorScene() returns a factory that creates fresh services, picks the view and binds one of the
// prepare coroutines, which brings the loaded view into the wanted state. The coroutines build on
// each other: signIn() comes first, prepareFloor() waits for the tables, prepareDrawer() opens the
// drawer on top of that, and prepareCloseDay() goes on from the drawer. Each step waits for
// something visible or readable in the view before the next one acts.
QCoro::Task<> signIn(std::shared_ptr<DemoServices> scene)
{
    auto signingIn = scene->auth.login(scene->office.apiUrl(), QStringLiteral("aisyah"), QStringLiteral("demo"));
    co_await std::move(signingIn);
}

QCoro::Task<> prepareFloor(std::shared_ptr<DemoServices> scene, QQuickView *view)
{
    auto signingIn = signIn(scene);
    co_await std::move(signingIn);
    QQuickItem *root = view->contentItem();
    // Being signed in does not mean the tables have arrived, so the wait looks at the items
    // themselves. Four tiles are enough, although the back office sends sixteen tables.
    auto loading = waitUntil([root] {
        const QList<QQuickItem *> floor = itemsNamed(root, QStringLiteral("floorView"));
        return !floor.isEmpty() && floor.first()->isVisible()
            && itemsNamed(root, QStringLiteral("tableTile")).size() >= 4;
    });
    co_await std::move(loading);
}

QCoro::Task<> prepareDrawer(std::shared_ptr<DemoServices> scene, QQuickView *view)
{
    auto floor = prepareFloor(scene, view);
    co_await std::move(floor);
    QObject *drawer = view->rootObject()->findChild<QObject *>(QStringLiteral("appDrawer"));
    QMetaObject::invokeMethod(drawer, "open");
    // Opening is animated and open() returns at once. Position goes from 0 to 1, so waiting for 1
    // keeps a half-open drawer out of the picture and out of the steps that follow.
    auto opening = waitUntil([drawer] { return drawer->property("position").toDouble() >= 1.0; });
    co_await std::move(opening);
}

// Needs services created with the shift closed, since it waits for the button that starts one. It
// does not go through prepareFloor() and so does not depend on table tiles.
QCoro::Task<> prepareOverlay(std::shared_ptr<DemoServices> scene, QQuickView *view)
{
    auto signingIn = signIn(scene);
    co_await std::move(signingIn);
    QQuickItem *root = view->contentItem();
    auto showing = waitUntil([root] { return !itemsNamed(root, QStringLiteral("startShiftButton")).isEmpty(); });
    co_await std::move(showing);
}

QCoro::Task<> prepareCloseDay(std::shared_ptr<DemoServices> scene, QQuickView *view)
{
    // As a cashier does it: the drawer's "Close Day / Shift".
    auto drawer = prepareDrawer(scene, view);
    co_await std::move(drawer);
    QQuickItem *root = view->contentItem();
    // Emits the entry's signal by name, which runs its handler without a mouse event. The entry is
    // looked up only after prepareDrawer() has finished.
    QMetaObject::invokeMethod(itemsNamed(root, QStringLiteral("shiftEntry")).value(0), "clicked");
    auto fetching = waitUntil([root] { return !itemsNamed(root, QStringLiteral("countedCashField")).isEmpty(); });
    co_await std::move(fetching);
    // The cashier counted a little less than expected.
    QObject *dialog = view->findChild<QObject *>(QStringLiteral("closeShiftDialog"));
    QObject *dialogState = dialog->property("dialogState").value<QObject *>();
    // The back office expects 1434.60, so this count is 4.80 short. It is set as text, on the
    // dialog's state object and not on the input field, and only after the field has appeared.
    dialogState->setProperty("countedCash", QStringLiteral("1429.80"));
    dialogState->setProperty("note", QStringLiteral("RM 5 from the float used for change"));
}

// Stores an order as if it had been queued some minutes ago: 6 gives a creation time 360 seconds
// before now. The items stay a JSON text inside the row and are not parsed here. The queue is
// passed by reference, so the caller must keep it alive until the task ends.
QCoro::Task<> queueOrder(RestaurantOrderQueue &restaurantQueue, qint64 tableId, const char *items, int minutesAgo)
{
    Json row = Json::object();
    row["table_id"] = tableId;
    row["items_json"] = items;
    row["action"] = "save";
    row["created_at"] = QDateTime::currentDateTime().addSecs(-60 * minutesAgo).toString(Qt::ISODateWithMs).toStdString();
    auto queueing = restaurantQueue.enqueueRow(row);
    const qint64 id = co_await std::move(queueing);
    Q_UNUSED(id);
}

// Two orders waiting, one refused, and their list open.
QCoro::Task<> prepareQueuedOrders(std::shared_ptr<DemoServices> scene, QQuickView *view)
{
    auto first = queueOrder(scene->restaurantQueue, 1, R"([{"product_id":1,"quantity":2,"price":12.5,"note":""}])", 6);
    co_await std::move(first);
    auto second = queueOrder(scene->restaurantQueue, 3, R"([{"product_id":2,"quantity":1,"price":9,"note":""}])", 2);
    co_await std::move(second);
    auto refused = queueOrder(scene->restaurantQueue, 2, R"([{"product_id":8,"quantity":1,"price":14,"note":""}])", 75);
    co_await std::move(refused);
    auto reading = scene->restaurantQueue.pendingRows();
    const Rows rows = co_await std::move(reading);
    // Takes the last pending row to be the order queued last, the one for table 2. This rests on
    // the order of queueing and not on age, since that order is also the oldest at 75 minutes.
    // Another order from pendingRows() would mark a different one as refused.
    auto refusing = scene->restaurantQueue.markRefused(rows.back().at("id").get<qint64>(),
                                                                      QStringLiteral("Product 8 does not exist."));
    co_await std::move(refusing);
    auto floor = prepareFloor(scene, view);
    co_await std::move(floor);
    QQuickItem *root = view->contentItem();
    auto counting = waitUntil([root] {
        const QList<QQuickItem *> button = itemsNamed(root, QStringLiteral("queuedOrdersButton"));
        return !button.isEmpty() && button.first()->isVisible();
    });
    co_await std::move(counting);
    QMetaObject::invokeMethod(itemsNamed(root, QStringLiteral("queuedOrdersButton")).value(0), "clicked");
    // The dialog is looked up on every check, because it may not exist at the first one. Its
    // opened property turns true only when the opening transition is over.
    auto listing = waitUntil([view] {
        const auto *dialog = view->findChild<QObject *>(QStringLiteral("queuedOrdersDialog"));
        return dialog && dialog->property("opened").toBool();
    });
    co_await std::move(listing);
}

// The floor from the server, kept as the till's copy; then the server stops answering and the
// floor is loaded again.
QCoro::Task<> prepareLocalCopy(std::shared_ptr<DemoServices> scene, QQuickView *view)
{
    auto floor = prepareFloor(scene, view);
    co_await std::move(floor);
    // The tables must be fetched and stored before the base URL changes below, because afterwards
    // there is no server left to ask. Each row is kept just as the server sent it.
    auto asking = scene->api.getRestaurantTables();
    const HttpReply reply = co_await std::move(asking);
    Rows rows;
    for (const Json &table : reply.body.at("data")) {
        rows.push_back(table);
    }
    auto keeping = scene->database.replaceTables(std::move(rows));
    co_await std::move(keeping);
    // A loopback port nobody listens on.
    auto moving = scene->api.updateBaseUrl(QStringLiteral("http://127.0.0.1:9/api/"));
    co_await std::move(moving);
    auto *state = view->rootObject()->findChild<RestaurantScreenState *>();
    state->loadTables();
    // Both conditions are needed: not loading is also true of the earlier load from the server,
    // while the local copy text shows that the stored tables are on display.
    auto loading = waitUntil([state] { return !state->isLoading() && !state->localCopyText().isEmpty(); });
    co_await std::move(loading);
}

using Prepare = QCoro::Task<> (*)(std::shared_ptr<DemoServices>, QQuickView *);

// The floor alone, or in the shell at the floor's route as the main window shows it (the shell
// owns the close-day dialog).
enum class FloorView { Alone, InShell };

// Nothing is created until the returned function is called. Each call makes its own DemoServices,
// so a shift closed or an order queued in one scene cannot show up in another.
std::function<SceneSetup()> floorScene(bool shiftOpen, QSize size, Prepare prepare, FloorView shown = FloorView::Alone)
{
    return [shiftOpen, size, prepare, shown] {
        auto scene = std::make_shared<DemoServices>(shiftOpen);
        SceneSetup setup;
        if (shown == FloorView::InShell) {
            // The route is set before the shell's view is loaded, so the shell starts at the
            // floor.
            scene->navigator.resetTo(QStringLiteral("/restaurant"));
            setup.view = QUrl(QStringLiteral("qrc:/Tallyvane/app/TallyvanePosApp.qml"));
        } else {
            setup.view = QUrl(QStringLiteral("qrc:/Tallyvane/screens/floor/RestaurantScreen.qml"));
        }
        setup.size = size;
        // The lambda copies the shared pointer, so the services stay alive while the coroutine
        // runs. It must come before the next line, which moves the pointer away and would leave
        // the lambda with an empty one.
        setup.prepare = [scene, prepare](QQuickView &view) { return prepare(scene, &view); };
        setup.owner = std::move(scene);
        return setup;
    };
}

} // namespace

QList<Scene> floorScenes()
{
    // The prepare function has to suit the other arguments: prepareOverlay needs a closed shift,
    // and prepareCloseDay needs the shell, which owns its dialog.
    return {
        {QStringLiteral("floor-wide"), floorScene(true, {1920, 1080}, prepareFloor)},
        {QStringLiteral("floor-narrow"), floorScene(true, {480, 960}, prepareFloor)},
        {QStringLiteral("floor-drawer"), floorScene(true, {1920, 1080}, prepareDrawer)},
        {QStringLiteral("open-shift-overlay"), floorScene(false, {1920, 1080}, prepareOverlay)},
        {QStringLiteral("close-day-dialog"), floorScene(true, {1920, 1080}, prepareCloseDay, FloorView::InShell)},
        {QStringLiteral("floor-queued-orders"), floorScene(true, {1366, 768}, prepareQueuedOrders)},
        {QStringLiteral("floor-local-copy"), floorScene(true, {1366, 768}, prepareLocalCopy)},
    };
}
