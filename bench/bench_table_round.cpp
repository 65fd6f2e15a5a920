// SPDX-License-Identifier: GPL-3.0-or-later
// The two actions a waiter and a cashier do most, in the built program's window against the
// built back office on loopback: a table's tile tapped until its menu is drawn and takes taps,
// and Settle confirmed until the floor is drawn again. Taps are mouse clicks on the window, as
// a finger's; each time ends with the first frame that shows the result. Goal: at most 100 ms
// and 300 ms. Run on an X server of its own (tests/support/isolated).
#include "app/qml_import_path.h"
#include "app_services.h"
#include "await_task.h"
#include "backoffice_process.h"
#include "core/json_text.h"
#include "keystrokes.h"
#include "quick_lookup.h"
#include "screens/floor/restaurant_screen_state.h"
#include "screens/table/restaurant_table_screen_state.h"
#include "screens/table/settle_dialog_state.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

constexpr int kRounds = 20;
// A round that takes this long has failed.
constexpr int kGiveUpMs = 30000;

QQuickItem *shownItem(QQuickWindow &window, const QString &name)
{
    for (QQuickItem *item : QuickLookup::itemsNamed(window.contentItem(), name)) {
        if (item->isVisible() && item->isEnabled()) {
            return item;
        }
    }
    return nullptr;
}

// The floor's tile of that table.
QQuickItem *shownTile(QQuickWindow &window, const QString &tableName)
{
    for (QQuickItem *tile : QuickLookup::itemsNamed(window.contentItem(), QStringLiteral("tableTile"))) {
        const QQuickItem *name = QuickLookup::itemNamed(tile, QStringLiteral("tableName"));
        if (tile->isVisible() && name && name->property("text").toString() == tableName) {
            return tile;
        }
    }
    return nullptr;
}

// Not fading in or out any more: every item up to the window fully opaque.
bool fullyShown(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->opacity() < 0.99) {
            return false;
        }
    }
    return true;
}

void tap(QQuickWindow &window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

// Milliseconds from timer's start to the first frame after which done holds; negative when
// it never did. Frames are asked for while waiting, so an idle scene still reports.
double untilDrawn(QQuickWindow &window, const QElapsedTimer &timer, const std::function<bool()> &done)
{
    QEventLoop loop;
    double at = -1;

    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (done()) {
            at = elapsedMs(timer);
            loop.quit();
        } else {
            window.update();
        }
    });
    QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
    QObject::disconnect(connection);
    return at;
}

QString staffIdOf(const Json &seed, const char *role)
{
    for (const Json &user : seed.at("users")) {
        if (user.at("role") == role) {
            return JsonText::text(user.at("staff_id"));
        }
    }
    return {};
}

void printLine(const char *what, const std::vector<double> &values)
{
    std::printf("  %-48s median %7.1f ms, longest %7.1f ms\n", what, median(values), longest(values));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const Json seed = BackofficeProcess::seed();
    BackofficeProcess backoffice;
    if (!backoffice.start() || !backoffice.openShift()) {
        std::fputs("the back office did not start\n", stderr);
        return 1;
    }
    AppServices services;
    // No background sync runs into the timings.
    services.connectivity.setKinds({ConnectionKind::None});
    services.install();
    if (!TestAwait::result(services.auth->login(backoffice.apiUrl(), staffIdOf(seed, "cashier"), std::nullopt))) {
        std::fputs("the cashier could not sign in\n", stderr);
        return 1;
    }
    TestAwait::result(services.pos->checkShiftStatus());

    QQmlApplicationEngine engine;
    addAppQmlImportPath(engine);
    engine.setInitialProperties({{QStringLiteral("splashDurationMs"), 1}});
    engine.load(QUrl(QStringLiteral("qrc:/Tallyvane/qml/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window || !QTest::qWaitForWindowExposed(window, kGiveUpMs)) {
        std::fputs("no window\n", stderr);
        return 1;
    }

    const QString tableName = JsonText::text(seed.at("floors").at(0).at("tables").at(0).at("name"));
    const auto stackAtRest = [&] {
        QQuickItem *stack = shownItem(*window, QStringLiteral("navigationStack"));
        return stack && !stack->property("busy").toBool();
    };
    const auto floorDrawn = [&] {
        QQuickItem *floor = shownItem(*window, QStringLiteral("restaurantScreen"));
        auto *state = floor ? floor->findChild<RestaurantScreenState *>() : nullptr;
        return state && !state->isLoading() && shownTile(*window, tableName);
    };
    const auto tableState = [&]() -> RestaurantTableScreenState * {
        QQuickItem *screen = shownItem(*window, QStringLiteral("restaurantTableScreen"));
        return screen ? screen->findChild<RestaurantTableScreenState *>() : nullptr;
    };
    const auto menuUsable = [&] {
        RestaurantTableScreenState *state = tableState();
        return state && !state->isLoading() && !state->hasError() && shownItem(*window, QStringLiteral("productTile"));
    };

    std::vector<double> menuDrawn;
    std::vector<double> menuAtRest;
    std::vector<double> floorBack;
    std::vector<double> floorAtRest;
    QElapsedTimer timer;
    timer.start();
    if (untilDrawn(*window, timer, [&] { return floorDrawn() && stackAtRest(); }) < 0) {
        std::fputs("the floor never showed\n", stderr);
        return 1;
    }
    // The floor stays under the table's screen: the same one comes back.
    auto *floorState = shownItem(*window, QStringLiteral("restaurantScreen"))->findChild<RestaurantScreenState *>();
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        tap(*window, shownTile(*window, tableName));
        menuDrawn.push_back(untilDrawn(*window, timer, menuUsable));
        menuAtRest.push_back(untilDrawn(*window, timer, [&] { return menuUsable() && stackAtRest(); }));

        // One dish, then the settlement with the exact amount (not timed until confirmed).
        tap(*window, shownItem(*window, QStringLiteral("productTile")));
        if (untilDrawn(*window, timer, [&] { return tableState() && tableState()->lineCount() == 1; }) < 0) {
            std::fputs("the dish never reached the order\n", stderr);
            return 1;
        }
        QObject::connect(tableState(), &RestaurantTableScreenState::settleRequested, window,
                         [](SettleDialogState *dialog) { dialog->setTenderText(QStringLiteral("1000")); },
                         Qt::SingleShotConnection);
        tap(*window, shownItem(*window, QStringLiteral("settleButton")));
        QQuickItem *confirm = nullptr;
        const auto dialogIn = [&] {
            confirm = shownItem(*window, QStringLiteral("settleConfirmButton"));
            return confirm && fullyShown(confirm);
        };
        if (untilDrawn(*window, timer, dialogIn) < 0) {
            std::fputs("the settle dialog never opened\n", stderr);
            return 1;
        }
        // The floor shown again counts once it has loaded the tables anew, as it does on return.
        bool reloading = false;
        const auto watch = QObject::connect(floorState, &RestaurantScreenState::loadingChanged, window,
                                            [&] { reloading = reloading || floorState->isLoading(); });
        const auto reloaded = [&] { return reloading && floorDrawn(); };
        timer.start();
        tap(*window, confirm);
        floorBack.push_back(untilDrawn(*window, timer, reloaded));
        floorAtRest.push_back(untilDrawn(*window, timer, [&] { return reloaded() && stackAtRest(); }));
        QObject::disconnect(watch);
        if (floorBack.back() < 0 || menuDrawn.back() < 0) {
            std::fputs("a round did not finish\n", stderr);
            return 1;
        }
    }

    std::printf("A table round in the program's window, back office on loopback, %d rounds\n", kRounds);
    printLine("tile tapped -> menu drawn and taking taps", menuDrawn);
    printLine("tile tapped -> the screen's slide-in over", menuAtRest);
    printLine("Settle confirmed -> floor drawn again", floorBack);
    printLine("Settle confirmed -> the slide-back over", floorAtRest);
    std::printf("  goal: menu at most 100 ms, floor at most 300 ms\n");
    return 0;
}
