// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qml_import_path.h"
#include "app_services.h"
#include "plain_text_probe.h"
#include "quick_lookup.h"
#include "screens/table/card_reader_key_listener.h"
#include "screens/table/restaurant_table_screen_state.h"
#include "waits.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>

// Drives the restaurant table screen in a real window with synthetic mouse and key events, then
// checks both what is shown and which requests reached a scripted server. For each test, init()
// builds the services and installs the server handler, showTable() loads the screen, and cleanup()
// tears everything down again. The tests steer the server's search reply through m_searchResult
// and m_holdSearch, which the handler reads when a request arrives. Since replies and QML updates
// arrive through the event loop, results are mostly polled for with the QTRY macros.
Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

using QuickLookup::visibleItemNamed;
using QuickLookup::textOf;

namespace {

// Used both in the path the handler matches and in the screen's initial tableId, so the screen
// asks for the one table that has a reply.
constexpr qint64 kTableId = 5;
// Prefix of the card endpoints. cardRequests() filters on it and cuts it off, so the trailing
// slash keeps the remaining paths free of a leading one.
const QString kCardsPath = QStringLiteral("/api/restaurant/proximity/");

// The id is the UID read as a hexadecimal number, so "04A1B2C3" gives 77705923 and distinct UIDs
// get distinct ids. Text that is not hexadecimal would give id 0.
Json card(const char *number, const char *uid)
{
    return {{"id", QByteArray(uid).toLongLong(nullptr, 16)}, {"custom_number", number}, {"uid", uid}};
}

} // namespace

// The card bar and the card search dialog of the table order screen as a person sees them,
// with the window's keys feeding the keyboard-emulating card reader, against a loopback server.
class TestTableCardView : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;
    std::unique_ptr<QQuickView> m_view;
    // The QML engine does not take ownership of its network factory, so the fixture holds it and
    // must keep it alive longer than the view.
    std::unique_ptr<PlainTextProbe::RecordingNetworkFactory> m_network;
    bool m_holdSearch = false;
    Json m_searchResult = Json::array();

    void serve()
    {
        // Paths are compared whole, without the query, so a search gets the same reply whatever
        // was typed. Lookups under custom-number/ match no branch and fall through to the default
        // reply.
        m_app->server.setHandler([this](const RecordedRequest &request) -> ScriptedReply {
            if (request.path == QStringLiteral("/api/restaurant/tables/%1").arg(kTableId)) {
                Json data = Json::object();
                data["categories"] = Json::array({{{"id", 1}, {"name", "Drinks"}}});
                data["products"] = Json::array();
                data["cart"] = Json::array();
                data["invoice_id"] = nullptr;
                data["floor_tables"] = Json::array();
                return {.body = {{"success", true}, {"data", data}}};
            }
            if (request.path == kCardsPath + "uid/04A1B2C3") {
                return {.body = {{"success", true}, {"data", card("VIP-0001", "04A1B2C3")}}};
            }
            if (request.path == kCardsPath + "search") {
                return {.body = {{"success", true}, {"data", m_searchResult}}, .hold = m_holdSearch};
            }
            return {};
        });
    }

    // Returns a bool because a failed QVERIFY in here would only leave this helper; callers wrap
    // the call in QVERIFY to stop the test itself.
    bool showTable()
    {
        m_app->setShift(true, false);
        // A broken binding or an unknown name in the views fails the test.
        QTest::failOnWarning(QRegularExpression("^qrc:/Tallyvane/"));
        m_view = std::make_unique<QQuickView>();
        m_network = std::make_unique<PlainTextProbe::RecordingNetworkFactory>();
        // The factory, the import path and the initial properties all have to be in place before
        // setSource(), which is what loads the screen and creates its objects.
        m_view->engine()->setNetworkAccessManagerFactory(m_network.get());
        addAppQmlImportPath(*m_view->engine());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setInitialProperties({{"tableId", kTableId}, {"tableName", "Patio 2"}});
        m_view->setSource(QUrl("qrc:/Tallyvane/screens/table/RestaurantTableScreen.qml"));
        if (m_view->status() != QQuickView::Ready) {
            qWarning() << m_view->errors();
            return false;
        }
        m_view->resize(1366, 768);
        m_view->show();
        // Keys go to the active window only.
        m_view->requestActivate();
        if (!QTest::qWaitForWindowActive(m_view.get(), TestWaits::BoundMs)) {
            return false;
        }
        // An active window does not yet mean a filled screen, so wait until the content item can
        // be found as well.
        return QTest::qWaitFor([this] { return item("tableContent") != nullptr; }, TestWaits::BoundMs);
    }

    // Call only after showTable() has succeeded: the root object and the state found beneath it
    // are dereferenced unchecked.
    TableCardLink *cards() const { return m_view->rootObject()->findChild<RestaurantTableScreenState *>()->cards(); }

    QQuickItem *item(const QString &name) const { return visibleItemNamed(*m_view, name); }

    // Clicks the middle of the item in scene coordinates: a 100 by 40 item at (200, 300),
    // unscaled, is clicked at (250, 320). A failed check returns from this helper only; the test
    // is marked as failed, but its caller runs on.
    void click(QQuickItem *target)
    {
        QVERIFY2(target, "nothing to click");
        QTRY_VERIFY(target->isVisible() && target->isEnabled());
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Types as a keyboard-emulating reader does: the characters, then Return.
    void typeAndReturn(const QString &text)
    {
        for (const QChar c : text) {
            QTest::keyClick(m_view.get(), c.toLatin1());
        }
        QTest::keyClick(m_view.get(), Qt::Key_Return);
    }

    // Card requests in the order the server lists them, without the common prefix and with any
    // query put back, such as "search?query=MBR1001". The table's own request is left out, so
    // tests can compare the whole list.
    QStringList cardRequests() const
    {
        QStringList paths;
        for (const RecordedRequest &request : m_app->server.requests()) {
            if (request.path.startsWith(kCardsPath)) {
                paths << request.path.mid(kCardsPath.size())
                             + (request.hasQuery ? QLatin1Char('?') + request.rawQuery : QString());
            }
        }
        return paths;
    }

    // A missing item or one without an accessible interface gives an empty string, so a comparison
    // with the expected name fails instead of crashing.
    static QString accessibleNameOf(QQuickItem *item)
    {
        QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }

    // The dialog is looked up as a QObject because a popup is not itself an item in the visual
    // tree. Its opened property turns true only once the opening transition is over, so later
    // clicks do not hit a moving target. Returns null if no dialog was found in time.
    QObject *openSearchDialog()
    {
        click(item("searchCardsButton"));
        QObject *dialog = nullptr;
        QTest::qWaitFor(
            [&] { return (dialog = m_view->rootObject()->findChild<QObject *>("cardSearchDialog")) && dialog->property("opened").toBool(); },
            TestWaits::BoundMs);
        return dialog;
    }

private Q_SLOTS:
    // The style has to be chosen before any QML that uses Qt Quick Controls is loaded, hence once,
    // ahead of all tests.
    void initTestCase() { QQuickStyle::setStyle("Material"); }

    void init()
    {
        // One fixture object runs all the tests, so what an earlier test scripted has to be reset
        // here.
        m_holdSearch = false;
        m_searchResult = Json::array();
        m_app = std::make_unique<AppServices>();
        // Offline: no background sync runs into the end of a test.
        m_app->connectivity.setKinds({ConnectionKind::None});
        m_app->install();
        serve();
    }
    void cleanup()
    {
        // Order matters: the view goes first because its engine uses the network factory and its
        // screen uses the services.
        m_view.reset();
        m_network.reset();
        m_app.reset();
    }

    void cardBarButtonsAreNamedByTheirTips()
    {
        QVERIFY(showTable());
        QCOMPARE(accessibleNameOf(item("searchCardsButton")), QStringLiteral("Search cards by name or UID"));
        QCOMPARE(accessibleNameOf(item("scanCardButton")), QStringLiteral("Scan NFC card"));
        QCOMPARE(accessibleNameOf(item("linkCardButton")), QStringLiteral("Validate & Link card"));
    }

    // The reader types into the focused card field, which keeps the characters too; the window
    // still hands them to the reader's buffer, and the card's number replaces the UID.
    void readerTypingIntoTheCardFieldLinksTheCard()
    {
        QVERIFY(showTable());
        QQuickItem *field = item("cardField");
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());

        typeAndReturn("04A1B2C3");

        // The number was never typed; it can only come from the reply to the UID lookup.
        QTRY_COMPARE(textOf(field), QStringLiteral("VIP-0001"));
        QVERIFY(cardRequests().contains("uid/04A1B2C3"));
        QCOMPARE(cards()->wedgeBuffer(), QString());
    }

    void validateButtonChecksTheTypedNumber()
    {
        QVERIFY(showTable());
        QQuickItem *field = item("cardField");
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        for (const QChar c : QStringLiteral("vip")) {
            QTest::keyClick(m_view.get(), c.toLatin1());
        }

        click(item("linkCardButton"));

        // Comparing the whole list also shows that the typed characters caused no UID lookup.
        QTRY_COMPARE(cardRequests(), QStringList{"custom-number/vip"});
        QCOMPARE(textOf(field), QStringLiteral("vip"));
    }

    // Keys typed into the search dialog are a person's: they search, and the reader's buffer
    // never sees them. A card tapped in the list goes to the card field and is validated.
    void searchDialogKeepsItsKeysAndFillsTheField()
    {
        m_searchResult = Json::array({card("MBR-1001", "04C3D4E5"), card("MBR-1002", "04D4E5F6")});
        QVERIFY(showTable());
        QObject *dialog = openSearchDialog();
        QVERIFY(dialog);
        QQuickItem *query = item("cardQueryField");
        QTRY_VERIFY(query && query->hasActiveFocus());
        QCOMPARE(accessibleNameOf(query), QStringLiteral("Search by Name or UID..."));

        for (const QChar c : QStringLiteral("MBR1001")) {
            QTest::keyClick(m_view.get(), c.toLatin1());
        }
        // Checked before Return, since a finished reader entry also leaves the buffer empty and
        // the check would then prove nothing.
        QCOMPARE(cards()->wedgeBuffer(), QString());
        QTest::keyClick(m_view.get(), Qt::Key_Return);

        QTRY_COMPARE(cardRequests(), QStringList{"search?query=MBR1001"});
        QList<QQuickItem *> results;
        QTRY_COMPARE((results = QuickLookup::itemsNamed(m_view->contentItem(), "cardResult")).size(), 2);
        // The order of items in the tree need not be the order on screen. Sorting by scene
        // position makes index 1 the lower row, MBR-1002.
        std::sort(results.begin(), results.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        QCOMPARE(accessibleNameOf(results.at(1)), QStringLiteral("MBR-1002 UID: 04D4E5F6"));
        QVERIFY(!item("noCardsText"));

        click(results.at(1));

        QPointer<QObject> closing(dialog);
        QTRY_VERIFY(!closing);
        QTRY_COMPARE(textOf(item("cardField")), QStringLiteral("MBR-1002"));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QTRY_COMPARE(cardRequests(), (QStringList{"search?query=MBR1001", "custom-number/MBR-1002"}));
    }

    // Card numbers from the card directory, in the search's results, as they are.
    void cardNumbersAreShownAsText()
    {
        const QString markup = PlainTextProbe::Markup;
        m_searchResult = Json::array({card(markup.toUtf8().constData(), "04C3D4E5")});
        QVERIFY(showTable());
        QVERIFY(openSearchDialog());
        QTRY_VERIFY(item("cardQueryField") && item("cardQueryField")->hasActiveFocus());
        QTest::keyClick(m_view.get(), 'M');
        QTest::keyClick(m_view.get(), Qt::Key_Return);

        QTRY_VERIFY(item("cardResult"));
        QVERIFY(PlainTextProbe::shownLiterally(item("cardResult"), markup));
        QCOMPARE(PlainTextProbe::itemsRenderingMarkup(m_view->contentItem()), QStringList());
        // The search itself did reach the server, so the services' calls do not pass through this
        // factory; an entry here would be a load started by the QML engine, such as an image named
        // in the markup.
        QCOMPARE(m_network->requested(), QStringList());
    }

    void searchShowsItsSpinnerThenNoCards()
    {
        // With the reply held back, the searching state lasts until the test ends it, so it can be
        // inspected without a race.
        m_holdSearch = true;
        QVERIFY(showTable());
        QVERIFY(openSearchDialog());
        QTRY_VERIFY(item("cardQueryField") && item("cardQueryField")->hasActiveFocus());
        for (const QChar c : QStringLiteral("nobody")) {
            QTest::keyClick(m_view.get(), c.toLatin1());
        }
        QCOMPARE(accessibleNameOf(item("cardSearchButton")), QStringLiteral("Search"));

        click(item("cardSearchButton"));

        QTRY_VERIFY(item("cardSearchProgress"));
        QVERIFY(!item("cardSearchButton"));
        QVERIFY(!item("noCardsText"));
        // Wait for the request to arrive before releasing, so that there is a held reply to
        // release.
        QTRY_COMPARE(cardRequests(), QStringList{"search?query=nobody"});
        m_app->server.releaseHeldReplies();
        QTRY_VERIFY(item("noCardsText"));
        QCOMPARE(textOf(item("noCardsText")), QStringLiteral("No cards found."));
        QVERIFY(item("cardSearchButton"));
        QVERIFY(!item("cardSearchProgress"));

        // "Close" leaves the field as it was.
        click(item("closeButton"));
        QTRY_VERIFY(!m_view->rootObject()->findChild<QObject *>("cardSearchDialog"));
        QCOMPARE(textOf(item("cardField")), QString());
    }

    // The window's keys feed the reader only while the screen is shown, and the listener goes
    // with the screen.
    void windowKeysFollowTheScreen()
    {
        QVERIFY(showTable());
        TableCardLink *link = cards();
        QTest::keyClick(m_view.get(), 'A');
        QCOMPARE(link->wedgeBuffer(), QStringLiteral("A"));

        // Only the root item is hidden; the window stays active and still receives the B, which
        // must not reach the buffer.
        m_view->rootObject()->setVisible(false);
        QTest::keyClick(m_view.get(), 'B');
        QCOMPARE(link->wedgeBuffer(), QStringLiteral("A"));
        m_view->rootObject()->setVisible(true);
        QTest::keyClick(m_view.get(), 'C');
        // "AC" shows that hiding the screen neither cleared the buffer nor stopped the listener
        // for good.
        QCOMPARE(link->wedgeBuffer(), QStringLiteral("AC"));

        QPointer<CardReaderKeyListener> listener(m_view->rootObject()->findChild<CardReaderKeyListener *>());
        QVERIFY(listener);
        // An empty source makes the view drop its root object, and the listener, found beneath
        // that root, has to go with it.
        m_view->setSource(QUrl());
        QTRY_VERIFY(!listener);
    }
};

QTEST_MAIN(TestTableCardView)
#include "test_table_card_view.moc"
