// SPDX-License-Identifier: GPL-3.0-or-later
#include "login_scenes.h"

#include "core/data_directory.h"
#include "navigation/navigator.h"
#include "platform/memory_secure_store.h"
#include "platform/process_window_host.h"
#include "platform/screen_displays.h"
#include "platform/system_connectivity_monitor.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "screens/login/login_screen_state.h"
#include "services/api_service.h"
#include "services/database_helper.h"
#include "services/restaurant_order_queue.h"
#include "services/display_service.h"

#include <QCoreApplication>

#include <memory>

namespace {

// Builds the sign-in card pictures in four starting states. Each scene function creates a
// LoginScene, whose constructor fills the secure store with saved values and then creates the
// screen state over it. Some scenes adjust that state further, and show() hands it to the card's
// view. No prepare step is set, so everything has to be in place before show() is called.
const QString kServer = QStringLiteral("https://kedaikopiaroma.tallyvane.com");

// The services a sign-in card stands on; nothing here is asked to do anything while the
// picture is taken.
struct LoginScene
{
    // saved: the secure store's contents before the card opens.
    explicit LoginScene(const QList<QPair<QString, QString>> &saved)
        : api(store, ApiConfig{})
        , windowHost(QCoreApplication::applicationFilePath())
        , display(api, store, windowHost, displays)
        , auth(api, store)
        , database(dataDirectory())
        , restaurantQueue(database)
        , pos(api, database, restaurantQueue, display, connectivity)
        , navigator(nullptr)
    {
        for (const auto &[key, value] : saved) {
            // The memory store answers at once, so the card below opens with these.
            store.write(key, value);
        }
        // Created here and not in the initializer list, because the store must already hold the
        // saved values when the state is built on it.
        state = std::make_unique<LoginScreenState>(api, auth, store, display, pos, navigator);
    }

    MemorySecureStore store;
    ApiService api;
    ScreenDisplays displays;
    ProcessWindowHost windowHost;
    DisplayService display;
    AuthProvider auth;
    DatabaseHelper database;
    RestaurantOrderQueue restaurantQueue;
    SystemConnectivityMonitor connectivity;
    PosProvider pos;
    Navigator navigator{nullptr};
    // Declared last so that it is destroyed first, while the services it was built on still exist.
    std::unique_ptr<LoginScreenState> state;
};

SceneSetup show(std::shared_ptr<LoginScene> scene)
{
    SceneSetup setup;
    setup.view = QUrl(QStringLiteral("qrc:/Tallyvane/screens/login/LoginCard.qml"));
    // The view gets a plain pointer that owns nothing. The owner set below keeps the scene, and
    // with it the state, alive; the pointer is read before the scene is moved.
    setup.properties.insert(QStringLiteral("screenState"), QVariant::fromValue(scene->state.get()));
    setup.owner = std::move(scene);
    return setup;
}

SceneSetup clientCode()
{
    return show(std::make_shared<LoginScene>(QList<QPair<QString, QString>>{}));
}

SceneSetup clientCodeMissing()
{
    auto scene = std::make_shared<LoginScene>(QList<QPair<QString, QString>>{});
    // A code of three spaces stands for a cashier who typed nothing useful. Resolving it before
    // the card is shown makes the card open with the outcome.
    scene->state->setClientCode(QStringLiteral("   "));
    scene->state->resolveCode();
    return show(std::move(scene));
}

// Fills the store with a client code, a server and a sign-in, as if this till had been set up
// earlier. The empty list used by the client code scenes is the opposite case.
std::shared_ptr<LoginScene> savedSignIn(const QString &login, const QString &password)
{
    return std::make_shared<LoginScene>(QList<QPair<QString, QString>>{
        {QStringLiteral("api_client_code"), QStringLiteral("KOPI42")},
        {QStringLiteral("api_domain"), kServer},
        {QStringLiteral("api_login"), login},
        {QStringLiteral("api_password"), password},
    });
}

SceneSetup staffSignIn()
{
    return show(savedSignIn(QStringLiteral("1042"), QString()));
}

SceneSetup emailSignIn()
{
    auto scene = savedSignIn(QStringLiteral("aminah@kedaikopi.my"), QStringLiteral("secret-pass"));
    // Mode and remember-me are set on the state directly and are not among the saved values, so
    // they apply to this scene alone.
    scene->state->setLoginMode(QStringLiteral("email"));
    scene->state->setRememberMe(true);
    return show(std::move(scene));
}

} // namespace

QList<Scene> loginScenes()
{
    return {
        {QStringLiteral("login-client-code"), clientCode},
        {QStringLiteral("login-client-code-missing"), clientCodeMissing},
        {QStringLiteral("login-staff-id"), staffSignIn},
        {QStringLiteral("login-email"), emailSignIn},
    };
}
