// SPDX-License-Identifier: GPL-3.0-or-later
#include "retail_counter_scenes.h"

#include "demo_services.h"
#include "scene_waits.h"

#include <QQuickItem>
#include <QQuickView>

#include <functional>
#include <memory>

namespace {

// Prepares the retail counter's scenes by driving the real QML screen against a DemoServices of
// its own for each scene. The preparations form a chain: stock the shelf, fill the cart, open the
// checkout, complete the sale, and each scene stops at the step it is meant to show. The
// open-shift scene stays outside the chain and only asks for the shift. Waits end after 5 s
// without reporting it, so a step that fails shows up in the picture and not as an error.
const QSize kCounter(1366, 768);

// A corner shop's shelf, in the till's local copy.
Rows shelf()
{
    // Fifteen products, the number of tiles openCounter waits for; with fewer, that wait would run
    // its full 5 s. prepareCart picks by position, so reordering the list changes the cart.
    const std::vector<std::pair<const char *, double>> items{
        {"Mineral Water 1.5L", 2.2},      {"Teh Tarik 3-in-1 (15 sachets)", 12.9}, {"Roti Gardenia Original", 4.1},
        {"Milo Tin 1.5kg", 42.5},          {"Maggi Kari 5-pack", 5.6},              {"Beras Wangi 5kg", 26.0},
        {"Minyak Masak 2kg", 13.3},        {"Telur Gred A (10)", 5.5},              {"Sunlight Lemon 900ml", 6.8},
        {"Dettol Hand Wash Refill 225ml", 7.2}, {"Kopi O Kaw Premix", 9.9},         {"Gula Pasir 1kg", 2.85},
        {"Susu Pekat Manis", 3.6},         {"Biskut Marie 300g", 4.45},             {"Sardin Ayam Brand 425g", 7.1},
    };
    Rows rows;
    qint64 id = 500;
    for (const auto &[name, price] : items) {
        // The id is raised before use, so the rows get 501 to 515.
        rows.push_back({{"id", ++id}, {"name", name}, {"sku", nullptr}, {"price", price}});
    }
    return rows;
}

// The shelf on the counter and the shift as the back office tells it.
QCoro::Task<> openCounter(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    // The rows must be in the database before fetchProducts runs, as the tiles are to come from
    // them.
    auto stocking = services->database.insertProducts(shelf());
    co_await std::move(stocking);
    auto reading = services->pos.fetchProducts(std::nullopt, true);
    co_await std::move(reading);
    auto asking = services->pos.checkShiftStatus();
    co_await std::move(asking);
    QQuickItem *root = view->contentItem();
    auto showing = waitUntil([root] { return itemsNamed(root, QStringLiteral("productTile")).size() >= 15; });
    co_await std::move(showing);
}

QCoro::Task<> prepareCart(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto opening = openCounter(services, view);
    co_await std::move(opening);
    // In shelf order, counted from 0: one Milo (42.50), three waters (6.60), one rice (26.00) and
    // two sugars (5.70), 80.80 in all. Repeating an index adds the product again.
    for (const int index : {3, 0, 0, 0, 5, 11, 11}) {
        services->pos.addProductAt(index);
    }
}

// The checkout dialog over the cart, with the tender typed and, when given, a discount.
QCoro::Task<> prepareCheckout(std::shared_ptr<DemoServices> services, QQuickView *view, QString tender,
                              int discountType, QString discount)
{
    auto filling = prepareCart(services, view);
    co_await std::move(filling);
    // The search starts at the window's content item and not at the screen's root, because an open
    // popup's items hang from the window's overlay, outside the root's visual tree.
    QQuickItem *root = view->contentItem();
    QMetaObject::invokeMethod(itemsNamed(root, QStringLiteral("checkoutButton")).value(0), "clicked");
    auto showing = waitForPopup(view, "checkoutDialog");
    co_await std::move(showing);
    QObject *dialog = view->rootObject()->findChild<QObject *>(QStringLiteral("checkoutDialog"));
    QObject *state = dialog->property("checkoutState").value<QObject *>();
    // Setting text from code does not emit textEdited, so the state is given the same text
    // directly.
    const auto type = [&](const char *field, const char *property, const QString &text) {
        itemsNamed(root, QLatin1String(field)).value(0)->setProperty("text", text);
        state->setProperty(property, text);
    };
    type("phoneField", "phoneText", QStringLiteral("012-345 6789"));
    state->setProperty("discountTypeIndex", discountType);
    type("discountField", "discountText", discount);
    type("tenderField", "tenderText", tender);
}

QCoro::Task<> prepareCashWithChange(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    // Against a cart of 80.80 this leaves 69.20 in change, before any tax. Type 0 with an empty
    // text means no discount.
    return prepareCheckout(std::move(services), view, QStringLiteral("150"), 0, QString());
}

QCoro::Task<> preparePercentOff(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    // Ten percent off 80.80 is 8.08, which leaves 72.72 to pay from 100, before any tax.
    return prepareCheckout(std::move(services), view, QStringLiteral("100"), 1, QStringLiteral("10"));
}

QCoro::Task<> prepareSuccess(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto checkout = prepareCashWithChange(services, view);
    co_await std::move(checkout);
    QObject *dialog = view->rootObject()->findChild<QObject *>(QStringLiteral("checkoutDialog"));
    // The sale is completed through the state, with no button pressed, so the tender must already
    // be there.
    QMetaObject::invokeMethod(dialog->property("checkoutState").value<QObject *>(), "completeSale");
    auto showing = waitForPopup(view, "saleSuccessDialog");
    co_await std::move(showing);
}

QCoro::Task<> prepareOverlay(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto asking = services->pos.checkShiftStatus();
    co_await std::move(asking);
    QQuickItem *root = view->contentItem();
    auto showing = waitUntil([root] { return !itemsNamed(root, QStringLiteral("startShiftButton")).isEmpty(); });
    co_await std::move(showing);
}

using Prepare = std::function<QCoro::Task<>(std::shared_ptr<DemoServices>, QQuickView *)>;

std::function<SceneSetup()> counterScene(bool shiftOpen, Prepare prepare)
{
    // Nothing is built until the scene is rendered: main lists the scenes before the application
    // object and the scratch data directory exist.
    return [shiftOpen, prepare] {
        auto services = std::make_shared<DemoServices>(shiftOpen);
        SceneSetup setup;
        setup.view = QUrl(QStringLiteral("qrc:/Tallyvane/screens/counter/PosHomeScreen.qml"));
        setup.size = kCounter;
        // The lambda copies the pointer here, before the next statement moves it away; in the
        // other order it would capture null.
        setup.prepare = [services, prepare](QQuickView &view) { return prepare(services, &view); };
        setup.owner = std::move(services);
        return setup;
    };
}

} // namespace

QList<Scene> retailCounterScenes()
{
    return {
        {QStringLiteral("counter-cart"), counterScene(true, prepareCart)},
        {QStringLiteral("counter-checkout-cash"), counterScene(true, prepareCashWithChange)},
        {QStringLiteral("counter-checkout-percent"), counterScene(true, preparePercentOff)},
        {QStringLiteral("counter-sale-success"), counterScene(true, prepareSuccess)},
        {QStringLiteral("counter-open-shift"), counterScene(false, prepareOverlay)},
    };
}
