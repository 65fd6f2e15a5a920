// SPDX-License-Identifier: GPL-3.0-or-later
#include "backoffice_scenes.h"

#include "demo_services.h"
#include "scene_waits.h"
#include "screens/records/invoices_screen_state.h"
#include "screens/records/record_list_screen_state.h"
#include "screens/settings/settings_screen_state.h"

#include <QQuickItem>
#include <QPointer>
#include <QQuickView>

#include <functional>
#include <memory>

namespace {

// Prepares the back office screens to be pictured, each as a QML view and a coroutine that brings
// it to the wanted state. scene() joins the two and creates the demo services when a scene is set
// up, not when the list is made. The record scenes all sign in and load their list first, and the
// details and the invoice correction carry on from there. The settings scenes store their values
// before the screen is opened. The coroutines wait for cards, dialogs and layout to appear before
// going on, since QML creates them later than the data arrives.
const QSize kTerminal(1366, 768);

using Prepare = std::function<QCoro::Task<>(std::shared_ptr<DemoServices>, QQuickView *)>;

// Only the pointer to the view's path is captured, so it has to outlive the returned function, as
// a string literal does.
std::function<SceneSetup()> scene(const char *view, Prepare prepare)
{
    return [view, prepare] {
        auto services = std::make_shared<DemoServices>(true);
        SceneSetup setup;
        setup.view = QUrl(QStringLiteral("qrc:/Tallyvane/screens/") + QLatin1String(view));
        setup.size = kTerminal;
        // Captures its own reference to the services, and so has to come before they are moved
        // into owner below. Owner keeps them alive along with the setup.
        setup.prepare = [services, prepare](QQuickView &shown) { return prepare(services, &shown); };
        setup.owner = std::move(services);
        return setup;
    };
}

// Signed in with the demo's rights and the shift's permissions, the list loaded again with them.
QCoro::Task<> signedInList(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto signingIn = services->auth.login(services->office.apiUrl(), QStringLiteral("1001"), std::nullopt);
    co_await std::move(signingIn);
    auto asking = services->pos.checkShiftStatus();
    co_await std::move(asking);
    // Works only for a view whose root object has a RecordListState among its children, so the
    // scene's QML file and this step have to fit together.
    auto *list = view->rootObject()->findChild<RecordListState *>();
    auto loading = list->load();
    co_await std::move(loading);
    QQuickItem *root = view->contentItem();
    // Loading brings the records; the cards for them are created afterwards. An empty list never
    // meets this condition.
    auto showing = waitUntil([root] { return !itemsNamed(root, QStringLiteral("recordCard")).isEmpty(); });
    co_await std::move(showing);
}

// The list with the details of its card at index.
QCoro::Task<> showDetails(std::shared_ptr<DemoServices> services, QQuickView *view, int index)
{
    auto listing = signedInList(services, view);
    co_await std::move(listing);
    QObject *list = view->rootObject()->findChild<RecordListState *>();
    // Called by name at run time: a renamed method or another parameter type would still compile,
    // but the dialog waited for below would not open.
    QMetaObject::invokeMethod(list, "showDetails", Q_ARG(int, index));
    auto showing = waitForPopup(view, "recordDetailsDialog");
    co_await std::move(showing);
}

// The lambda is not a coroutine itself. It passes the index by value to showDetails(), whose frame
// keeps it, so the running task does not depend on the lambda still being there.
Prepare detailsOf(int index)
{
    return [index](std::shared_ptr<DemoServices> services, QQuickView *view) {
        return showDetails(std::move(services), view, index);
    };
}

// An invoice's correction: its second line removed and the reason typed.
QCoro::Task<> invoiceEdit(std::shared_ptr<DemoServices> services, QQuickView *view)
{
    auto listing = signedInList(services, view);
    co_await std::move(listing);
    auto *invoices = view->rootObject()->findChild<InvoicesScreenState *>();
    QPointer<InvoiceEditDialogState> edit;
    // Connected before the dialog is asked for, as the signal is what hands over its state. The
    // handler writes to a local variable, so it is disconnected before this coroutine waits again;
    // only a signal sent during the call itself is caught.
    const QMetaObject::Connection asked = QObject::connect(
        invoices, &InvoicesScreenState::editRequested, invoices, [&edit](InvoiceEditDialogState *dialog) { edit = dialog; });
    (void)invoices->showEditInvoiceDialog(invoices->records().at(0));
    QObject::disconnect(asked);
    auto showing = waitForPopup(view, "invoiceEditDialog");
    co_await std::move(showing);
    // The pointer turns null if the dialog's state was deleted during the wait.
    if (edit) {
        // Lines count from 0, so this takes out the second one.
        edit->removeLine(1);
        itemsNamed(view->contentItem(), QStringLiteral("reasonField")).value(0)->setProperty(
            "text", QStringLiteral("Teh tarik not served"));
    }
}

// The settings as a shop would have them, with WhatsApp on through provider.
QCoro::Task<> showSettings(std::shared_ptr<DemoServices> services, QQuickView *view, QString provider, bool about)
{
    // The tax rate is given as text and the two switches as numbers. The names in braces in the
    // receipt template are saved as they stand, not filled in here.
    Json settings = {{"company_name", "Kedai Kopi Aroma Sdn Bhd"},
                     {"admin_notification_email", "owner@kedaiaroma.my"},
                     {"company_phone", "+60 3-1234 5678"},
                     {"company_address", "12 Jalan Contoh\n50450 Kuala Lumpur"},
                     {"tax_rate", "6.00"},
                     {"toyyibpay_category_code", "k3d41ar0"},
                     {"toyyibpay_sandbox_mode", 1},
                     {"wasms_enabled", 1},
                     {"whatsapp_provider", provider.toStdString()},
                     {"wasms_device_id", "AROMA-01"},
                     {"whatsapp_receipt_template",
                      "Terima kasih from {company_name}!\nInvoice {invoice_number}: {grand_total}\n{url}"},
                     {"whatsapp_feedback_url", "https://g.page/r/kedai-kopi-aroma/review"}};
    // Secrets are passed apart from the other settings, in a map of their own.
    QHash<QString, QString> secrets{{QStringLiteral("toyyibpay_secret_key"), QStringLiteral("demo-secret")},
                                    {QStringLiteral("wasms_api_key"), QStringLiteral("demo-key")}};
    // Saving comes before the screen's opening task, so that the values are there when it runs.
    auto saving = services->businessSettings.save(std::move(settings), secrets);
    co_await std::move(saving);
    auto signingIn = services->auth.login(services->office.apiUrl(), QStringLiteral("1001"), std::nullopt);
    co_await std::move(signingIn);
    auto *state = view->rootObject()->findChild<SettingsScreenState *>();
    auto opening = state->openTask();
    co_await std::move(opening);
    // Down to the WhatsApp provider's part, once it is laid out.
    QQuickItem *root = view->contentItem();
    // value(0) gives null when nothing has that name; the form is then null too, and the scrolling
    // below is skipped.
    QQuickItem *scroll = itemsNamed(root, QStringLiteral("settingsScroll")).value(0);
    auto *form = scroll ? scroll->property("contentItem").value<QQuickItem *>() : nullptr;
    // The content grows while it is laid out. Scrolling by an earlier, smaller height would stop
    // too far up.
    auto laying = waitUntil([form] { return form && form->property("contentHeight").toReal() > 1400; });
    co_await std::move(laying);
    if (form) {
        // The lowest position is the content height less the visible height; this stays 120 above
        // it. With a content of 2000 and 700 visible, that is 2000 - 700 - 120 = 1180.
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height() - 120);
    }
    if (about) {
        // Invoking a signal by name emits it, so the row's click handler runs without a mouse
        // event.
        QMetaObject::invokeMethod(itemsNamed(view->contentItem(), QStringLiteral("aboutRow")).value(0), "clicked");
        auto showing = waitForPopup(view, "aboutDialog");
        co_await std::move(showing);
    }
}

// The provider is kept as a pointer until the scene is prepared, so it too has to be a string that
// lasts.
Prepare settingsWith(const char *provider, bool about)
{
    return [provider, about](std::shared_ptr<DemoServices> services, QQuickView *view) {
        return showSettings(std::move(services), view, QString::fromLatin1(provider), about);
    };
}

} // namespace

QList<Scene> backofficeScenes()
{
    // The index given to detailsOf() counts from 0 and needs a card at that place in the demo's
    // list: 1 opens the second product. Scenes that share a QML file differ only in how they are
    // prepared.
    return {
        {QStringLiteral("records-clients"), scene("records/ClientsScreen.qml", signedInList)},
        {QStringLiteral("records-suppliers"), scene("records/SuppliersScreen.qml", signedInList)},
        {QStringLiteral("records-products"), scene("records/ProductsScreen.qml", signedInList)},
        {QStringLiteral("records-quotes"), scene("records/QuotesScreen.qml", signedInList)},
        {QStringLiteral("record-client-details"), scene("records/ClientsScreen.qml", detailsOf(0))},
        {QStringLiteral("record-product-details"), scene("records/ProductsScreen.qml", detailsOf(1))},
        {QStringLiteral("invoices"), scene("records/InvoicesScreen.qml", signedInList)},
        {QStringLiteral("invoice-details"), scene("records/InvoicesScreen.qml", detailsOf(0))},
        {QStringLiteral("invoice-edit"), scene("records/InvoicesScreen.qml", invoiceEdit)},
        {QStringLiteral("settings-wasms"), scene("settings/SettingsScreen.qml", settingsWith("wasms", false))},
        {QStringLiteral("settings-360messenger"), scene("settings/SettingsScreen.qml", settingsWith("360messenger", false))},
        {QStringLiteral("settings-about"), scene("settings/SettingsScreen.qml", settingsWith("wasms", true))},
    };
}
