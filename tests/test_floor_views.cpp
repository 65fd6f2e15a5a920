// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qml_import_path.h"
#include "app_services.h"
#include "await_task.h"
#include "navigation/notices.h"
#include "plain_text_probe.h"
#include "quick_lookup.h"
#include "waits.h"

#include <QQmlEngine>
#include <QFile>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>

// The QML module is linked in statically. Without this import the linker may leave its plugin out,
// and the engine would not find the Tallyvane types.
Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

using QuickLookup::itemNamed;
using QuickLookup::itemsNamed;
using QuickLookup::textOf;

namespace {

// Accepts null, because an item may not exist yet or may be gone already. isVisible() also takes
// hidden parents into account.
bool isShown(QQuickItem *item)
{
    return item && item->isVisible();
}

// One row of the tables reply. The Json parameters may be null, as they are for a table without a
// card or a bill.
Json table(qint64 id, const char *name, Json status, Json cardNumber, Json cardUid, Json grandTotal)
{
    Json row = Json::object();
    row["id"] = id;
    row["name"] = name;
    row["capacity"] = 4;
    row["status"] = std::move(status);
    row["card_number"] = std::move(cardNumber);
    row["card_uid"] = std::move(cardUid);
    row["grand_total"] = std::move(grandTotal);
    return row;
}

} // namespace

// Runs the real QML views against a scripted server. A test sets the fields that describe the day,
// calls showFloor(), then works with mouse and keys and checks items by object name. The server
// reads the fields at each request, so a change made while a view is open takes effect at the next
// one.
class TestFloorViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;
    std::unique_ptr<QQuickView> m_view;
    // What the scripted server says about the day.
    bool m_open = true;
    // Decides what a closed day looks like: with this right the overlay that opens the shift,
    // without it a view that waits.
    bool m_canSettle = true;
    // The floor's request gets no answer but a gateway error.
    bool m_tablesDown = false;
    // Given, the floor has this table too.
    Json m_extraTable;
    // Given, the server refuses to open the day with this message.
    QString m_openRefusal;
    // The engine uses this factory without owning it, so it must outlive the view; cleanup()
    // resets them in that order.
    std::unique_ptr<PlainTextProbe::RecordingNetworkFactory> m_network;

    // The server: shift state as the test sets it, a small floor, and every open or close accepted.
    void serve()
    {
        m_app->server.setHandler([this](const RecordedRequest &request) -> ScriptedReply {
            Json body = Json::object();
            body["success"] = true;
            if (request.path == QLatin1String("/api/pos/shift-status")) {
                body["is_open"] = m_open;
                body["can_manage_session"] = true;
                body["session"] = {{"id", 42}};
                // The expected cash is the opening cash plus the cash sales, 100 + 30.5 = 130.5.
                // The total sales play no part in it.
                body["summary"] = {{"opened_by", "Aisyah"}, {"opened_at", "2026-12-15T08:05:00"},
                                   {"opening_cash", 100}, {"cash_sales", 30.5}, {"total_sales", 80.5},
                                   {"expected_cash", 130.5}};
                body["permissions"] = {{"settle_restaurant_pos", m_canSettle}, {"view_invoices", true}};
            } else if (request.path == QLatin1String("/api/restaurant/tables")) {
                if (m_tablesDown) {
                    // Returns early, so the reply carries no success member and no tables.
                    return {.status = 502};
                }
                // Mixed letter case in names and cards lets the filter tests show that case is
                // ignored. Table 1 alone has an amount above zero, which makes it the one open
                // bill at day's close.
                body["data"] = Json::array({table(1, "Table 1", "occupied", "C-1001", "04AABB", 12.5),
                                            table(2, "Patio 2", "available", nullptr, nullptr, nullptr),
                                            table(3, "table 10", "reserved", "c-2002", "04ccdd", nullptr),
                                            table(4, "VIP", "dirty", nullptr, "FF00", 0)});
                if (!m_extraTable.is_null()) {
                    body["data"].push_back(m_extraTable);
                }
            } else if (request.path == QLatin1String("/api/pos/open-shift") && !m_openRefusal.isEmpty()) {
                // Stands ahead of the branch that accepts the request, and leaves m_open false so
                // that the day stays closed.
                return {.body = {{"success", false}, {"message", m_openRefusal.toStdString()}}};
            } else if (request.path == QLatin1String("/api/pos/open-shift")) {
                // Later status requests report the new state, as a real server would.
                m_open = true;
            } else if (request.path == QLatin1String("/api/pos/close-shift")) {
                m_open = false;
            }
            // A path without a branch of its own gets a bare success.
            return {.body = body};
        });
    }

    // The floor alone, or the view that holds it (the shell, at the floor's route).
    bool showFloor(QSize size = {1280, 800}, const QString &view = QStringLiteral("qrc:/Tallyvane/screens/floor/RestaurantScreen.qml"))
    {
        // The shift state is in place before the view loads, so the first frame already shows the
        // right part of the screen.
        m_app->setShift(m_open, m_canSettle);
        // A broken binding or an unknown name in the views fails the test.
        QTest::failOnWarning(QRegularExpression("^qrc:/Tallyvane/"));
        m_view = std::make_unique<QQuickView>();
        m_network = std::make_unique<PlainTextProbe::RecordingNetworkFactory>();
        // Installed before setSource(), so that requests made while loading are recorded too.
        m_view->engine()->setNetworkAccessManagerFactory(m_network.get());
        addAppQmlImportPath(*m_view->engine());
        // The root item takes the window's size, which is how a test chooses the width the columns
        // depend on.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setSource(QUrl(view));
        if (m_view->status() != QQuickView::Ready) {
            // Prints the QML errors; the caller's QVERIFY would only say that loading failed.
            qWarning() << m_view->errors();
            return false;
        }
        m_view->resize(size);
        m_view->show();
        // Mouse and key events need a window that is really on the screen.
        return QTest::qWaitForWindowExposed(m_view.get(), TestWaits::BoundMs);
    }

    // Popups live in the window's overlay, beside the screen.
    QQuickItem *item(const QString &name) const { return itemNamed(m_view->contentItem(), name); }

    void click(QQuickItem *target)
    {
        // On failure this returns from click() only. The test is marked as failed, but its next
        // line still runs.
        QVERIFY2(target, "nothing to click");
        // Scene coordinates are also the window's, so the centre can go straight to mouseClick().
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // One key-down and key-up per character, as a keyboard (or a card reader posing as one) types.
    void typeText(const QString &text)
    {
        // Keys go to whatever has the focus, and only Latin-1 characters can be sent this way.
        for (const QChar c : text) {
            QTest::keyClick(m_view.get(), c.toLatin1());
        }
    }

    void typeInto(QQuickItem *field, const QString &text)
    {
        click(field);
        // Without the wait the first keys could go to the item that had the focus before.
        QTRY_VERIFY(field->hasActiveFocus());
        // Select all and delete, so the text replaces a default such as "0.00" instead of being
        // added to it.
        QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_view.get(), Qt::Key_Backspace);
        typeText(text);
    }

    QStringList tileNames() const
    {
        QStringList names;
        for (QQuickItem *name : itemsNamed(m_view->contentItem(), "tableName")) {
            if (name->isVisible()) {
                names << name->property("text").toString();
            }
        }
        // Sorted to be free of the grid's order. Capitals come first: "Patio 2", "Table 1", "VIP",
        // "table 10".
        names.sort();
        return names;
    }

    // The last request to path; the first-frame status request may arrive at any point.
    Json lastBodyTo(const QString &path) const
    {
        const QList<RecordedRequest> &requests = m_app->server.requests();
        for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
            if (request->path == path) {
                return request->json();
            }
        }
        // No such request gives an empty object, so a caller's value() falls back to its default
        // and the comparison fails cleanly.
        return Json::object();
    }

    // How many requests to path came after the last one to since.
    int requestsSince(const QString &since, const QString &path) const
    {
        int count = 0;
        for (const RecordedRequest &request : m_app->server.requests()) {
            if (request.path == since) {
                // Starting over at each match leaves the count since the last one. If since was
                // never requested, all requests to path count.
                count = 0;
            } else if (request.path == path) {
                ++count;
            }
        }
        return count;
    }

    Notices *notices() const
    {
        // The singleton belongs to the view's engine, so this works only after showFloor() and the
        // pointer ends with the view.
        return m_view->engine()->singletonInstance<Notices *>(qmlTypeId("Tallyvane", 1, 0, "Notices"));
    }

private Q_SLOTS:
    // The style has to be chosen before any QML that uses the controls is loaded.
    void initTestCase() { QQuickStyle::setStyle("Material"); }

    void init()
    {
        m_open = true;
        m_canSettle = true;
        m_tablesDown = false;
        // Assigning nullptr makes the value null, which the handler takes as no extra table.
        m_extraTable = nullptr;
        m_openRefusal.clear();
        m_app = std::make_unique<AppServices>();
        m_app->install();
        serve();
    }
    void cleanup()
    {
        // The view goes first: its engine still uses the network factory and the services below.
        m_view.reset();
        m_network.reset();
        m_app.reset();
    }

    // A table's name and card number from the server, on its tile, as they are.
    void tableNamesAndCardsAreShownAsText()
    {
        const QString markup = PlainTextProbe::Markup;
        m_extraTable = table(5, markup.toUtf8().constData(), "occupied", markup.toStdString(), "04EEFF", 3);
        QVERIFY(showFloor());
        // The four usual tables and the extra one.
        QTRY_COMPARE(itemsNamed(m_view->contentItem(), "tableTile").size(), 5);

        int shown = 0;
        for (const char *name : {"tableName", "cardNumber"}) {
            for (QQuickItem *text : itemsNamed(m_view->contentItem(), name)) {
                shown += PlainTextProbe::shownLiterally(text, markup) ? 1 : 0;
            }
        }
        // The markup is both the name and the card number of one table, so exactly two items show
        // it.
        QCOMPARE(shown, 2);
        QCOMPARE(PlainTextProbe::itemsRenderingMarkup(m_view->contentItem()), QStringList());
        // An empty list shows that displaying the text made the engine fetch nothing.
        QCOMPARE(m_network->requested(), QStringList());
    }

    // The server's own words, in the window's snackbar, as they are.
    void serverMessagesAreShownAsText()
    {
        m_open = false;
        m_openRefusal = PlainTextProbe::Markup;
        // The route is set before the shell loads, so the shell starts on the floor.
        m_app->navigator.resetTo(QStringLiteral("/restaurant"));
        QVERIFY(showFloor({1280, 800}, QStringLiteral("qrc:/Tallyvane/app/TallyvanePosApp.qml")));
        QTRY_VERIFY(isShown(item("startShiftButton")));
        click(item("startShiftButton"));

        QTRY_VERIFY(isShown(item("snackbar")));
        QTRY_VERIFY(PlainTextProbe::shownLiterally(item("snackbar"), PlainTextProbe::Markup));
        QCOMPARE(PlainTextProbe::itemsRenderingMarkup(m_view->contentItem()), QStringList());
        QCOMPARE(m_network->requested(), QStringList());
    }

    void overlayOpensTheShift()
    {
        m_open = false;
        QVERIFY(showFloor());
        QTRY_VERIFY(isShown(item("openShiftOverlay")));
        QVERIFY(!isShown(item("floorView")));
        // The field comes filled in, which is why typeInto() clears it first.
        QCOMPARE(item("openingCashField")->property("text").toString(), QStringLiteral("0.00"));

        typeInto(item("openingCashField"), "250.50");
        click(item("startShiftButton"));

        QTRY_VERIFY(isShown(item("floorView")));
        // Gone from the item tree altogether, not just hidden.
        QVERIFY(!item("openShiftOverlay"));
        // The typed "250.50" is sent as a number.
        QCOMPARE(lastBodyTo("/api/pos/open-shift").value("opening_cash", 0.0), 250.5);
        // The floor reloads its tables once the day is open, though the overlay is gone.
        QTRY_COMPARE(requestsSince("/api/pos/open-shift", "/api/restaurant/tables"), 1);
        // Tiles are counted only after loading has ended.
        QTRY_VERIFY(!isShown(item("tablesProgress")));
        QCOMPARE(tileNames().size(), 4);
    }

    void closeDayDialogShowsTheVarianceAndClosesTheShift()
    {
        // In the shell, which owns the close-day dialog that the drawer asks for.
        m_app->navigator.resetTo(QStringLiteral("/restaurant"));
        QVERIFY(showFloor({1280, 800}, QStringLiteral("qrc:/Tallyvane/app/TallyvanePosApp.qml")));
        QTRY_VERIFY(isShown(item("floorView")));
        // Needs the view's engine, so the spy comes after showFloor().
        QSignalSpy shown(notices(), &Notices::shown);

        // From the drawer, as a cashier does.
        click(item("menuButton"));
        // The drawer is a popup object and not an item, so it is looked up among the root's
        // children by object name.
        QObject *drawer = m_view->rootObject()->findChild<QObject *>("appDrawer");
        QVERIFY(drawer);
        // Position 1.0 is fully open. A click while the drawer still slides could miss its entry.
        QTRY_COMPARE(drawer->property("position").toDouble(), 1.0);
        click(item("shiftEntry"));

        QTRY_VERIFY(isShown(item("countedCashField")));
        QQuickItem *counted = item("countedCashField");
        // The count is proposed as the expected cash of 130.5, so the variance starts at zero.
        QCOMPARE(counted->property("text").toString(), QStringLiteral("130.50"));
        QCOMPARE(item("varianceText")->property("text").toString(), QStringLiteral("RM 0.00"));
        QCOMPARE(item("varianceText")->property("color").value<QColor>(), QColor("#4CAF50"));

        // 129.90 - 130.50 = -0.60, and a shortage is shown in red.
        typeInto(counted, "129.90");
        QTRY_COMPARE(item("varianceText")->property("text").toString(), QStringLiteral("RM -0.60"));
        QCOMPARE(item("varianceText")->property("color").value<QColor>(), QColor("#F44336"));

        // 130.504 - 130.50 = 0.004, which rounds to 0.00 and has to count as balanced, in green
        // and without a sign.
        typeInto(counted, "130.504");
        QTRY_COMPARE(item("varianceText")->property("text").toString(), QStringLiteral("RM 0.00"));
        QCOMPARE(item("varianceText")->property("color").value<QColor>(), QColor("#4CAF50"));

        // Table 1's bill is still open: the close asks first.
        QCOMPARE(item("openBillRow")->property("label").toString(), QStringLiteral("Table 1"));
        click(item("completeDayCloseButton"));
        QTRY_VERIFY(isShown(item("confirmButton")));
        QCOMPARE(item("confirmationText")->property("text").toString(),
                 QStringLiteral("A table still has an open bill:\nTable 1  RM 12.50\n\nClose the day anyway?"));
        // Nothing is sent to the server until the question is answered.
        QCOMPARE(requestsSince("/api/pos/shift-status", "/api/pos/close-shift"), 0);
        click(item("confirmButton"));

        QTRY_VERIFY(!item("countedCashField"));
        QVERIFY(!m_app->pos->isOpen());
        // The amount goes out as typed, not rounded to the two decimals on the screen.
        QCOMPARE(lastBodyTo("/api/pos/close-shift").value("closing_cash", 0.0), 130.504);
        QCOMPARE(shown.last().at(0).toString(), QStringLiteral("Shift closed successfully. Report emailed to admin."));
        // A cashier on a closed day gets the overlay.
        QTRY_VERIFY(isShown(item("openShiftOverlay")));
    }

    void floorFilters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("name") << "patio" << QStringList{"Patio 2"};
        // The leading space and the case are ignored, and part of a name is enough: "table 1" is
        // also the start of "table 10".
        QTest::newRow("name, several") << " TABLE 1" << QStringList{"Table 1", "table 10"};
        QTest::newRow("card number") << "c-2002" << QStringList{"table 10"};
        // Table 4 has no card number, so only its UID can match.
        QTest::newRow("card UID") << "ff00" << QStringList{"VIP"};
        QTest::newRow("nothing") << "nowhere" << QStringList{};
    }
    void floorFilters()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, tables);
        QVERIFY(showFloor());
        // The tables must be there first, or an empty result could just mean that they were still
        // loading.
        QTRY_COMPARE(tileNames().size(), 4);
        QCOMPARE(item("screenTitle")->property("text").toString(), QStringLiteral("Restaurant Floor"));

        typeInto(item("searchField"), query);

        QTRY_COMPARE(tileNames(), tables);
        // The message stands in for the grid only when nothing matches.
        QCOMPARE(isShown(item("floorMessage")), tables.isEmpty());
        if (tables.isEmpty()) {
            QCOMPARE(item("floorMessage")->property("text").toString(), QStringLiteral("No matching tables found."));
        }
        // The clear button shows all again.
        click(item("clearSearchButton"));
        QTRY_COMPARE(tileNames().size(), 4);
        QCOMPARE(item("searchField")->property("text").toString(), QString());
    }

    void cardReaderTypingIntoTheScreenFilters()
    {
        QVERIFY(showFloor());
        QTRY_COMPARE(tileNames().size(), 4);
        QSignalSpy shown(notices(), &Notices::shown);
        click(item("searchField"));
        QTRY_VERIFY(item("searchField")->hasActiveFocus());

        typeText("04ccdd");
        // The reader ends its input with Return, and that is what turns typed text into a scan.
        QTest::keyClick(m_view.get(), Qt::Key_Return);

        QTRY_COMPARE(tileNames(), QStringList{"table 10"});
        QCOMPARE(item("searchField")->property("text").toString(), QStringLiteral("04ccdd"));
        // One notice for the whole scan, none for the single characters.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().at(0).toString(), QStringLiteral("NFC Scanned: 04ccdd"));
    }

    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 500 << 2;
        QTest::newRow("tablet") << 800 << 4;
        QTest::newRow("laptop") << 1280 << 5;
        QTest::newRow("wide") << 1440 << 7;
        QTest::newRow("full HD") << 1920 << 8;
    }
    void columnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QVERIFY(showFloor({width, 900}));
        QTRY_COMPARE(tileNames().size(), 4);
        QQuickItem *grid = item("tablesGrid");
        // Polled, because the layout settles after the window has its size.
        QTRY_COMPARE(grid->property("columns").toInt(), columns);
        const QList<QQuickItem *> tiles = itemsNamed(grid, "tableTile");
        QVERIFY(!tiles.isEmpty());
        // 8 around, 10 between, as many per row as there are columns.
        QCOMPARE(qRound(tiles.first()->width() * columns + 10 * (columns - 1) + 16), width);
        // The grid's shape, or taller where that would leave a tile too low for its lines.
        const double shape = width < 600 ? 1.6 : 2.2;
        // At 500 a tile is 237 wide, and 237 / 1.6 gives a height of 148. At 1280 the shape would
        // give 244.8 / 2.2, about 111, so the minimum of 112 applies.
        QCOMPARE(qRound(tiles.first()->height()), qRound(std::max(tiles.first()->width() / shape, 112.0)));
    }

    // The till's own copy never passes for the server's: a banner says where the floor comes
    // from and since when the server has not answered, and every tile that its bill may be out
    // of date. A load from the server takes both away.
    void floorFromTheLocalCopySaysSo()
    {
        // Two tables against the server's four, so the list of names tells which source is on the
        // screen.
        TestAwait::result(m_app->database->replaceTables(
            {table(1, "Table 1", "occupied", nullptr, nullptr, 42.3), table(2, "Patio 2", "available", nullptr, nullptr, nullptr)}));
        m_tablesDown = true;
        QVERIFY(showFloor({1366, 768}));
        QTRY_VERIFY(isShown(item("localCopyBanner")));
        QCOMPARE(textOf(item("localCopyBanner")),
                 QStringLiteral("The server is not answering: this is the floor saved on this till. "
                                "No answer from the server since the till started."));
        QCOMPARE(tileNames(), (QStringList{"Patio 2", "Table 1"}));
        const QList<QQuickItem *> notes = itemsNamed(m_view->contentItem(), "billNote");
        QCOMPARE(notes.size(), 2);
        for (QQuickItem *note : notes) {
            QVERIFY(note->isVisible());
            QCOMPARE(textOf(note), QStringLiteral("Bill may be out of date"));
        }

        m_tablesDown = false;
        click(item("refreshButton"));
        QTRY_COMPARE(tileNames(), (QStringList{"Patio 2", "Table 1", "VIP", "table 10"}));
        QTRY_VERIFY(!isShown(item("localCopyBanner")));
        // The notes stay in the tiles and are only hidden.
        for (QQuickItem *note : itemsNamed(m_view->contentItem(), "billNote")) {
            QVERIFY(!note->isVisible());
        }

        // Down again: the banner names the server's last answer.
        m_tablesDown = true;
        click(item("refreshButton"));
        QTRY_VERIFY(isShown(item("localCopyBanner")));
        // The refresh above did reach the server, so there is now a time to name in place of
        // "since the till started".
        const std::optional<QDateTime> last = m_app->pos->serverContact().lastAnswer();
        QVERIFY(last);
        QVERIFY2(textOf(item("localCopyBanner")).endsWith(
                     QStringLiteral(" Last answer from the server at %1.")
                         .arg(QLocale(QLocale::English).toString(*last, QStringLiteral("hh:mm AP")))),
                 qPrintable(textOf(item("localCopyBanner"))));
        // Falls back to the two tables put into the database at the start.
        QTRY_COMPARE(tileNames(), (QStringList{"Patio 2", "Table 1"}));
    }

    // The till's storage in trouble shows in the app bar, over whatever the screen shows.
    void appBarWarnsOfTheStorage()
    {
        QVERIFY(showFloor({1366, 768}));
        QVERIFY(!isShown(item("storageWarning")));
        const QString damaged = m_app->dataDir.filePath(QStringLiteral("old.db"));
        {
            // The inner block closes the file, so its contents are written out before the check
            // reads it.
            QFile file(damaged);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Plain filler that no database could be opened from.
            file.write(QByteArray(8192, 'x'));
        }

        // Run by hand on a file of its own, while the app's database stays as it is.
        m_app->storage.checkAtStart(damaged);

        QTRY_VERIFY(isShown(item("storageWarning")));
        // Only the start is compared, because the name under which the damaged file is kept
        // follows.
        QVERIFY2(textOf(item("storageWarning")).startsWith(QStringLiteral("The till's database was damaged. It is kept as ")),
                 qPrintable(textOf(item("storageWarning"))));
    }

    void tileOpensItsTable()
    {
        QVERIFY(showFloor());
        QTRY_COMPARE(tileNames().size(), 4);
        QSignalSpy pushed(&m_app->navigator, &Navigator::pushed);
        for (QQuickItem *tile : itemsNamed(m_view->contentItem(), "tableTile")) {
            // The tile is found by its name, since its place in the grid is not fixed.
            if (textOf(itemNamed(tile, "tableName")) == QLatin1String("Patio 2")) {
                click(tile);
            }
        }
        QTRY_COMPARE(pushed.size(), 1);
        QCOMPARE(pushed.first().at(0).toString(), QStringLiteral("/restaurant/table"));
        const QVariantMap arguments = pushed.first().at(1).toMap();
        // The id comes from the server's row, not from the tile's position.
        QCOMPARE(arguments.value("tableId").toLongLong(), 2);
        QCOMPARE(arguments.value("tableName").toString(), QStringLiteral("Patio 2"));
    }

    void waiterWaitsUntilTheDayIsOpenedElsewhere()
    {
        m_open = false;
        m_canSettle = false;
        QVERIFY(showFloor());
        QTRY_VERIFY(isShown(item("shiftClosedView")));
        QVERIFY(!isShown(item("floorView")));
        // Someone who may not settle is not even given the overlay: it is absent, not hidden.
        QVERIFY(!item("openShiftOverlay"));

        // Changes the server alone, as opening the day on another till would. The screen learns of
        // it when the button asks for the status again.
        m_open = true;
        click(item("checkStatusButton"));

        QTRY_VERIFY(isShown(item("floorView")));
        QTRY_COMPARE(tileNames().size(), 4);
    }
};

// The views need a GUI application object, which this macro creates.
QTEST_MAIN(TestFloorViews)
#include "test_floor_views.moc"
