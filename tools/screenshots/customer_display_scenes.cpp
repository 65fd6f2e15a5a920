// SPDX-License-Identifier: GPL-3.0-or-later
#include "customer_display_scenes.h"

#include "core/json.h"
#include "core/json_text.h"
#include "inert_window_controller.h"
#include "inert_window_placement.h"
#include "screens/display/customer_display_screen_state.h"

namespace {

// The display window as its process builds it, without a main window to talk to.
struct CustomerDisplayScene
{
    explicit CustomerDisplayScene(DisplayLaunchArgument start)
        : controller(QStringLiteral("1"))
        , state(std::move(start), controller, placement)
    {
        // Started here, so that a cart is handed only to a state that is already running.
        state.start();
    }

    // As the main window's "syncCart" brings it.
    void syncCart(const Json &cart) { state.handleMethodCall(QStringLiteral("syncCart"), Json(JsonText::dump(cart).toStdString())); }

    // Declared ahead of the state, which is constructed with both: members are built in this order
    // and destroyed in reverse, so they are there for the whole life of the state.
    InertWindowController controller;
    InertWindowPlacement placement;
    CustomerDisplayScreenState state;
};

// A loopback server address: its logo cannot be fetched, so the header shows the store icon.
const QString kDomain = QStringLiteral("http://127.0.0.1:8000/api/");
const QString kBusiness = QStringLiteral("Kedai Kopi Aroma");

Json eightLines()
{
    const struct
    {
        const char *name;
        int quantity;
        double price;
    } lines[] = {
        {"Nasi Lemak Ayam Rendang", 2, 12.9}, {"Teh Tarik", 3, 3.5},           {"Roti Canai", 4, 2.0},
        {"Mee Goreng Mamak", 1, 9.9},         {"Kopi O Ais", 2, 3.2},          {"Char Kuey Teow Special", 1, 11.5},
        {"Air Sirap Bandung", 2, 4.0},        {"Kuih Lapis", 3, 1.5},
    };
    Json items = Json::array();
    for (const auto &line : lines) {
        Json item = Json::object();
        item["name"] = line.name;
        item["quantity"] = line.quantity;
        item["price"] = line.price;
        items.push_back(item);
    }
    return items;
}

SceneSetup show(std::shared_ptr<CustomerDisplayScene> scene)
{
    SceneSetup setup;
    setup.view = QUrl(QStringLiteral("qrc:/Tallyvane/screens/display/CustomerDisplayScreen.qml"));
    // The view gets a plain pointer to the state inside the scene. It is taken before the scene is
    // moved into owner, which then keeps the state alive for as long as the setup holds it.
    setup.properties.insert(QStringLiteral("screenState"), QVariant::fromValue(&scene->state));
    setup.owner = std::move(scene);
    return setup;
}

SceneSetup idle()
{
    // No server address: no logo box, the business name stands alone.
    return show(std::make_shared<CustomerDisplayScene>(DisplayLaunchArgument{.companyName = kBusiness}));
}

// The cart has only lines and a total, without discount or payment, as while an order is still
// being taken.
SceneSetup order()
{
    auto scene = std::make_shared<CustomerDisplayScene>(
        DisplayLaunchArgument{.domain = kDomain, .companyName = kBusiness});
    Json cart = Json::object();
    cart["items"] = eightLines();
    cart["total"] = 84.6;
    scene->syncCart(cart);
    return show(std::move(scene));
}

SceneSetup paying()
{
    auto scene = std::make_shared<CustomerDisplayScene>(
        DisplayLaunchArgument{.domain = kDomain, .companyName = kBusiness});
    // The amounts are written out, not computed, and have to agree: a tenth off 84.60 is 8.46,
    // which leaves 76.14, and 100.00 tendered gives 23.86 change.
    Json cart = Json::object();
    cart["items"] = eightLines();
    cart["total"] = 84.6;
    cart["discount"] = 8.46;
    cart["grandTotal"] = 76.14;
    cart["tendered"] = 100.0;
    cart["change"] = 23.86;
    scene->syncCart(cart);
    return show(std::move(scene));
}

} // namespace

// The entries are functions, so each call builds a new display state with its cart already in it,
// and no step is needed after the view is shown.
QList<Scene> customerDisplayScenes()
{
    return {
        {QStringLiteral("customer-display-idle"), idle},
        {QStringLiteral("customer-display-order"), order},
        {QStringLiteral("customer-display-paying"), paying},
    };
}
