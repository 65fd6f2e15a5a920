// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qml_import_path.h"
#include "app_services.h"
#include "await_task.h"
#include "core/json_text.h"
#include "loopback_printer.h"
#include "plain_text_probe.h"
#include "quick_lookup.h"
#include "screens/table/restaurant_table_screen_state.h"
#include "waits.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>

// Shows the table order screen in a window against a scripted loopback server and checks what can
// be seen, tapped and typed there. init() builds the services, the printer and the server's
// handler anew before a test or data row. The test then sets the member fields that the handler
// reads and calls showTable(), which creates the view that the lookup and input helpers work on.
// Tests that use openDialog() bypass the screen's operations: they own a dialog state, hand it to
// the screen through a signal and read the answer from that state afterwards. cleanup() takes it
// all down again, the view first.
Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

using QuickLookup::itemsNamed;
using QuickLookup::textOf;

namespace {

// The handler builds its paths from this id and the screen gets it as its tableId, so the two
// agree. kitchenButtonWaitsForTheSend() spells the save path out with a 5 and has to change along
// with it.
constexpr qint64 kTableId = 5;

// One entry of the products array in the table's details. The category id decides under which tile
// of the category bar the product turns up, and the price ends up in the tile's accessible name:
// 3.5 is looked up as "Teh Tarik RM 3.50".
Json product(qint64 id, const char *name, double price, qint64 categoryId)
{
    return {{"id", id}, {"name", name}, {"price", price}, {"product_category_id", categoryId}};
}

} // namespace

// The table order screen as a person sees it, against a loopback server: the menu beside the
// order or in a bottom sheet, the line edits, the kitchen send and the dialogs.
class TestTableOrderView : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;
    // Its port goes into the kitchen payload. The handler asks for it when the request comes in,
    // so the printer has to exist by then and has to outlive the screen that sends.
    std::unique_ptr<LoopbackPrinter> m_printer;
    std::unique_ptr<QQuickView> m_view;
    // The order the server already holds for the table. Empty, the details carry a null invoice
    // id; with lines in it they carry invoice 77. Set it before showTable(), as the screen loads
    // the details while opening.
    Json m_cart;
    // Set, the save request is recorded but its answer stays back until the test calls
    // releaseHeldReplies(), which gives the test time to look at the screen while it is busy.
    bool m_holdSave = false;
    // The table's details get no answer but a gateway error.
    bool m_detailsDown = false;
    // Given, the menu has a product of that name.
    QString m_productName;
    // The engine does not own the factory it is given, so this must live until the view and its
    // engine are gone. Members are destroyed in reverse order, which would take this one first;
    // cleanup() therefore resets the two explicitly, the view before the factory.
    std::unique_ptr<PlainTextProbe::RecordingNetworkFactory> m_network;

    // Installs the one handler for all the requests of a test. It captures this and reads the
    // fields when a request arrives, not when it is installed, so a test can set them after init()
    // or change them halfway through, as menuFromTheLocalCopySaysSo() does.
    void serve()
    {
        m_app->server.setHandler([this](const RecordedRequest &request) -> ScriptedReply {
            const QString table = QStringLiteral("/api/restaurant/tables/%1").arg(kTableId);
            // Compares the whole path, so only the details fail; a save or a kitchen request,
            // whose paths are longer, would still be answered.
            if (request.path == table && m_detailsDown) {
                return {.status = 502};
            }
            if (request.path == table) {
                Json data = Json::object();
                data["categories"] = Json::array({{{"id", 1}, {"name", "Drinks"}}, {{"id", 2}, {"name", "Noodles"}}});
                data["products"] = Json::array({product(11, "Teh Tarik", 3.5, 1), product(12, "Kopi O", 2.8, 1),
                                                product(21, "Mee Goreng Mamak", 9.9, 2),
                                                product(22, "Market Price Fish", 0, 2),
                                                product(23, "Kuey Teow Goreng Basah Istimewa dengan Telur Mata Kerbau", 12.9, 2)});
                // The extra product goes into category 1, the one open from the start, so its tile
                // shows without a tap. The UTF-8 bytes live until the end of the full expression,
                // long enough for product() to store them.
                if (!m_productName.isEmpty()) {
                    data["products"].push_back(product(13, m_productName.toUtf8().constData(), 4.2, 1));
                }
                data["cart"] = m_cart;
                // Follows the cart, so that an order with lines has an invoice and an empty table
                // has none. The save below answers with the same 77.
                data["invoice_id"] = m_cart.empty() ? Json(nullptr) : Json(77);
                data["floor_tables"] = Json::array();
                return {.body = {{"success", true}, {"data", data}}};
            }
            if (request.path == table + "/save") {
                // A held request still counts as received: requestedPath() finds it while the
                // screen is waiting for the answer.
                return {.body = {{"success", true}, {"invoice_id", 77}}, .hold = m_holdSave};
            }
            if (request.path == table + "/kitchen/payloads") {
                // Points the kitchen job at the loopback printer's current port, so a send runs
                // through to a real connection without leaving the machine.
                Json payload = {{"department", "Kitchen"}, {"ip", "127.0.0.1"}, {"port", m_printer->port()},
                                {"data_base64", "SGVsbG8="}};
                return {.body = {{"success", true}, {"print_payloads", Json::array({payload})}}};
            }
            return {};
        });
    }

    // Loads the screen, shows it at the given size and returns once its content is visible. False
    // means that the QML failed to load, the window did not become active or the content did not
    // appear, each wait having its own bound. Callers check the result, as the helpers below
    // dereference the view and its root object.
    bool showTable(QSize size, bool cashier = true, const QString &tableName = QStringLiteral("Patio 2"))
    {
        // Comes before the screen is loaded, so that it opens with the right role: the settle and
        // actions buttons are there for a cashier only.
        m_app->setShift(true, cashier);
        // A broken binding or an unknown name in the views fails the test.
        QTest::failOnWarning(QRegularExpression("^qrc:/Tallyvane/"));
        m_view = std::make_unique<QQuickView>();
        m_network = std::make_unique<PlainTextProbe::RecordingNetworkFactory>();
        // The factory, like the import path after it, has to be in place before setSource(), which
        // is what makes the engine load and run the views.
        m_view->engine()->setNetworkAccessManagerFactory(m_network.get());
        addAppQmlImportPath(*m_view->engine());
        // The root item takes the window's size, so the size a test passes is the one the layout
        // has to cope with, whether it then puts the order beside the menu or into a sheet.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        // Initial properties apply when the root object is created, so they have to be set ahead
        // of setSource(). Set later, they would miss the bindings and the load that run at
        // creation.
        m_view->setInitialProperties({{"tableId", kTableId}, {"tableName", tableName}});
        m_view->setSource(QUrl("qrc:/Tallyvane/screens/table/RestaurantTableScreen.qml"));
        // No wait is needed here: a qrc URL loads synchronously, so the status is already Ready or
        // Error. The engine's messages go to the log, since the caller sees only false.
        if (m_view->status() != QQuickView::Ready) {
            qWarning() << m_view->errors();
            return false;
        }
        m_view->resize(size);
        m_view->show();
        // Keys go to the active window only.
        m_view->requestActivate();
        if (!QTest::qWaitForWindowActive(m_view.get(), TestWaits::BoundMs)) {
            return false;
        }
        // An active window may still be waiting for the table's details. The content counts as
        // there once exactly one visible item has that name.
        return QTest::qWaitFor([this] { return isShown(item("tableContent")); }, TestWaits::BoundMs);
    }

    // Finds the state by its type among the root's descendants in the object tree. openDialog()
    // uses it to raise the screen's signals, and other tests to read what the screen has selected.
    RestaurantTableScreenState *tableState() const
    {
        return m_view->rootObject()->findChild<RestaurantTableScreenState *>();
    }

    // Takes null for not shown, so the result of item() can be passed in directly, found or not.
    static bool isShown(QQuickItem *item) { return item && item->isVisible(); }

    // The one visible item of that name under root (the window's content, popups included).
    QQuickItem *item(const QString &name, QQuickItem *root = nullptr) const
    {
        // Null covers two cases: no visible match, and more than one. A non-null result therefore
        // also proves that the item is the only one. Where several lines or tiles share a name,
        // pass a narrower root, or use itemsNamed() or itemWithName().
        QQuickItem *found = nullptr;
        for (QQuickItem *candidate : itemsNamed(root ? root : m_view->contentItem(), name)) {
            if (candidate->isVisible()) {
                if (found) {
                    return nullptr;
                }
                found = candidate;
            }
        }
        return found;
    }

    // The visible item of that name whose accessible text is text.
    QQuickItem *itemWithName(const QString &objectName, const QString &accessibleName) const
    {
        // Tiles share one object name, so the accessible name tells them apart. Unlike item(),
        // this returns the first match and does not look for a second. Null if there is none at
        // this moment; tile() is the version that waits.
        for (QQuickItem *candidate : itemsNamed(m_view->contentItem(), objectName)) {
            if (candidate->isVisible() && accessibleNameOf(candidate) == accessibleName) {
                return candidate;
            }
        }
        return nullptr;
    }

    static QString accessibleNameOf(QQuickItem *item)
    {
        // An absent item and one without an accessible interface both give an empty string, so a
        // comparison with the expected name fails without a crash.
        QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }

    // The texts of the visible items of that name in panel, top to bottom.
    QStringList textsDown(QQuickItem *panel, const QString &name) const
    {
        // Lookup order follows the item tree, which need not match the screen, because a list may
        // create its rows in another order than it shows them. The items are therefore sorted by
        // their scene position: a line added last but shown on top comes first in the result.
        QList<QQuickItem *> shown;
        for (QQuickItem *candidate : itemsNamed(panel, name)) {
            if (candidate->isVisible()) {
                shown << candidate;
            }
        }
        std::sort(shown.begin(), shown.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        QStringList texts;
        for (QQuickItem *item : shown) {
            texts << textOf(item);
        }
        return texts;
    }
    QStringList lineNames(QQuickItem *panel) const { return textsDown(panel, "lineName"); }

    // Clicks an item as a pointer would, in its middle, after waiting for it to be visible and
    // enabled. A failed check marks the test as failed but returns from this helper only, so the
    // calling test goes on to its next step.
    void click(QQuickItem *target)
    {
        QVERIFY2(target, "nothing to click");
        QTRY_VERIFY(target->isVisible() && target->isEnabled());
        // The event goes to the window, so the centre has to be in scene coordinates. An item of
        // 100 by 48 whose corner lies at (20, 300) in the scene is clicked at (70, 324). Whatever
        // lies on top at that point gets the click, as it would for a person.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Replaces the field's text: the click gives it the focus, Ctrl+A and Backspace empty it, then
    // the text goes in one key at a time, so validators and bindings see each step. Characters
    // pass through toLatin1(), so the text must stay within Latin-1.
    void typeInto(QQuickItem *field, const QString &text)
    {
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_view.get(), Qt::Key_Backspace);
        for (const QChar c : text) {
            QTest::keyClick(m_view.get(), c.toLatin1());
        }
    }

    // A category's tile, then one of its products (named by name and price).
    // The tile of that name, once shown (none after 5 s): the grids fill in after the load
    // that shows the screen and after a tap.
    QQuickItem *tile(const QString &objectName, const QString &accessibleName) const
    {
        QQuickItem *found = nullptr;
        // The result of the wait is dropped because found already holds it: the tile, or null
        // after the time limit, which click() then reports as nothing to click.
        static_cast<void>(QTest::qWaitFor([&] { return (found = itemWithName(objectName, accessibleName)) != nullptr; }, TestWaits::BoundMs));
        return found;
    }

    // The category has to come first, as the grid holds the open category's products only. The
    // product is given by its full accessible name with the price, such as "Kopi O RM 2.80".
    void order(const QString &category, const QString &product)
    {
        click(tile("categoryTile", category));
        click(tile("productTile", product));
    }
    void orderTehTarik() { order("Drinks", "Teh Tarik RM 3.50"); }

    // Looks for an exact path among all the requests recorded so far, whether answered or still
    // held. It does not wait, so callers put it inside a QTRY check.
    bool requestedPath(const QString &path) const
    {
        const QList<RecordedRequest> &requests = m_app->server.requests();
        return std::any_of(requests.begin(), requests.end(), [&](const RecordedRequest &request) { return request.path == path; });
    }

    // A dialog is a popup object and not itself an item, so it is looked up in the object tree and
    // not through itemsNamed(). Tests also take null as the sign that a dialog has been destroyed.
    QObject *dialogNamed(const QString &name) const { return m_view->rootObject()->findChild<QObject *>(name); }

    // Opens the dialog for a state as the operations do, and waits until it is fully in.
    QObject *openDialog(const QString &name, const std::function<void(RestaurantTableScreenState *)> &request)
    {
        request(tableState());
        QObject *dialog = nullptr;
        QTest::qWaitFor([&] { return (dialog = dialogNamed(name)) && dialog->property("opened").toBool(); }, TestWaits::BoundMs);
        return dialog;
    }

    // Clicks a dialog's button and checks that the answer comes only once the dialog has gone.
    void answerBy(QObject *dialog, const QString &button, AwaitedDialogState &state)
    {
        // The spy has to be there before the click, or an answer given during the click would go
        // uncounted and the next check would prove nothing.
        QSignalSpy answered(&state, &AwaitedDialogState::closed);
        if (button == QLatin1String("escape")) {
            QTest::keyClick(m_view.get(), Qt::Key_Escape);
        } else {
            click(item(button));
        }
        // Straight after the click the dialog is still on its way out, so closed must not have
        // been emitted yet. An operation resumed at this point could open its next dialog over the
        // one that is leaving.
        QCOMPARE(answered.size(), 0);
        QPointer<QObject> closing(dialog);
        QTRY_VERIFY(answered.size() == 1 || !closing || !closing->property("visible").toBool());
        // Exactly one answer is expected: a second closed signal would resume an operation that
        // has already gone on. The QPointer then turns null, which shows that the dialog was
        // destroyed and not merely hidden.
        QTRY_COMPARE(answered.size(), 1);
        QTRY_VERIFY(!closing);
    }

private Q_SLOTS:
    // The style has to be chosen before any QML that imports the controls is loaded, so it is set
    // once here, ahead of the first view.
    void initTestCase() { QQuickStyle::setStyle("Material"); }

    void init()
    {
        // One test object serves all the tests, so what an earlier test or data row has set is
        // still in the fields and has to be put back here.
        m_cart = Json::array();
        m_holdSave = false;
        m_detailsDown = false;
        m_productName.clear();
        m_app = std::make_unique<AppServices>();
        // Offline: no background sync runs into the end of a test.
        m_app->connectivity.setKinds({ConnectionKind::None});
        m_app->install();
        m_printer = std::make_unique<LoopbackPrinter>();
        serve();
    }
    void cleanup()
    {
        // Taken down from the user to the used: the view and its engine hold on to the factory and
        // show the services' data, and the services own the server that the screen talks to.
        // Another order would leave the screen's bindings with objects that are gone.
        m_view.reset();
        m_network.reset();
        m_printer.reset();
        m_app.reset();
    }

    // Names and notes from the server, the table's name from the floor: markup in them is shown
    // as it is, styles nothing and fetches nothing.
    void markupFromTheServerIsShownAsText()
    {
        // The same markup is used as product name, as line name, as note and as table name, so one
        // screen covers the places where foreign text is shown.
        const QString markup = PlainTextProbe::Markup;
        m_productName = markup;
        m_cart = Json::array({{{"invoice_item_id", 1}, {"id", 11}, {"name", markup.toStdString()}, {"price", 3.5},
                               {"quantity", 1}, {"sent", false}, {"note", markup.toStdString()}}});
        QVERIFY(showTable({1280, 800}, true, markup));
        // The local variable hides the member function of that name, even within its own
        // initialiser, hence the this->.
        QQuickItem *tile = this->tile("productTile", markup + " RM 4.20");
        QVERIFY(tile);
        QTRY_VERIFY(isShown(item("lineNote")));

        QVERIFY(PlainTextProbe::shownLiterally(tile, markup));
        for (const char *name : {"lineName", "lineNote"}) {
            QVERIFY(PlainTextProbe::shownLiterally(item(name), markup));
        }
        // Comparing with an empty list, not just checking for one, makes a failure print the items
        // at fault. The list after it holds what the QML engine asked the network for, such as an
        // image named in a tag, and has to be empty as well.
        QCOMPARE(PlainTextProbe::itemsRenderingMarkup(m_view->contentItem()), QStringList());
        QCOMPARE(m_network->requested(), QStringList());
    }

    // Puts items with different parents into one coordinate system, so that their edges can be
    // compared directly.
    static QRectF sceneRect(const QQuickItem *item) { return item->mapRectToScene(item->boundingRect()); }

    // The categories beside the open one's products, and the order beside both at one width
    // whatever the category; the tiles use the width, names whole.
    void wideWindowShowsTheMenuBesideTheOrder_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }

    void wideWindowShowsTheMenuBesideTheOrder()
    {
        QFETCH(QSize, size);
        QVERIFY(showTable(size));
        QCOMPARE(textOf(item("screenTitle")), QStringLiteral("Table Patio 2"));
        QQuickItem *bar = item("categoryBar");
        QQuickItem *grid = item("productGrid");
        QQuickItem *panel = item("sideOrderPanel");
        QVERIFY(isShown(bar) && isShown(grid) && isShown(panel));
        QCOMPARE(textOf(item("emptyOrderText")), QStringLiteral("No items"));
        // The two buttons belong to other layouts: with the order beside the menu there is no
        // sheet to open, and with the categories always in view there is nothing to go back to.
        QVERIFY(!item("viewOrderButton"));
        QVERIFY(!item("categoryBackButton"));
        // Strictly less: the three columns must stand in this order from left to right with some
        // space between them, neither overlapping nor touching.
        QVERIFY(sceneRect(bar).right() < sceneRect(grid).left());
        QVERIFY(sceneRect(grid).right() < sceneRect(panel).left());
        QCOMPARE(qRound(panel->width()), 360);

        // The first category is open from the start.
        QTRY_VERIFY(itemWithName("productTile", "Teh Tarik RM 3.50"));
        QVERIFY(itemWithName("productTile", "Kopi O RM 2.80"));
        QCOMPARE(itemsNamed(grid, "productTile").size(), 2);
        const int columns = grid->property("columns").toInt();
        // As many columns as fit at 150 or more each, rounded down: a grid 700 wide has to have 4,
        // since 700 / 150 is 4.67. The next check makes sure that a cell never falls below 150.
        QCOMPARE(columns, int(grid->width() / 150));
        QVERIFY(grid->property("cellWidth").toDouble() >= 150);

        click(tile("categoryTile", "Noodles"));
        // The noodles include the product with the longest name, which is what puts the check for
        // cut-off names below to the test at each window size.
        QTRY_COMPARE(itemsNamed(grid, "productTile").size(), 3);
        QCOMPARE(qRound(panel->width()), 360);
        for (QQuickItem *name : itemsNamed(grid, "productName")) {
            QVERIFY2(!name->property("truncated").toBool(), qPrintable(textOf(name)));
        }
    }

    // Every control tapped while taking an order is a finger wide and tall, apart from its
    // neighbours, and a line's removal comes last.
    void targetsFitAFinger_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }

    void targetsFitAFinger()
    {
        QFETCH(QSize, size);
        QVERIFY(showTable(size));
        orderTehTarik();
        QQuickItem *panel = item("sideOrderPanel");
        // The buttons collected below belong to an order line, so the line has to be there before
        // they are looked up.
        QTRY_COMPARE(lineNames(panel), QStringList{"Teh Tarik"});

        QList<QQuickItem *> targets;
        for (const char *name : {"categoryTile", "productTile"}) {
            for (QQuickItem *tile : itemsNamed(m_view->contentItem(), name)) {
                targets << tile;
            }
        }
        QList<QRectF> lineButtons;
        // Listed in the order they should have on screen from left to right. The gap check further
        // down relies on it, as it compares each button with the one listed before it.
        for (const char *name : {"decreaseButton", "increaseButton", "noteButton", "removeLineButton"}) {
            targets << item(name, panel);
            lineButtons << sceneRect(item(name, panel));
        }
        for (const char *name : {"kitchenButton", "holdButton", "settleButton"}) {
            targets << item(name, panel);
        }
        for (QQuickItem *target : targets) {
            QVERIFY(target);
            // 48 is the smallest side accepted in both directions. The message gives the name and
            // size of the control, as one loop covers all of them.
            QVERIFY2(target->width() >= 48 && target->height() >= 48,
                     qPrintable(QStringLiteral("%1 %2x%3").arg(target->objectName()).arg(target->width()).arg(target->height())));
        }
        // The gap runs from the right edge of one button to the left edge of the next: buttons at
        // 0 to 48 and 56 to 104 leave 8 and pass. Buttons that overlap or stand in another order
        // give a negative gap and fail too, so this also proves the order.
        for (qsizetype i = 1; i < lineButtons.size(); ++i) {
            QVERIFY2(lineButtons[i].left() - lineButtons[i - 1].right() >= 8, "line buttons touch");
        }
        QCOMPARE(lineButtons.last(), sceneRect(item("removeLineButton", panel)));
    }

    // A tap on a category shows its products; a tap on a product adds a line that shows its own
    // total, which follows the quantity.
    void tappingACategoryThenAProductAddsALine()
    {
        QVERIFY(showTable({1366, 768}));
        QTRY_VERIFY(itemWithName("productTile", "Teh Tarik RM 3.50"));

        click(tile("categoryTile", "Noodles"));
        QTRY_VERIFY(itemWithName("productTile", "Mee Goreng Mamak RM 9.90"));
        // Selecting a category replaces the products in the grid; those of the category before
        // must not stay among them.
        QVERIFY(!itemWithName("productTile", "Teh Tarik RM 3.50"));
        QCOMPARE(tableState()->selectedCategoryName(), QStringLiteral("Noodles"));
        // The open category stands out; each has a colour of its own.
        QQuickItem *noodles = itemWithName("categoryTile", "Noodles");
        QQuickItem *drinks = itemWithName("categoryTile", "Drinks");
        QVERIFY(noodles->property("open").toBool());
        QVERIFY(!drinks->property("open").toBool());
        QVERIFY(noodles->property("colour").value<QColor>() != drinks->property("colour").value<QColor>());

        click(tile("productTile", "Mee Goreng Mamak RM 9.90"));
        QQuickItem *panel = item("sideOrderPanel");
        QTRY_COMPARE(lineNames(panel), QStringList{"Mee Goreng Mamak"});
        QCOMPARE(textOf(item("lineDetail", panel)), QStringLiteral("RM 9.90 x 1"));
        QCOMPARE(textOf(item("lineTotal", panel)), QStringLiteral("RM 9.90"));
        QCOMPARE(textOf(item("orderTotalText", panel)), QStringLiteral("RM 9.90"));
        QVERIFY(!item("emptyOrderText", panel));

        click(item("increaseButton", panel));
        // Only the first text needs a wait. The line total and the order total are expected to
        // have changed by the time the quantity shows: 2 x 9.90 is 19.80.
        QTRY_COMPARE(textOf(item("lineDetail", panel)), QStringLiteral("RM 9.90 x 2"));
        QCOMPARE(textOf(item("lineTotal", panel)), QStringLiteral("RM 19.80"));
        QCOMPARE(textOf(item("orderTotalText", panel)), QStringLiteral("RM 19.80"));

        // Back to the first category; the order stays.
        click(tile("categoryTile", "Drinks"));
        QTRY_VERIFY(itemWithName("productTile", "Teh Tarik RM 3.50"));
        order("Drinks", "Teh Tarik RM 3.50");
        // The newest line stands on top, so the tea ordered second comes first. The totals follow
        // in the same order, and 3.50 + 19.80 gives the 23.30 checked below.
        QTRY_COMPARE(lineNames(panel), (QStringList{"Teh Tarik", "Mee Goreng Mamak"}));
        QCOMPARE(textsDown(panel, "lineTotal"), (QStringList{"RM 3.50", "RM 19.80"}));
        QCOMPARE(textOf(item("orderTotalText", panel)), QStringLiteral("RM 23.30"));

        // Both lines now have this button, so item() would return null. value(0) takes the first
        // one found and gives null for an empty list, which click() reports. Only the number of
        // lines is checked afterwards, as the first one found need not be the top line.
        click(itemsNamed(panel, "removeLineButton").value(0));
        QTRY_COMPARE(lineNames(panel).size(), 1);
    }

    // A menu from the till's own copy says so, and since when the server has not answered; the
    // next load from the server takes the banner away.
    void menuFromTheLocalCopySaysSo()
    {
        // The rows go in before the screen opens, as it reads them during its load. The saved tea
        // costs 3.20 and the server's 3.50, so the price on the tile tells which menu is being
        // shown.
        TestAwait::result(m_app->database->insertCategories({{{"id", 1}, {"name", "Drinks"}}}));
        TestAwait::result(m_app->database->insertProducts(
            {{{"id", 11}, {"name", "Teh Tarik"}, {"price", 3.2}, {"category_id", 1}}}));
        // The gateway error on the details is what makes the screen fall back on the saved menu.
        // As no details have been answered in this test yet, the banner has no time to name and
        // says "since the till started".
        m_detailsDown = true;
        QVERIFY(showTable({1366, 768}));
        QTRY_VERIFY(isShown(item("localCopyBanner")));
        QCOMPARE(textOf(item("localCopyBanner")),
                 QStringLiteral("The server is not answering: this is the menu saved on this till. "
                                "No answer from the server since the till started."));
        QTRY_VERIFY(itemWithName("productTile", "Teh Tarik RM 3.20"));

        // The handler reads the flag at the next request, so the refresh gets the server's menu.
        // Once its 3.50 shows, the banner has to be gone already, without another wait.
        m_detailsDown = false;
        click(item("refreshButton"));
        QTRY_VERIFY(itemWithName("productTile", "Teh Tarik RM 3.50"));
        QVERIFY(!item("localCopyBanner"));
    }

    void searchFieldFiltersTheCategoryAndClears()
    {
        QVERIFY(showTable({1366, 768}));
        click(tile("categoryTile", "Drinks"));
        QTRY_COMPARE(itemsNamed(item("productGrid"), "productTile").size(), 2);
        QVERIFY(!item("clearProductSearchButton"));

        // Typed in lower case while the product is called "Kopi O": the search has to ignore case.
        // Of the two drinks one stays.
        typeInto(item("productSearchField"), "kopi");
        QTRY_COMPARE(tableState()->searchQuery(), QStringLiteral("kopi"));
        QTRY_COMPARE(itemsNamed(item("productGrid"), "productTile").size(), 1);

        click(item("clearProductSearchButton"));
        QTRY_COMPARE(itemsNamed(item("productGrid"), "productTile").size(), 2);
        // The button has to empty the field as well as lift the filter, and then leave, since
        // there is nothing more to clear.
        QCOMPARE(textOf(item("productSearchField")), QString());
        QVERIFY(!item("clearProductSearchButton"));
    }

    void narrowWindowKeepsTheOrderInABottomSheet()
    {
        QVERIFY(showTable({500, 800}));
        QQuickItem *bar = item("categoryBar");
        QQuickItem *grid = item("productGrid");
        QVERIFY(isShown(bar) && isShown(grid));
        // The categories in a row above the products, the menu alone taking the width.
        QCOMPARE(bar->property("orientation").toInt(), int(Qt::Horizontal));
        QVERIFY(sceneRect(bar).bottom() < sceneRect(grid).top());
        // The width less 24 in total for the margins, so 476. At 150 or more for a column that
        // makes 3, as 476 / 150 is 3.17.
        QCOMPARE(qRound(grid->width()), 500 - 24);
        QCOMPARE(grid->property("columns").toInt(), 3);
        QVERIFY(!item("sideOrderPanel"));
        // With nothing ordered there is no order to view; the button comes with the first line.
        QVERIFY(!item("viewOrderButton"));

        orderTehTarik();
        QTRY_VERIFY(isShown(item("viewOrderButton")));
        QCOMPARE(textOf(item("viewOrderButton")), QStringLiteral("VIEW ORDER - RM 3.50"));
        QCOMPARE(textOf(item("lineCountText")), QStringLiteral("1"));

        click(item("viewOrderButton"));
        QObject *sheet = dialogNamed("orderSheet");
        QVERIFY(sheet);
        // The position runs from 0 to 1 while the sheet slides in. Waiting for 1 lets the height,
        // and the clicks on buttons inside, count on a sheet at rest.
        QTRY_COMPARE(sheet->property("position").toDouble(), 1.0);
        // The sheet takes 72 percent of the window's height: 576 of 800. Both sides are rounded,
        // as the product is a fraction in floating point.
        QCOMPARE(qRound(sheet->property("height").toDouble()), qRound(800 * 0.72));
        QQuickItem *panel = item("sheetOrderPanel");
        QCOMPARE(lineNames(panel), QStringList{"Teh Tarik"});

        // The sheet and the button follow every change.
        click(item("increaseButton", panel));
        QTRY_COMPARE(textOf(item("lineDetail", panel)), QStringLiteral("RM 3.50 x 2"));
        QCOMPARE(textOf(item("viewOrderButton")), QStringLiteral("VIEW ORDER - RM 7.00"));
    }

    void kitchenButtonWaitsForTheSend()
    {
        // Set before the screen opens, so that the save, the first step of the send, hangs and the
        // busy state lasts as long as the checks need.
        m_holdSave = true;
        QVERIFY(showTable({1366, 768}));
        orderTehTarik();
        QQuickItem *panel = item("sideOrderPanel");
        QQuickItem *kitchen = item("kitchenButton", panel);
        QCOMPARE(textOf(kitchen), QStringLiteral("To Kitchen"));
        QVERIFY(!item("busyIndicator", kitchen));

        click(kitchen);
        // The save has reached the server but has no answer yet, so from here until the release
        // the screen is in the middle of the send.
        QTRY_VERIFY(requestedPath(QStringLiteral("/api/restaurant/tables/5/save")));
        QTRY_COMPARE(textOf(kitchen), QStringLiteral("Kitchen"));
        QVERIFY(!kitchen->isEnabled());
        QVERIFY(isShown(item("busyIndicator", kitchen)));
        // While the send runs nothing may change the order, neither its own buttons nor the
        // product tiles; otherwise what is saved and what is on screen could drift apart.
        QVERIFY(!item("holdButton", panel)->isEnabled());
        QVERIFY(!item("increaseButton", panel)->isEnabled());
        QVERIFY(!itemWithName("productTile", "Kopi O RM 2.80")->isEnabled());

        // The send ends with its message.
        m_app->server.releaseHeldReplies();
        // With the held reply out, the send goes on through the payloads request to the printer,
        // and ends with a message that counts the one line ordered.
        QTRY_VERIFY(dialogNamed("messageDialog"));
        QCOMPARE(textOf(item("messageText")), QStringLiteral("Done sent. 1 item has been sent to kitchen."));
        // Still busy under the dialog, but turning there would only cost frames.
        QQuickItem *spinner = item("busyIndicator", kitchen);
        QVERIFY(spinner);
        QTRY_VERIFY(!spinner->property("running").toBool());
        click(item("okButton"));
        QTRY_VERIFY(!dialogNamed("messageDialog"));
        // The send is over only when its message has been dismissed. That is why the button gets
        // its first text back, and can be used again, after OK and not when the dialog appears.
        QTRY_COMPARE(textOf(kitchen), QStringLiteral("To Kitchen"));
        QVERIFY(kitchen->isEnabled());
        QVERIFY(!item("busyIndicator", kitchen));
    }

    void sentLinesCarryATickAndUnsentOnesTheirEdits()
    {
        // A line that the server says has been sent, with a quantity and a note of its own, so the
        // screen has one such line before anything is tapped.
        m_cart = Json::array({{{"invoice_item_id", 1}, {"id", 11}, {"name", "Teh Tarik"}, {"price", 3.5},
                               {"quantity", 2}, {"sent", true}, {"note", "less sugar"}}});
        QVERIFY(showTable({1366, 768}));
        QQuickItem *panel = item("sideOrderPanel");
        QTRY_COMPARE(lineNames(panel), QStringList{"Teh Tarik"});
        QVERIFY(isShown(item("sentMark", panel)));
        QCOMPARE(accessibleNameOf(item("sentMark", panel)), QStringLiteral("Sent"));
        QCOMPARE(textOf(item("lineNote", panel)), QStringLiteral("Note: less sugar"));
        // What the kitchen already has cannot be taken off the order here, so a sent line offers
        // no removal.
        QVERIFY(!item("removeLineButton", panel));

        order("Drinks", "Kopi O RM 2.80");
        QTRY_COMPARE(lineNames(panel), (QStringList{"Kopi O", "Teh Tarik"}));
        QCOMPARE(itemsNamed(panel, "sentMark").size(), 2);
        // item() returns something only for a single visible match. With two lines in the panel,
        // finding each of these buttons shows that the unsent line has them and the sent one does
        // not.
        QQuickItem *note = item("noteButton", panel);
        QVERIFY(note);
        for (const char *button : {"removeLineButton", "noteButton", "decreaseButton", "increaseButton"}) {
            QVERIFY2(item(button, panel), button);
        }
        // Kept from before the note is written. The check at the end needs only a different text
        // on the button, whatever the icons are.
        const QString outlined = textOf(note);

        // The note goes through its dialog; the button shows it is there.
        click(note);
        QTRY_VERIFY(dialogNamed("itemCommentDialog"));
        QTRY_VERIFY(item("noteField") && item("noteField")->hasActiveFocus());
        typeInto(item("noteField"), "no ice");
        click(item("saveButton"));
        // The new note belongs to the new line, which stands above the sent one, so it comes
        // first; the sent line's note stays as it was.
        QTRY_COMPARE(textsDown(panel, "lineNote"), (QStringList{"Note: no ice", "Note: less sugar"}));
        QVERIFY(textOf(note) != outlined);
    }

    void cashierSeesTheTableActions_data()
    {
        QTest::addColumn<bool>("cashier");
        QTest::newRow("cashier") << true;
        QTest::newRow("waiter") << false;
    }
    void cashierSeesTheTableActions()
    {
        QFETCH(bool, cashier);
        QVERIFY(showTable({1366, 768}, cashier));
        // Comparing with the role checks both rows with one line: a cashier must see the button
        // and a waiter must not.
        QCOMPARE(isShown(item("settleButton")), cashier);
        QCOMPARE(isShown(item("cashierActionsButton")), cashier);
        QVERIFY(isShown(item("moveDisplayButton")));
        QVERIFY(isShown(item("refreshButton")));
        // A waiter has no actions menu to open, so the rest holds for the cashier's row only.
        if (!cashier) {
            return;
        }
        QCOMPARE(accessibleNameOf(item("cashierActionsButton")), QStringLiteral("Actions"));
        click(item("cashierActionsButton"));
        QTRY_COMPARE(dialogNamed("cashierMenu")->property("opened").toBool(), true);
        QStringList entries;
        for (QQuickItem *entry : itemsNamed(m_view->contentItem(), "cashierAction")) {
            entries << textOf(entry);
        }
        QCOMPARE(entries, (QStringList{"Print Receipt", "Reprint Kitchen Ticket", "Settle Bill", "Split Bill", "Merge Tables",
                                       "Transfer Table"}));
    }

    void printerErrorDialogAnswers_data()
    {
        QTest::addColumn<bool>("backupOffered");
        QTest::addColumn<QString>("button");
        // An int because "no action" needs a value of its own: Escape closes the dialog without
        // choosing, and the check at the end turns an empty action into the same -1.
        QTest::addColumn<int>("action"); // KitchenPrintAction, or -1 for none
        QTest::newRow("submit anyway") << false << "submitAnywayButton" << int(KitchenPrintAction::SubmitAnyway);
        QTest::newRow("cancel") << false << "cancelButton" << int(KitchenPrintAction::Cancel);
        QTest::newRow("retry failed") << false << "retryFailedButton" << int(KitchenPrintAction::Retry);
        QTest::newRow("escape") << false << "escape" << -1;
        QTest::newRow("print on backup") << true << "printOnBackupButton" << int(KitchenPrintAction::PrintOnBackup);
        QTest::newRow("retry, backup offered") << true << "retryFailedButton" << int(KitchenPrintAction::Retry);
    }
    void printerErrorDialogAnswers()
    {
        QFETCH(bool, backupOffered);
        QFETCH(QString, button);
        QFETCH(int, action);
        QVERIFY(showTable({1366, 768}));
        const std::vector<LocalKitchenPrintResult> failed{
            {.index = 0, .department = "Kitchen", .ip = "127.0.0.1", .port = 9100, .error = "Connection refused"},
            {.index = 1, .department = "Bar", .ip = "127.0.0.1", .port = 9101, .error = "Bar: out of paper"}};
        // The state is a local of the test and the dialog works on it directly, so the chosen
        // action can be read from it after the dialog has gone.
        KitchenPrinterErrorDialogState state(failed, backupOffered ? KitchenPrinterErrorDialogState::Backup::Offered
                                                                   : KitchenPrinterErrorDialogState::Backup::NotOffered);
        QObject *dialog = openDialog("printerErrorDialog", [&](auto *screen) { Q_EMIT screen->printerErrorRequested(&state); });
        QVERIFY(dialog);
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Printer Not Available"));
        QCOMPARE(textOf(item("printerErrorText")), state.text());
        // The backup button is there only when a backup was offered; the lists of buttons and
        // labels below get it at the front in that case.
        QCOMPARE(isShown(item("printOnBackupButton")), backupOffered);
        // In this order, left to right, within the dialog.
        QStringList order{"submitAnywayButton", "cancelButton", "retryFailedButton"};
        if (backupOffered) {
            order.prepend(QStringLiteral("printOnBackupButton"));
        }
        QStringList texts;
        // The dialog lies on the overlay, which covers the window from its corner.
        const qreal dialogLeft = dialog->property("x").toReal();
        for (qsizetype i = 0; i < order.size(); ++i) {
            texts << textOf(item(order[i]));
            // Each button has to start further right than the one before it, so the list gives the
            // order on screen and not just the set of buttons.
            if (i > 0) {
                QVERIFY(item(order[i - 1])->mapToScene({}).x() < item(order[i])->mapToScene({}).x());
            }
            QVERIFY(item(order[i])->mapToScene({}).x() >= dialogLeft);
        }
        QStringList expected{"Submit Anyway", "Cancel", "Retry Failed"};
        if (backupOffered) {
            expected.prepend(QStringLiteral("Print on backup"));
        }
        QCOMPARE(texts, expected);

        answerBy(dialog, button, state);
        QCOMPARE(state.action() ? int(*state.action()) : -1, action);
    }

    void commentDialogAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("newNote"); // null for none
        // Typed with a space at either end: the saved note is trimmed to "no onion".
        QTest::newRow("save") << "saveButton" << " no onion " << QVariant("no onion");
        // Clearing gives an empty note, which is an answer, while cancel and Escape give none. The
        // typed text must play no part in any of the three.
        QTest::newRow("clear") << "clearButton" << "ignored" << QVariant("");
        QTest::newRow("cancel") << "cancelButton" << "ignored" << QVariant();
        QTest::newRow("escape") << "escape" << "" << QVariant();
    }
    void commentDialogAnswers()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QVariant, newNote);
        QVERIFY(showTable({1366, 768}));
        ItemCommentDialogState state(QStringLiteral("Nasi Lemak"), QStringLiteral("less spicy"));
        QObject *dialog = openDialog("itemCommentDialog", [&](auto *screen) { Q_EMIT screen->itemCommentRequested(&state); });
        QVERIFY(dialog);
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Item Comment: Nasi Lemak"));
        QQuickItem *field = item("noteField");
        QCOMPARE(textOf(field), QStringLiteral("less spicy"));
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("e.g. less spicy, more sugar, no onion"));
        // The Escape row types nothing and so leaves the dialog with its first text untouched.
        if (!typed.isEmpty()) {
            typeInto(field, typed);
        }

        answerBy(dialog, button, state);
        // Whether there is a note and what it says are checked apart. Once value_or() is applied,
        // an empty note and no note look the same, so the comparison below could not tell clear
        // from cancel.
        QCOMPARE(state.newNote().has_value(), !newNote.isNull());
        QCOMPARE(state.newNote().value_or(QString()), newNote.toString());
    }

    void priceDialogAddsOnlyAnAcceptedEntry()
    {
        QVERIFY(showTable({1366, 768}));
        PriceEntryDialogState state(QStringLiteral("Market Price Fish"));
        QObject *dialog = openDialog("priceEntryDialog", [&](auto *screen) { Q_EMIT screen->priceEntryRequested(&state); });
        QVERIFY(dialog);
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Enter Price"));
        QCOMPARE(textOf(item("priceProductName")), QStringLiteral("Market Price Fish"));
        // A price has to be entered and so starts empty; the quantity starts at a usable 1.
        QCOMPARE(textOf(item("priceField")), QString());
        QCOMPARE(textOf(item("quantityField")), QStringLiteral("1"));

        // Refused: the dialog stays for a price.
        click(item("addButton"));
        QVERIFY(!state.isFinished());
        QVERIFY(dialog->property("visible").toBool());

        typeInto(item("priceField"), "18.50");
        typeInto(item("quantityField"), "2");
        QPointer<QObject> closing(dialog);
        click(item("addButton"));
        // The state is finished within the click, while the dialog is still closing; its
        // destruction comes later and has to be waited for. The pointer is therefore watched from
        // before the click.
        QVERIFY(state.isFinished());
        QCOMPARE(state.entry()->price, 18.5);
        QCOMPARE(state.entry()->quantity, 2);
        QTRY_VERIFY(!closing);
    }

    // The operation may drop its dialog (its screen closing): the dialog leaves without answering.
    void dialogLeavesWithItsState()
    {
        QVERIFY(showTable({1366, 768}));
        // Held by a unique_ptr so that the test can destroy the state while its dialog is open.
        auto state = std::make_unique<MessageDialogState>(QStringLiteral("Done Sent"), QStringLiteral("Sent."));
        QObject *dialog = openDialog("messageDialog", [&](auto *screen) { Q_EMIT screen->messageRequested(state.get()); });
        QVERIFY(dialog);
        QPointer<QObject> closing(dialog);
        // Bindings in the dialog still refer to the state at this moment. One that read it after
        // its end would log a QML warning, and showTable() has made such warnings fail the test.
        state.reset();
        QTRY_VERIFY(!closing);
    }

    void dialogsFitTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("dialog");
        // Two windows and seven dialogs give 14 rows, named like "400x760 splitDialog", so that a
        // failure names the size and the dialog at once.
        for (const QSize &window : {QSize(1366, 768), QSize(400, 760)}) {
            const QByteArray size = QByteArray::number(window.width()) + "x" + QByteArray::number(window.height());
            for (const char *dialog : {"priceEntryDialog", "itemCommentDialog", "printerErrorDialog", "messageDialog",
                                       "settleDialog", "splitDialog", "unsentLinesDialog"}) {
                QTest::newRow(size + " " + dialog) << window << QString::fromLatin1(dialog);
            }
        }
    }
    void dialogsFitTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(QString, dialog);
        QVERIFY(showTable(window));
        // Long names, several failures and a long error text make the dialogs as large as they may
        // get; short samples would fit without proving anything.
        std::vector<LocalKitchenPrintResult> failed;
        for (const char *department : {"Kitchen", "Bar", "Dessert"}) {
            failed.push_back({.department = department, .ip = "127.0.0.1", .port = 9100,
                              .error = "Connection refused by the printer at the far end of the hall"});
        }
        PriceEntryDialogState price(QStringLiteral("Market Price Fish of the Day, Grilled with Sambal"));
        ItemCommentDialogState comment(QStringLiteral("Nasi Lemak"), QStringLiteral("less spicy"));
        KitchenPrinterErrorDialogState printer(failed);
        MessageDialogState message(QStringLiteral("Done Sent"), QStringLiteral("Done sent. 12 items were submitted. "
                                                                               "Some kitchen printers were not reachable."));
        SettleDialogState settle(1234.5);
        // More lines than the window holds: the list scrolls, the buttons stay.
        std::vector<WaiterCartItem> lines;
        for (int line = 1; line <= 30; ++line) {
            lines.push_back({.invoiceItemId = line, .name = QStringLiteral("Mee Goreng Mamak Special %1").arg(line), .quantity = 2});
        }
        SplitDialogState split(QStringLiteral("Patio 3"), lines);
        UnsentLinesDialogState unsent(12);
        // All the states exist in each row, but only the named dialog is requested. messageDialog
        // has no test of its own and falls to the last branch, so a new dialog name needs a branch
        // before it.
        QObject *shown = openDialog(dialog, [&](auto *screen) {
            if (dialog == QLatin1String("priceEntryDialog")) {
                Q_EMIT screen->priceEntryRequested(&price);
            } else if (dialog == QLatin1String("itemCommentDialog")) {
                Q_EMIT screen->itemCommentRequested(&comment);
            } else if (dialog == QLatin1String("printerErrorDialog")) {
                Q_EMIT screen->printerErrorRequested(&printer);
            } else if (dialog == QLatin1String("settleDialog")) {
                Q_EMIT screen->settleRequested(&settle);
            } else if (dialog == QLatin1String("splitDialog")) {
                Q_EMIT screen->splitRequested(&split);
            } else if (dialog == QLatin1String("unsentLinesDialog")) {
                Q_EMIT screen->unsentLinesRequested(&unsent);
            } else {
                Q_EMIT screen->messageRequested(&message);
            }
        });
        QVERIFY(shown);
        // The dialog's x and y are relative to the overlay, which covers the window, so they can
        // be compared with a rectangle that starts at (0, 0).
        const QRectF area(QPointF(0, 0), QSizeF(window));
        const QRectF box(shown->property("x").toReal(), shown->property("y").toReal(), shown->property("width").toReal(),
                         shown->property("height").toReal());
        QVERIFY2(area.contains(box), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
        // The buttons too, the last of them included.
        auto *footer = shown->property("footer").value<QQuickItem *>();
        QVERIFY(footer);
        // The footer's first child is the item that holds the buttons, so the loop runs over that
        // item's children. Their edges are checked one by one because a row of buttons can run out
        // of a dialog that itself fits.
        for (QQuickItem *button : footer->childItems().first()->childItems()) {
            const QRectF edge = button->mapRectToScene(button->boundingRect());
            QVERIFY2(area.contains(edge), qPrintable(textOf(button)));
        }
    }

    // Asked before a settle with items the kitchen never had, answered with the pointer.
    void unsentLinesDialogAnswersByItsButtons_data()
    {
        QTest::addColumn<QString>("button");
        // Cancel closes the dialog without a choice, written here as -1, so that it cannot be
        // mistaken for one of the two choices.
        QTest::addColumn<int>("choice"); // UnsentLinesDialogState::Choice; -1: none
        QTest::newRow("send and settle") << "sendAndSettleButton" << int(UnsentLinesDialogState::Choice::SendAndSettle);
        QTest::newRow("settle without sending")
            << "settleWithoutSendingButton" << int(UnsentLinesDialogState::Choice::SettleWithoutSending);
        QTest::newRow("cancel") << "cancelButton" << -1;
    }
    void unsentLinesDialogAnswersByItsButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, choice);
        QVERIFY(showTable({1366, 768}));
        UnsentLinesDialogState state(2);
        QObject *dialog = openDialog("unsentLinesDialog", [&](auto *screen) { Q_EMIT screen->unsentLinesRequested(&state); });
        QVERIFY(dialog);
        QCOMPARE(textOf(item("unsentLinesText")), QStringLiteral("2 items were never sent to the kitchen"));
        QCOMPARE(textOf(item("sendAndSettleButton")), QStringLiteral("Send and settle"));
        QCOMPARE(textOf(item("settleWithoutSendingButton")), QStringLiteral("Settle without sending"));
        QCOMPARE(textOf(item("cancelButton")), QStringLiteral("Cancel"));

        answerBy(dialog, button, state);

        QCOMPARE(state.choice() ? int(*state.choice()) : -1, choice);
    }

    void settleDialogRedrawsAsTheCashierTypes()
    {
        QVERIFY(showTable({1366, 768}));
        SettleDialogState state(35.5);
        QObject *dialog = openDialog("settleDialog", [&](auto *screen) { Q_EMIT screen->settleRequested(&state); });
        QVERIFY(dialog);
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Settle Bill"));
        // The tender starts at the full amount due, so an exact payment needs no typing.
        QCOMPARE(textOf(item("tenderField")), QStringLiteral("35.50"));
        QCOMPARE(textOf(item("discountField")), QStringLiteral("0"));
        QCOMPARE(textOf(item("grandTotalText")), QStringLiteral("RM 35.50"));
        QCOMPARE(accessibleNameOf(item("paymentMethodBox")), QStringLiteral("Payment Method"));

        // The second payment method, chosen from the open list by keyboard.
        click(item("paymentMethodBox"));
        // Keys sent while the list is still opening would reach the box instead.
        QTRY_VERIFY(item("paymentMethodBox")->property("popup").value<QObject *>()->property("opened").toBool());
        // The first method is current when the list opens, so one step down and Return choose the
        // second, which the state knows as "card".
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_COMPARE(state.paymentMethod(), QStringLiteral("card"));
        // The list has to be closed before the fields are clicked, or the click might go to the
        // list and not to the field.
        QTRY_VERIFY(!item("paymentMethodBox")->property("popup").value<QObject *>()->property("visible").toBool());

        typeInto(item("discountField"), "10");
        // 35.50 less the discount of 10. The tender of 20 typed next is below these 25.50, so the
        // dialog refuses and Settle cannot be pressed.
        QCOMPARE(textOf(item("grandTotalText")), QStringLiteral("RM 25.50"));
        typeInto(item("tenderField"), "20");
        QVERIFY(isShown(item("settleRefusal")));
        QCOMPARE(textOf(item("settleRefusal")), QStringLiteral("The amount tendered is below the grand total."));
        QVERIFY(!item("settleConfirmButton")->isEnabled());

        // 30.00 covers the 25.50 and leaves 4.50 in change; the refusal has to go as soon as the
        // amount is enough.
        typeInto(item("tenderField"), "30");
        QCOMPARE(textOf(item("changeText")), QStringLiteral("RM 4.50"));
        QVERIFY(!isShown(item("settleRefusal")));
        QPointer<QObject> closing(dialog);
        click(item("settleConfirmButton"));
        QVERIFY(state.isSettled());
        // The settlement carries the 30.00 handed over, not the 25.50 due.
        QCOMPARE(state.settlement()["tender_amount"].get<double>(), 30.0);
        QTRY_VERIFY(!closing);
    }

    // With the pointer alone: the round amount the customer handed over, then Settle.
    void settleDialogTakesQuickCashAndThePad()
    {
        QVERIFY(showTable({1366, 768}));
        SettleDialogState state(43.3);
        QObject *dialog = openDialog("settleDialog", [&](auto *screen) { Q_EMIT screen->settleRequested(&state); });
        QVERIFY(dialog);
        // Opened in the tender, its amount selected: the first key replaces it.
        QQuickItem *tender = item("tenderField");
        QTRY_VERIFY(tender->hasActiveFocus());
        QCOMPARE(tender->property("selectedText").toString(), QStringLiteral("43.30"));
        // Round amounts that cover the bill of 43.30, the smaller one first.
        QCOMPARE(textOf(item("quickCash1")), QStringLiteral("RM 50.00"));
        QCOMPARE(textOf(item("quickCash2")), QStringLiteral("RM 100.00"));

        // The key replaces the selected 43.30 instead of adding to it, so the field holds a mere
        // 4, which is below the total and is refused.
        click(item("padKey4"));
        QTRY_COMPARE(textOf(tender), QStringLiteral("4"));
        QVERIFY(!item("settleConfirmButton")->isEnabled());
        QCOMPARE(textOf(item("settleRefusal")), QStringLiteral("The amount tendered is below the grand total."));

        // Quick cash replaces whatever the tender holds, here the 4. The change is then 50.00 -
        // 43.30 = 6.70.
        click(item("quickCash1"));
        QTRY_COMPARE(textOf(tender), QStringLiteral("50.00"));
        QCOMPARE(textOf(item("changeText")), QStringLiteral("RM 6.70"));
        QPointer<QObject> closing(dialog);
        click(item("settleConfirmButton"));
        QVERIFY(state.isSettled());
        QCOMPARE(state.settlement()["tender_amount"].get<double>(), 50.0);
        QTRY_VERIFY(!closing);
    }

    // The market price and the quantity by the pad; the fields' own rules still hold.
    void priceEntryByThePad()
    {
        QVERIFY(showTable({1366, 768}));
        PriceEntryDialogState price(QStringLiteral("Market Price Fish"));
        QObject *dialog = openDialog("priceEntryDialog", [&](auto *screen) { Q_EMIT screen->priceEntryRequested(&price); });
        QVERIFY(dialog);
        QTRY_VERIFY(item("priceField")->hasActiveFocus());
        // The keys spell 12.509. The last one is tapped although the field is full, and must leave
        // no trace.
        for (const char *key : {"padKey1", "padKey2", "padKeyPoint", "padKey5", "padKey0", "padKey9"}) {
            click(item(key));
        }
        // Two decimals at most: the third is refused as a typed one would be.
        QTRY_COMPARE(textOf(item("priceField")), QStringLiteral("12.50"));
        click(item("quantityField"));
        QTRY_VERIFY(item("quantityField")->hasActiveFocus());
        // Whole numbers only: no decimal point on the pad.
        QVERIFY(!isShown(item("padKeyPoint")));
        // The quantity was 1, and the result is 3 and not 13: entering the field by a tap has to
        // let the first key replace its value.
        click(item("padKey3"));
        QTRY_COMPARE(textOf(item("quantityField")), QStringLiteral("3"));
        // The spy is set up before the tap, so that it cannot miss the signal whenever it comes.
        QSignalSpy answered(&price, &AwaitedDialogState::closed);
        click(item("addButton"));
        QTRY_VERIFY(!answered.isEmpty());
        QVERIFY(price.entry());
        QCOMPARE(price.entry()->price, 12.5);
        QCOMPARE(price.entry()->quantity, 3);
    }

    void splitDialogStepsWithinEachLine()
    {
        QVERIFY(showTable({1366, 768}));
        // Two lines of different quantity, 2 and 1, so that a limit taken from the wrong line
        // would show.
        SplitDialogState state(QStringLiteral("Patio 3"), {{.invoiceItemId = 55, .name = "Teh Tarik", .quantity = 2},
                                                           {.invoiceItemId = 56, .name = "Kopi O", .quantity = 1}});
        QObject *dialog = openDialog("splitDialog", [&](auto *screen) { Q_EMIT screen->splitRequested(&state); });
        QVERIFY(dialog);
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Split To Patio 3"));
        // The table has no order here, so the only buttons of this name are the dialog's, one for
        // each line.
        const QList<QQuickItem *> more = itemsNamed(m_view->contentItem(), "increaseButton");
        QCOMPARE(more.size(), 2);
        QCOMPARE(accessibleNameOf(more[0]), QStringLiteral("One more"));
        // Three taps on a line of two: the third must change nothing, so the count stays at 2, and
        // the other line stays at 0.
        for (int press = 0; press < 3; ++press) {
            click(more[0]);
        }
        QCOMPARE(textsDown(m_view->contentItem(), "splitCount"), (QStringList{"2", "0"}));
        // Nothing to take away from a line at 0.
        QVERIFY(!itemsNamed(m_view->contentItem(), "decreaseButton")[1]->isEnabled());
        answerBy(dialog, "splitButton", state);
        QVERIFY(state.isSplit());
        QCOMPARE(JsonText::dump(state.items()), QStringLiteral(R"([{"id":55,"quantity":2}])"));
    }

    // On a grid of the tables, none picked: Confirm waits for a tap on one.
    void targetTableDialogConfirmsTheTappedTable_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }
    void targetTableDialogConfirmsTheTappedTable()
    {
        QFETCH(QSize, window);
        QVERIFY(showTable(window));
        std::vector<RestaurantTableLite> tables;
        for (int table = 1; table <= 23; ++table) {
            // Every third table is occupied, as table % 3 is 0 there: T3 and T6 are, T7 is not.
            // The tile at index 2 is T3 and has to show both its name and its status.
            tables.push_back({.id = table, .name = QStringLiteral("T%1").arg(table),
                              .status = table % 3 ? QStringLiteral("available") : QStringLiteral("occupied")});
        }
        TargetTableDialogState state(QStringLiteral("Transfer To Table"), tables);
        QObject *dialog = openDialog("targetTableDialog", [&](auto *screen) { Q_EMIT screen->targetTableRequested(&state); });
        QVERIFY(dialog);
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Transfer To Table"));
        const QList<QQuickItem *> shown = itemsNamed(m_view->contentItem(), "targetTable");
        QCOMPARE(shown.size(), 23);
        QCOMPARE(textOf(shown[2]), QStringLiteral("T3\noccupied"));
        QVERIFY(!item("confirmButton")->isEnabled());
        // Calls the state directly, past the disabled button: with no table picked the state
        // itself has to refuse and stay unfinished.
        state.confirm();
        QVERIFY(!state.isFinished());

        click(shown[6]);

        // Indices count from 0 and the ids from 1, so the tile at index 6 is T7, and the chosen
        // table's id has to be 7.
        QTRY_COMPARE(state.selectedIndex(), 6);
        QVERIFY(item("confirmButton")->isEnabled());
        // The tapped tile and the buttons inside the window.
        const QRectF area(QPointF(0, 0), QSizeF(window));
        QVERIFY(area.contains(item("confirmButton")->mapRectToScene(item("confirmButton")->boundingRect())));
        QVERIFY(area.contains(shown[6]->mapRectToScene(shown[6]->boundingRect())));
        answerBy(dialog, "confirmButton", state);
        QVERIFY(state.chosen());
        QCOMPARE(state.chosen()->id, 7);
    }
};

// Supplies main() with the GUI application that the window needs and runs the private slots as
// tests. The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestTableOrderView)
#include "test_table_order_view.moc"
