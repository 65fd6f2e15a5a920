// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qml_import_path.h"
#include "app_services.h"
#include "await_task.h"
#include "plain_text_probe.h"
#include "quick_lookup.h"
#include "waits.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Names the static plugin from C++ so that the linker keeps its type registration. Without it the
// module under qrc:/Tallyvane/ would have no registered types when a screen loads.
Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

using QuickLookup::itemNamed;
using QuickLookup::itemsNamed;
using QuickLookup::textOf;

// The back-office views over their states: what the bindings show and what a click does.
class TestBackofficeViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;
    // The engine inside this view keeps a plain pointer to m_network, and the screens read the
    // services of m_app. Release therefore runs view, network, app, which cleanup() does by hand
    // because the reverse of the member order would drop the network factory first.
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<PlainTextProbe::RecordingNetworkFactory> m_network;

    // Loads one screen, named by its path below screens/, into a new window. False means that the
    // QML did not load or that the window was not exposed in time. Sign in and script the replies
    // before calling it, since a screen may ask the server as soon as it loads.
    bool show(const char *view, QSize size = {1366, 768})
    {
        // A broken binding or an unknown name in the views fails the test.
        QTest::failOnWarning(QRegularExpression("^qrc:/Tallyvane/"));
        // The old view goes first, and its engine with it, so the factory replaced on the next
        // line is no longer in use.
        m_view = std::make_unique<QQuickView>();
        m_network = std::make_unique<PlainTextProbe::RecordingNetworkFactory>();
        // The factory has to be in place before the engine makes its first request, so this comes
        // before setSource().
        m_view->engine()->setNetworkAccessManagerFactory(m_network.get());
        addAppQmlImportPath(*m_view->engine());
        // The root item follows the window, so the size passed in decides which items are on
        // screen and can be clicked.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Tallyvane/screens/") + QLatin1String(view)));
        // A qrc URL loads synchronously, so the status is already final here and nothing has to be
        // waited for.
        if (m_view->status() != QQuickView::Ready) {
            qWarning() << m_view->errors();
            return false;
        }
        m_view->resize(size);
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get(), TestWaits::BoundMs);
    }

    // Searches afresh on each call, so a QTRY_ macro can poll it until a delegate has been
    // created.
    QQuickItem *item(const QString &name) const { return itemNamed(m_view->contentItem(), name); }

    // Sends a real mouse press and release through the window rather than calling a handler, so an
    // item that is disabled, covered or outside the window does not react.
    void click(QQuickItem *target)
    {
        QVERIFY2(target, "nothing to click");
        // The centre is taken in the item's own coordinates and mapped to the window's: an item of
        // 100 by 40 placed at (20, 30) is clicked at (70, 50).
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Returns a QObject because a Controls dialog is a popup and not a QQuickItem; its footer and
    // content are reached through its properties. The result is null when no object of that name
    // turns up in time, so callers verify it.
    QObject *openedDialog(const QString &name)
    {
        QObject *dialog = nullptr;
        QTest::qWaitFor(
            [&] {
                // The assignment comes before the &&, so "opened" is never read from a null
                // pointer and the last lookup is what gets returned.
                return (dialog = m_view->contentItem()->findChild<QObject *>(name)) && dialog->property("opened").toBool();
            },
            TestWaits::BoundMs);
        return dialog;
    }

    // Signs in through the real login call, so the permissions take the same way as those of a
    // person. A braced list of plain strings becomes a JSON array.
    void signInWith(Json permissions)
    {
        // The reply has to be queued before login() sends its request.
        m_app->server.enqueue({.body = {{"success", true},
                                        {"token", "t0k3n"},
                                        {"user", {{"name", "Aisyah"}, {"permissions", std::move(permissions)}}}}});
        QVERIFY(TestAwait::result(m_app->auth->login(m_app->server.url(), QStringLiteral("1001"), std::nullopt)));
    }

private Q_SLOTS:
    // The Controls style can only be chosen before the first Controls import is loaded, so it is
    // set once ahead of every test.
    void initTestCase() { QQuickStyle::setStyle("Material"); }

    void init()
    {
        // New services for each test and each data row, so that no sign-in, scripted reply or
        // recorded request carries over.
        m_app = std::make_unique<AppServices>();
        m_app->install();
    }

    void cleanup()
    {
        // The users go before what they use: the view and its engine, then the network factory,
        // then the services.
        m_view.reset();
        m_network.reset();
        m_app.reset();
    }

    // Every field of a record from the server, on its card and in its details (a product's
    // name is their title), as it is.
    void recordFieldsAreShownAsText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("view");
        QTest::newRow("clients") << "clients" << "records/ClientsScreen.qml";
        QTest::newRow("products") << "products" << "records/ProductsScreen.qml";
    }
    void recordFieldsAreShownAsText()
    {
        QFETCH(QString, kind);
        QFETCH(QString, view);
        const std::string markup = PlainTextProbe::Markup.toStdString();
        // The rights are built from the kind: the "clients" row signs in with view_clients and
        // edit_clients.
        signInWith({"view_" + kind.toStdString(), "edit_" + kind.toStdString()});
        Json record = {{"id", 1}};
        // One list of fields serves both kinds of record, so each row fills every text its screen
        // may show with the same markup.
        for (const char *field : {"name", "email", "phone", "address", "company", "sku", "description", "category"}) {
            record[field] = markup;
        }
        m_app->server.setDefaultReply({.body = {{"success", true}, {kind.toStdString(), Json::array({record})}}});
        QVERIFY(show(view.toUtf8().constData()));
        // The list arrives with a reply, so the first card is waited for.
        QTRY_VERIFY(item("recordCard"));
        QVERIFY(PlainTextProbe::shownLiterally(item("recordTitle"), PlainTextProbe::Markup));
        // Comparing with an empty list rather than checking a count makes a failure print the
        // items that rendered the markup.
        QCOMPARE(PlainTextProbe::itemsRenderingMarkup(m_view->contentItem()), QStringList());

        click(item("recordCard"));
        QVERIFY(openedDialog("recordDetailsDialog"));
        QCOMPARE(PlainTextProbe::itemsRenderingMarkup(m_view->contentItem()), QStringList());
        // Markup rendered as rich text could make the engine fetch an image. This comes last so
        // that it covers both the list and the dialog.
        QCOMPARE(m_network->requested(), QStringList());
    }

    // The cards of the list; a card opens its details with the buttons the rights allow.
    void clientsListAndDetails()
    {
        signInWith({"view_clients", "edit_clients"});
        m_app->server.setDefaultReply({.body = {{"success", true},
                                                {"clients", Json::array({{{"id", 1}, {"name", "aisyah"}, {"email", "a@x.test"}},
                                                                         {{"id", 2}, {"phone", "0123"}}})}}});
        QVERIFY(show("records/ClientsScreen.qml"));
        QTRY_COMPARE(itemsNamed(m_view->contentItem(), "recordCard").size(), 2);
        QStringList titles;
        for (QQuickItem *title : itemsNamed(m_view->contentItem(), "recordTitle")) {
            titles << textOf(title);
        }
        // The second record has a phone but no name and is titled "Unknown"; the first name keeps
        // its lower case.
        QCOMPARE(titles, (QStringList{"aisyah", "Unknown"}));
        QVERIFY(!item("createButton")->isVisible());

        // value(0) gives null for an empty list, which click() reports instead of crashing.
        click(itemsNamed(m_view->contentItem(), "recordCard").value(0));
        QObject *details = openedDialog("recordDetailsDialog");
        QVERIFY(details);
        // Searching only the footer keeps a button of the same name elsewhere in the window from
        // being found.
        const auto button = [details](const char *name) {
            auto *footer = details->property("footer").value<QQuickItem *>();
            return itemNamed(footer, QLatin1String(name));
        };
        QVERIFY(button("editButton")->isVisible());
        QVERIFY(!button("deleteButton")->isVisible());
    }

    // "Save Changes" waits for a reason; the delete icon takes the line out and the amount
    // follows.
    void invoiceEditDialog()
    {
        // The rights to invoices come with the shift status, as an object of flags, and not with
        // the sign-in, so this test has no signInWith().
        m_app->server.enqueue({.body = {{"success", true},
                                        {"is_open", true},
                                        {"permissions", {{"view_invoices", true}, {"edit_invoices", true}, {"delete_invoices", true}}}}});
        TestAwait::result(m_app->pos->checkShiftStatus());
        // The figures agree with each other: lines of 10 and 15 less a discount of 2 make the
        // grand total of 23.
        m_app->server.setDefaultReply({.body = Json::parse(R"({"success": true, "invoices": [
            {"id": 31, "invoice_number": "INV-31", "status": "Paid", "discount_value": 2, "grand_total": 23,
             "items": [{"id": 7, "product_name": "Nasi", "quantity": 1, "total": 10},
                       {"id": 8, "product_name": "Teh", "quantity": 3, "total": 15}]}]})")});
        QVERIFY(show("records/InvoicesScreen.qml"));
        QTRY_COMPARE(itemsNamed(m_view->contentItem(), "recordCard").size(), 1);
        QVERIFY(item("createButton")->isVisible());
        click(itemsNamed(m_view->contentItem(), "recordCard").value(0));
        QObject *details = openedDialog("recordDetailsDialog");
        QVERIFY(details);
        click(itemNamed(details->property("footer").value<QQuickItem *>(), "editButton"));
        QObject *edit = openedDialog("invoiceEditDialog");
        QVERIFY(edit);
        auto *content = edit->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);
        QQuickItem *save = itemNamed(edit->property("footer").value<QQuickItem *>(), "saveButton");
        // Save starts disabled because no reason has been entered yet.
        QVERIFY(!save->isEnabled());
        QCOMPARE(textOf(itemNamed(content, "amountField")), QStringLiteral("23"));

        // Index 1 is the "Teh" line of 15. What stays is 10 less the discount of 2, hence "8.00"
        // below.
        click(itemsNamed(content, "removeLineButton").value(1));
        QTRY_COMPARE(itemsNamed(content, "lineName").size(), 1);
        QCOMPARE(textOf(itemNamed(content, "amountField")), QStringLiteral("8.00"));

        // Five characters, but only two without the spaces around them, which is not enough of a
        // reason.
        itemNamed(content, "reasonField")->setProperty("text", QStringLiteral("  ab "));
        QVERIFY(!save->isEnabled());
        itemNamed(content, "reasonField")->setProperty("text", QStringLiteral("Tea returned"));
        QTRY_VERIFY(save->isEnabled());
    }

    // The WhatsApp part follows its checkbox and the provider; the keys are never shown.
    // Without its permission a screen shows only that it is not for this user.
    void screenWithoutItsPermission_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("content"); // what is shown with the permission
        QTest::newRow("clients") << "records/ClientsScreen.qml" << "searchField";
        QTest::newRow("invoices") << "records/InvoicesScreen.qml" << "searchField";
        QTest::newRow("settings") << "settings/SettingsScreen.qml" << "settingsScroll";
    }
    void screenWithoutItsPermission()
    {
        QFETCH(QString, view);
        QFETCH(QString, content);
        // This right opens none of the three screens in the rows.
        signInWith(Json::array({"view_pos"}));
        m_app->server.enqueue({.body = {{"success", true}, {"is_open", true}, {"permissions", {{"view_invoices", false}}}}});
        TestAwait::result(m_app->pos->checkShiftStatus());
        // Forgets the sign-in and the shift check, so that the last check sees only what the
        // screen itself asked for.
        m_app->server.clearRequests();

        QVERIFY(show(view.toUtf8().constData()));

        QTRY_VERIFY(item("noAccessText")->isVisible());
        QCOMPARE(textOf(item("noAccessText")), QStringLiteral("You do not have access to this screen."));
        // The content item exists but is hidden, so the lookup must still find it.
        QVERIFY(!item(content.toUtf8().constData())->isVisible());
        // Without the permission the screen does not even ask the server for its data.
        QVERIFY(m_app->server.requests().isEmpty());
    }

    // Ticking the checkbox shows the WhatsApp part, and inside it only the fields of the provider
    // selected at the start.
    void settingsProviderParts()
    {
        signInWith({"edit_settings"});
        // Tall enough for the WhatsApp checkbox without scrolling.
        QVERIFY(show("settings/SettingsScreen.qml", {1366, 1040}));
        // The form takes input once the stored settings are on it.
        QTRY_VERIFY(item("whatsappCheck")->isEnabled());
        // The same pointer is used before and after the click, because the part is hidden and
        // shown rather than created on demand.
        QQuickItem *whatsapp = item("whatsappPart");
        QVERIFY(!whatsapp->isVisible());
        // The echo mode is a property, so it can be checked while the fields are still hidden.
        for (const char *secret : {"setting_toyyibpay_secret_key", "setting_wasms_api_key", "setting_threesixty_api_key"}) {
            QCOMPARE(item(secret)->property("echoMode").toInt(), 2); // TextInput.Password
        }
        click(item("whatsappCheck"));
        QTRY_VERIFY(whatsapp->isVisible());
        QVERIFY(item("wasmsPart")->isVisible());
        QVERIFY(!item("threesixtyPart")->isVisible());
        QStringList chips;
        // The count with the first and the last chip pins the list without repeating all of it.
        for (QQuickItem *chip : itemsNamed(m_view->contentItem(), "placeholderChip")) {
            chips << chip->property("modelData").toString();
        }
        QCOMPARE(chips.size(), 13);
        QCOMPARE(chips.first(), QStringLiteral("{company_name}"));
        QCOMPARE(chips.last(), QStringLiteral("{feedback_url}"));
    }
};

// The views need a GUI application and its event loop, which this macro creates. The moc include
// has to follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestBackofficeViews)
#include "test_backoffice_views.moc"
