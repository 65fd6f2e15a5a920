// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"
#include "await_task.h"
#include "model_journal.h"
#include "output_capture.h"
#include "screens/floor/restaurant_screen_state.h"
#include "waits.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Builds one row of the server's table list. The optional fields are Json rather than C++ types so
// that a test can pass null, a number or a string in the same place: grandTotal is 12.5 in one
// test and "45.50" in another. Capacity and floor are the same for every row.
Json table(qint64 id, const char *name, Json status = "available", Json grandTotal = nullptr,
           Json cardNumber = nullptr, Json cardUid = nullptr)
{
    Json row = Json::object();
    row["id"] = id;
    row["name"] = name;
    row["capacity"] = 4;
    row["status"] = std::move(status);
    row["floor_id"] = 1;
    row["card_number"] = std::move(cardNumber);
    row["card_uid"] = std::move(cardUid);
    row["grand_total"] = std::move(grandTotal);
    return row;
}

// Wraps the rows in the success/data envelope the floor load expects. Handlers also take just the
// body out of it when they need a delay of their own.
ScriptedReply tablesReply(const Json &tables)
{
    Json body = Json::object();
    body["success"] = true;
    body["data"] = tables;
    return {.body = body};
}

// The floor the filter tests search.
Json searchableFloor()
{
    // The rows differ on purpose. "Table 1" and "table 10" share a beginning in different case,
    // the card numbers and UIDs mix upper and lower case, VIP has a UID but no card number, and
    // Patio 2 has no card at all. The filter tests and the expected row numbers depend on this
    // order and on these values.
    return Json::array({table(1, "Table 1", "occupied", 12.5, "C-1001", "04AABB"),
                        table(2, "Patio 2"),
                        table(3, "table 10", "reserved", nullptr, "c-2002", "04ccdd"),
                        table(4, "VIP", "dirty", nullptr, nullptr, "FF00")});
}

// Joining the names lets one comparison check which tables are there and in what order. An empty
// floor gives an empty string.
QString names(const std::vector<RestaurantTableFloor> &tables)
{
    QStringList list;
    for (const RestaurantTableFloor &table : tables) {
        list << table.name;
    }
    return list.join(QLatin1Char(','));
}

// The text is the first argument of the notice signal. Tests that care about the later arguments
// read them from the spy themselves.
QStringList noticeTexts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &notice : spy) {
        texts << notice.at(0).toString();
    }
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the test of the same name. init() and cleanup() run around every single row, so no row sees
// the queue, database or requests of another. Helpers have to stay outside the slots sections, or
// they would be run as tests.
class TestRestaurantScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;
    // Built from references into m_app, so it must go first. Declaring it after m_app gives that
    // order on destruction as well, since members are destroyed in reverse.
    std::unique_ptr<RestaurantScreenState> m_state;

    // Needs m_app to exist already, because it dereferences the services to hand them to the
    // screen.
    void makeState()
    {
        m_state = std::make_unique<RestaurantScreenState>(*m_app->api, *m_app->pos, *m_app->restaurantQueue, *m_app->display,
                                                          *m_app->hardware, m_app->navigator);
    }

    // Queues the reply before starting the load, so that the request finds it, and then waits
    // until the load has ended. On return the screen has taken in the reply, and one more table
    // request is on the server's record.
    void loadFloor(const Json &tables)
    {
        m_app->server.enqueue(tablesReply(tables));
        TestAwait::result(m_state->loadTablesTask());
    }

    // Writes straight to the database, because loading a floor through the screen leaves the local
    // copy untouched.
    void storeLocalFloor(const Json &tables)
    {
        Rows rows(tables.begin(), tables.end());
        TestAwait::result(m_app->database->replaceTables(std::move(rows)));
    }

    // Counts by exact path, so "/api/restaurant/tables" does not include
    // "/api/restaurant/tables/2". The method is not looked at, and the count goes back to the last
    // clearRequests(), or to init() if there was none.
    int requestsTo(const QString &path) const
    {
        int count = 0;
        for (const RecordedRequest &request : m_app->server.requests()) {
            count += request.path == path ? 1 : 0;
        }
        return count;
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<AppServices>();
        makeState();
    }
    void cleanup()
    {
        // The screen state goes before the services it refers to. Resetting m_app first would
        // leave it with dangling references while it is being destroyed.
        m_state.reset();
        m_app.reset();
    }

    // ---- loading the floor ----

    void serverFloorIsShownInItsOrderAndNotCached()
    {
        // A new screen counts as loading before any request has been made, so it starts with the
        // spinner and not with an empty floor.
        QVERIFY(m_state->isLoading());
        loadFloor(Json::array({table(7, "B2"), table(3, "A1", "occupied", "45.50")}));

        QVERIFY(!m_state->isLoading());
        QVERIFY(!m_state->hasError());
        // Id 7 comes before id 3 and B2 before A1, so sorting by either id or name would fail
        // here.
        QCOMPARE(names(m_state->tables()), QStringLiteral("B2,A1"));
        // The total was sent as the string "45.50" and has to arrive as the number 45.5.
        QCOMPARE(m_state->tables().at(1).grandTotal, std::optional<double>(45.5));
        QCOMPARE(m_app->server.requests().last().path, QStringLiteral("/api/restaurant/tables"));
        // Only the sync engine writes the local copy.
        QVERIFY(TestAwait::result(m_app->database->getTables()).empty());
    }

    void emptyOrMissingDataIsAnEmptyFloor()
    {
        // A table is loaded first so that the empty floor afterwards shows a real replacement and
        // not just the starting state. The second reply reports success but has no data key at
        // all.
        loadFloor(Json::array({table(1, "A1")}));
        m_app->server.enqueue({.body = {{"success", true}}});
        TestAwait::result(m_state->loadTablesTask());
        QVERIFY(m_state->tables().empty());
        QVERIFY(!m_state->hasError());
    }

    // A refusal is a readable reply whose success is anything but the boolean true, a missing key
    // or the string "true" included. It puts a message on the screen, unlike the failures further
    // down, which turn to the local copy. Without a message of its own the reply gets the general
    // text, and a numeric one is shown as its digits.
    void refusal_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused with a message") << QByteArray(R"({"success":false,"message":"Floor closed"})")
                                                << "Floor closed";
        QTest::newRow("refused without a message") << QByteArray(R"({"success":false})") << "Failed to load tables";
        QTest::newRow("success missing") << QByteArray(R"({"data":[]})") << "Failed to load tables";
        QTest::newRow("success not the boolean true") << QByteArray(R"({"success":"true"})")
                                                      << "Failed to load tables";
        QTest::newRow("numeric message as text") << QByteArray(R"({"success":false,"message":503})") << "503";
    }
    void refusal()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // Two tables are on the screen before the refusal, so the test can tell a floor that was
        // kept from one that was cleared.
        loadFloor(Json::array({table(1, "A1"), table(2, "A2")}));

        m_app->server.enqueue({.body = Json::parse(body.toStdString())});
        TestAwait::result(m_state->loadTablesTask());

        QVERIFY(m_state->hasError());
        QCOMPARE(m_state->errorMessage(), message);
        // The floor as last loaded stays behind the message.
        QCOMPARE(names(m_state->tables()), QStringLiteral("A1,A2"));
        QVERIFY(!m_state->isLoading());
    }

    // Each row makes the reply unusable as a floor at a different step: the HTTP status, the JSON
    // parsing, the type of data, and the id inside a table. All of them must end in the same
    // fallback, even where success is true.
    void serverFailureFallsBackToLocalCopy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("rawBody");
        QTest::newRow("error status") << 500 << QByteArray(R"({"message":"down"})");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>gateway</html>");
        QTest::newRow("data not a list") << 200 << QByteArray(R"({"success":true,"data":{"id":1}})");
        QTest::newRow("table without a numeric id") << 200
                                                    << QByteArray(R"({"success":true,"data":[{"id":"x"}]})");
    }
    void serverFailureFallsBackToLocalCopy()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, rawBody);
        // The cached names differ from anything the server sends, so the names on the screen show
        // where the floor came from.
        storeLocalFloor(Json::array({table(5, "Cached 5", "occupied", 20.0), table(6, "Cached 6")}));
        // Has to exist before the load starts, since the expected log line is written during it.
        OutputCapture output;

        m_app->server.enqueue({.status = status, .rawBody = rawBody});
        TestAwait::result(m_state->loadTablesTask());

        QCOMPARE(names(m_state->tables()), QStringLiteral("Cached 5,Cached 6"));
        QVERIFY(!m_state->hasError());
        QVERIFY(!m_state->isLoading());
        // One failed load writes one line. The checks below fix its beginning and end and leave
        // the middle, the cause, free, because that differs from row to row.
        QCOMPARE(output.lines().filter(QStringLiteral("API Tables Error: ")).size(), 1);
        const QString line = output.lines().filter(QStringLiteral("API Tables Error: ")).first();
        QVERIFY2(line.startsWith(QStringLiteral("API Tables Error: ")), qPrintable(line));
        QVERIFY2(line.endsWith(QStringLiteral(". Falling back to local cache.")), qPrintable(line));
    }

    void noServerAndNoLocalCopyShowsMessageUntilRefreshWorks()
    {
        // This floor came from the server and was not stored, so the local copy is still empty
        // when the 503 arrives. Only then does the message appear in place of a fallback.
        loadFloor(Json::array({table(1, "Old")}));
        m_app->server.enqueue({.status = 503});
        TestAwait::result(m_state->loadTablesTask());
        QVERIFY(m_state->hasError());
        QCOMPARE(m_state->errorMessage(), QStringLiteral("Server unreachable and no local cache found."));

        // Refresh tries again and clears the message.
        loadFloor(Json::array({table(2, "Back")}));
        QVERIFY(!m_state->hasError());
        QCOMPARE(names(m_state->tables()), QStringLiteral("Back"));
    }

    void loadingFlagsWhileWaiting()
    {
        loadFloor(Json::array({table(1, "A1")}));
        // The delay keeps the reply away long enough for the flags to be read while the load is
        // still under way.
        m_app->server.enqueue({.body = {{"success", false}}, .delay = std::chrono::milliseconds(100)});
        QSignalSpy changed(m_state.get(), &RestaurantScreenState::loadingChanged);
        auto loading = m_state->loadTablesTask();
        QVERIFY(m_state->isLoading());
        QVERIFY(!m_state->hasError());
        TestAwait::result(std::move(loading));
        QVERIFY(!m_state->isLoading());
        // One signal for the start and one for the end. The spy is created after the first load,
        // so that load's signals are not counted.
        QCOMPARE(changed.size(), 2);
    }

    void screenClosedWhileLoadingIsLeftAlone()
    {
        m_app->server.enqueue({.status = 500, .delay = std::chrono::milliseconds(100)});
        // The load is left pending and the screen destroyed under it. The task must still run to
        // its end when the 500 arrives, without touching the screen that is gone; waiting for it
        // here makes sure that part really runs.
        auto loading = m_state->loadTablesTask();
        m_state.reset();
        TestAwait::result(std::move(loading));
    }

    // ---- grid ----

    void columnsByWidth_data()
    {
        // The rows sit on both sides of each step: 600, 1100, 1350 and 1600 each belong to the
        // wider layout. 599.5 shows that a width is compared as it is and not rounded up to 600
        // first.
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("shape");
        QTest::newRow("phone") << 360.0 << 2 << 1.6;
        QTest::newRow("599") << 599.0 << 2 << 1.6;
        QTest::newRow("599.5") << 599.5 << 2 << 1.6;
        QTest::newRow("600") << 600.0 << 4 << 2.2;
        QTest::newRow("1099") << 1099.0 << 4 << 2.2;
        QTest::newRow("1100") << 1100.0 << 5 << 2.2;
        QTest::newRow("1349") << 1349.0 << 5 << 2.2;
        QTest::newRow("1350") << 1350.0 << 7 << 2.2;
        QTest::newRow("1599") << 1599.0 << 7 << 2.2;
        QTest::newRow("1600") << 1600.0 << 8 << 2.2;
        QTest::newRow("4K") << 3840.0 << 8 << 2.2;
    }
    void columnsByWidth()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, shape);
        QCOMPARE(m_state->columnsForWidth(width), columns);
        // The shape, unless a tile would be too low for its lines; then exactly as low as allowed.
        const double ratio = m_state->tileRatioForWidth(width);
        // Works back from the ratio to the height of a tile: 6 off the width, an equal share per
        // column, 10 off each share, then divided by the ratio. At 600 with 4 columns that is 594
        // / 4 - 10 = 138.5 wide, so a ratio of 2.2 would give a height of about 63. If that is
        // below MinTileHeight, the ratio has to be smaller.
        const double tileHeight = ((width - 6) / columns - 10) / ratio;
        QVERIFY(ratio <= shape);
        // The small allowance covers rounding, because the height is recomputed from the ratio and
        // may land a hair under the limit.
        QVERIFY(tileHeight >= RestaurantScreenState::MinTileHeight - 0.01);
        // A ratio below the wanted shape is accepted only if it makes the tile exactly the minimum
        // height, so the state cannot flatten or stretch tiles for any other reason.
        QVERIFY(qFuzzyCompare(ratio, shape) || qFuzzyCompare(tileHeight, RestaurantScreenState::MinTileHeight));
    }

    void tiles_data()
    {
        // The status is matched in any case and shown in capitals. A null status counts as
        // available, and an unknown one keeps its own text but takes the green of available. A
        // total of 0 is still a bill, "RM 0.00", while a null or absent total reads "No active
        // order".
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("card");
        QTest::newRow("occupied in capitals is red")
            << QByteArray(R"({"id":1,"name":"T","capacity":2,"status":"OCCUPIED","grand_total":"88.5"})")
            << "OCCUPIED" << "#f44336" << "RM 88.50" << "";
        QTest::newRow("no status shows available in green")
            << QByteArray(R"({"id":1,"name":"T","capacity":2,"status":null,"grand_total":null})") << "AVAILABLE"
            << "#4caf50" << "No active order" << "";
        QTest::newRow("dirty is orange") << QByteArray(R"({"id":1,"name":"T","capacity":2,"status":"dirty"})")
                                         << "DIRTY" << "#ff9800" << "No active order" << "";
        QTest::newRow("reserved is blue, total of zero")
            << QByteArray(R"({"id":1,"name":"T","capacity":2,"status":"Reserved","grand_total":0})") << "RESERVED"
            << "#2196f3" << "RM 0.00" << "";
        QTest::newRow("unknown status is green, card shown")
            << QByteArray(R"({"id":1,"name":"T","capacity":2,"status":"cleaning","card_number":"C-7"})")
            << "CLEANING" << "#4caf50" << "No active order" << "C-7";
    }
    void tiles()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, status);
        QFETCH(QString, colour);
        QFETCH(QString, total);
        QFETCH(QString, card);
        loadFloor(Json::array({Json::parse(table.toStdString())}));

        // By role name, as the tile binds them.
        const QAbstractListModel *tiles = m_state->tileModel();
        QCOMPARE(tiles->rowCount(), 1);
        const QHash<int, QByteArray> roles = tiles->roleNames();
        // Finds the role number from its name. The -1 matters: without a default, a name that is
        // missing would come back as 0, which is Qt::DisplayRole, and the test would read another
        // role.
        const auto role = [&](const char *name) { return tiles->index(0).data(roles.key(name, -1)); };
        QCOMPARE(role("tableId").toLongLong(), qint64(1));
        QCOMPARE(role("name").toString(), QStringLiteral("T"));
        QCOMPARE(role("statusText").toString(), status);
        QCOMPARE(role("statusColour").value<QColor>().name(), colour);
        QCOMPARE(role("totalText").toString(), total);
        // Derived from the expected card text, so a tile without a card must give both false here
        // and an empty number on the next line.
        QCOMPARE(role("hasCard").toBool(), !card.isEmpty());
        QCOMPARE(role("cardNumber").toString(), card);
        QCOMPARE(role("capacityText").toString(), QStringLiteral("Capacity: 2 pax"));
    }

    // ---- search ----

    void filtering_data()
    {
        // The query is trimmed, and then looked for in any case as a part of the name, the card
        // number or the card UID. "  TABLE 1 " therefore also finds "table 10", whose name
        // contains "table 1", and "04" finds two tables by UID alone. Matches keep the floor's
        // order.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty shows all") << "" << "Table 1,Patio 2,table 10,VIP";
        QTest::newRow("blanks only show all") << "   " << "Table 1,Patio 2,table 10,VIP";
        QTest::newRow("name, trimmed and any case") << "  TABLE 1 " << "Table 1,table 10";
        QTest::newRow("card number part") << "c-100" << "Table 1";
        QTest::newRow("card number other case") << "C-2002" << "table 10";
        QTest::newRow("card UID") << "04CC" << "table 10";
        QTest::newRow("UID of a table without a card number") << "ff00" << "VIP";
        QTest::newRow("shared UID prefix, in order") << "04" << "Table 1,table 10";
        QTest::newRow("nothing matches") << "zzz" << "";
    }
    void filtering()
    {
        QFETCH(QString, query);
        QFETCH(QString, shown);
        loadFloor(searchableFloor());
        m_state->setSearchQuery(query);
        QCOMPARE(names(m_state->filteredTables()), shown);
        // The list and the tile model are read separately, so both must follow the query.
        QCOMPARE(names(m_state->tileModel()->rows()), shown);
    }

    void keystrokeChangesOnlyTheTilesItFilters_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Row numbers are those at the moment of each change, not those of the full floor. From ""
        // to "tab", Patio 2 goes from row 1, which moves VIP up from row 3 to row 2, hence "remove
        // 2-2". Clearing "table" works the other way: Patio 2 goes in at 1 and VIP at 3.
        QTest::addColumn<QStringList>("rows");
        // Table 1, Patio 2, table 10, VIP.
        QTest::newRow("first letters") << "" << "tab" << QStringList{"remove 1-1", "remove 2-2"};
        QTest::newRow("still the same tables") << "tab" << "table 1" << QStringList{};
        QTest::newRow("narrower") << "table 1" << "table 10" << QStringList{"remove 0-0"};
        QTest::newRow("backspace") << "table 10" << "table 1" << QStringList{"insert 0-0"};
        QTest::newRow("cleared") << "table" << "" << QStringList{"insert 1-1", "insert 3-3"};
        // Nothing is shared between the two results, so VIP is removed first and both new tables
        // go in as one range, 0-1.
        QTest::newRow("other tables") << "vip" << "04" << QStringList{"remove 0-0", "insert 0-1"};
        QTest::newRow("nothing matches") << "" << "zzz" << QStringList{"remove 0-3"};
    }
    void keystrokeChangesOnlyTheTilesItFilters()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, rows);
        loadFloor(searchableFloor());
        m_state->setSearchQuery(before);
        // Created after the first query, so it records only the changes caused by the second one.
        // The spies below are placed here for the same reason.
        ModelJournal journal(m_state->tileModel());
        QSignalSpy queryChanged(m_state.get(), &RestaurantScreenState::searchQueryChanged);
        QSignalSpy loadingChanged(m_state.get(), &RestaurantScreenState::loadingChanged);

        m_state->setSearchQuery(after);

        QCOMPARE(journal.entries, rows);
        QCOMPARE(journal.mirror, journal.contents());
        // The query is announced once even when the same tables stay on the screen, as in the step
        // from "tab" to "table 1".
        QCOMPARE(queryChanged.size(), 1);
        // Filtering works on the floor already loaded and must not look like a new load.
        QVERIFY(loadingChanged.isEmpty());
    }

    void reloadRedrawsOnlyTheTilesThatChanged()
    {
        loadFloor(Json::array({table(1, "A1"), table(2, "A2"), table(3, "A3"), table(4, "A4")}));
        // Following totalText instead of the default makes the journal show bills, which is where
        // the change to A2 can be seen.
        ModelJournal journal(m_state->tileModel(), "totalText");

        // A2 got a bill, A4 went away and A5 came.
        loadFloor(Json::array({table(1, "A1"), table(2, "A2", "occupied", 30.0), table(3, "A3"), table(5, "A5")}));

        // Tables are matched from one load to the next, not redrawn wholesale. A1 and A3 are the
        // same in both and cause nothing, A2 is changed in place, and A5 takes row 3 after A4 has
        // left it.
        QCOMPARE(journal.entries, (QStringList{"change 1-1", "remove 3-3", "insert 3-3"}));
        QCOMPARE(journal.mirror, (QStringList{"No active order", "RM 30.00", "No active order", "No active order"}));
    }

    // Connectivity and the shift reach the view through their own signals, not the tiles.
    void connectivityAndShiftLeaveTheTilesAlone()
    {
        loadFloor(searchableFloor());
        // The shift is opened before the journal and the spy exist, so that step does not count
        // towards the single modeChanged expected below.
        m_app->setShift(true);
        ModelJournal journal(m_state->tileModel());
        QSignalSpy modeChanged(m_state.get(), &RestaurantScreenState::modeChanged);

        // Offline from the first check, so that no background sync takes the scripted replies.
        m_app->connectivity.setKinds({ConnectionKind::None});
        m_app->pos->initConnectivity();
        // The shift stays open but the right to settle is taken away. The mode is the floor either
        // way, yet the view is still told once, because more than the mode may depend on it.
        m_app->setShift(true, false);

        QVERIFY(!m_app->pos->isOnline());
        QCOMPARE(modeChanged.size(), 1);
        QVERIFY(journal.entries.isEmpty());
    }

    // ---- keyboard-emulating card reader ----

    void cardReaderKeys_data()
    {
        // Events: "x" a key-down with that character, "r:x" a repeat, "enter", "none" no character.
        QTest::addColumn<QStringList>("events");
        // The query, notice and buffer expected after the last event. A finished read needs Enter
        // and at least six characters, and Enter empties the buffer whether or not the read was
        // long enough. The query "before" in a row means nothing was read.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("buffer");
        QTest::newRow("six characters and Enter")
            << QStringList{"0", "4", "A", "1", "B", "2", "enter"} << "04A1B2" << "NFC Scanned: 04A1B2" << "";
        QTest::newRow("five characters and Enter are dropped")
            << QStringList{"0", "4", "A", "1", "B", "enter"} << "before" << "" << "";
        QTest::newRow("Enter alone") << QStringList{"enter"} << "before" << "" << "";
        // If repeats were read, the result would begin with AAA. The blank, the tab and the
        // key-down without a character must not end up in it either.
        QTest::newRow("repeats and blanks are not read")
            << QStringList{"A", "r:A", "r:A", " ", "none", "\t", "B", "C", "D", "E", "F", "enter"} << "ABCDEF"
            << "NFC Scanned: ABCDEF" << "";
        // Five letters are left once the control characters are skipped, one short of a read. If
        // even one of them were counted, Enter would accept the input and change the query.
        QTest::newRow("control characters are not read")
            << QStringList{"\x01", "A", "B", "\b", "C", "D", "E", "enter"} << "before" << "" << "";
        QTest::newRow("no Enter yet keeps the buffer") << QStringList{"1", "2", "3"} << "before" << "" << "123";
        QStringList burst;
        // Twenty-five letters, A to Y. Keeping the last 20 drops A to E and leaves F to Y.
        for (const QChar c : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")) {
            burst << QString(c);
        }
        QTest::newRow("25-character burst keeps the last 20") << (burst + QStringList{"enter"})
                                                              << "FGHIJKLMNOPQRSTUVWXY"
                                                              << "NFC Scanned: FGHIJKLMNOPQRSTUVWXY" << "";
        // The buffer is already cut without an Enter, so the limit is applied while keys arrive
        // and not when the read is taken.
        QTest::newRow("burst without Enter is cut to 20") << burst << "before" << "" << "FGHIJKLMNOPQRSTUVWXY";
    }
    void cardReaderKeys()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, query);
        QFETCH(QString, notice);
        QFETCH(QString, buffer);
        // A known query to begin with, so that a dropped read can be told from one that cleared
        // the search.
        m_state->setSearchQuery(QStringLiteral("before"));
        QSignalSpy notices(m_state.get(), &RestaurantScreenState::notice);

        for (const QString &event : events) {
            if (event == QLatin1String("enter")) {
                // The arguments are: repeated key, Enter key, and the text of the key. Enter
                // carries "\r" as its text, which must not become part of the read.
                m_state->handleKeyEvent(false, true, QStringLiteral("\r"));
            } else if (event == QLatin1String("none")) {
                m_state->handleKeyEvent(false, false, QString());
            } else if (event.startsWith(QLatin1String("r:"))) {
                m_state->handleKeyEvent(true, false, event.mid(2));
            } else {
                m_state->handleKeyEvent(false, false, event);
            }
        }

        QCOMPARE(m_state->searchQuery(), query);
        // An empty expectation means no notice at all, not a notice with empty text.
        QCOMPARE(noticeTexts(notices), notice.isEmpty() ? QStringList{} : QStringList{notice});
        QCOMPARE(m_state->nfcBuffer(), buffer);
    }

    // ---- NFC reader ----

    void scanSetsTheSearch()
    {
        loadFloor(Json::array({table(1, "A1", "occupied", 10.0, "C-1", "04A1B2C3D4"), table(2, "A2")}));
        // Holds the read open until release(), so that the second press surely comes while the
        // first scan is still running.
        m_app->cardReader.hold = true;
        QSignalSpy notices(m_state.get(), &RestaurantScreenState::notice);

        auto scanning = m_state->scanNfcSearchTask();
        QVERIFY(m_state->isScanning());
        // A second press while scanning does nothing.
        TestAwait::result(m_state->scanNfcSearchTask());
        m_app->cardReader.release();
        TestAwait::result(std::move(scanning));

        // One read for two presses: the second task came to its end without going to the reader.
        QCOMPARE(m_app->cardReader.reads, 1);
        QVERIFY(!m_state->isScanning());
        QCOMPARE(m_state->searchQuery(), QStringLiteral("04A1B2C3D4"));
        // The UID goes in as an ordinary search, so the floor is narrowed to the table that
        // carries it, though neither its name nor its card number matches.
        QCOMPARE(names(m_state->filteredTables()), QStringLiteral("A1"));
        QCOMPARE(noticeTexts(notices), QStringList{"NFC Scanned: 04A1B2C3D4"});
    }

    void failedScanChangesNothing()
    {
        m_app->cardReader.fail = true;
        // A query is set beforehand to show that a failed scan leaves the search as it was and
        // does not blank it.
        m_state->setSearchQuery(QStringLiteral("A"));
        QSignalSpy notices(m_state.get(), &RestaurantScreenState::notice);
        OutputCapture output;

        TestAwait::result(m_state->scanNfcSearchTask());

        // The reader reported it itself.
        QVERIFY(output.joined().contains(QStringLiteral("NFC Error: ")));
        QVERIFY(notices.isEmpty());
        QCOMPARE(m_state->searchQuery(), QStringLiteral("A"));
        QVERIFY(!m_state->isScanning());
    }

    // ---- title bar ----

    void monitorTapTogglesAndLongPressForcesTheMove()
    {
        m_state->toggleCustomerDisplay();
        // The display opens some time after the tap, so the state is polled. The window can be
        // fetched only once it is open.
        QTRY_VERIFY(m_app->display->isOpen());
        const auto window = m_app->windowHost.lastWindow();
        QVERIFY(window);
        QSignalSpy notices(m_state.get(), &RestaurantScreenState::notice);

        m_state->forceCustomerDisplayMove();

        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("Forcing Customer Display Move/Fullscreen..."));
        QCOMPARE(notices.first().at(1).toInt(), 4000);
        QTRY_VERIFY(std::any_of(window->calls.begin(), window->calls.end(),
                                [](const auto &call) { return call.first == QLatin1String("window_fullscreen"); }));
        // Checked without waiting, so the move must already have been made by the time the
        // fullscreen call is seen.
        QVERIFY(std::any_of(window->calls.begin(), window->calls.end(),
                            [](const auto &call) { return call.first == QLatin1String("window_move"); }));

        // A second tap closes it.
        m_state->toggleCustomerDisplay();
        QTRY_VERIFY(!m_app->display->isOpen());
    }

    void syncNotifiesAndReloads()
    {
        // A handler rather than queued replies, because a sync makes several kinds of request and
        // their order should not matter here. Only the table list gets real content.
        m_app->server.setHandler([](const RecordedRequest &request) -> ScriptedReply {
            if (request.path == QLatin1String("/api/restaurant/tables")) {
                return tablesReply(Json::array({table(9, "Synced")}));
            }
            return {};
        });
        QSignalSpy notices(m_state.get(), &RestaurantScreenState::notice);

        TestAwait::result(m_state->syncTask());

        QCOMPARE(noticeTexts(notices), (QStringList{"Starting Background Sync...", "Sync Complete"}));
        QCOMPARE(notices.at(0).at(1).toInt(), 2000);
        QCOMPARE(notices.at(1).at(1).toInt(), 4000);
        QCOMPARE(notices.at(1).at(2).value<QColor>(), QColor(QStringLiteral("#4CAF50")));
        // The sync pulled the floor once, then the screen reloaded it.
        QCOMPARE(requestsTo(QStringLiteral("/api/restaurant/tables")), 2);
        QCOMPARE(names(m_state->tables()), QStringLiteral("Synced"));
    }

    void syncCompletesEvenWhenTheServerIsDown()
    {
        // Every request fails, the sync's own and the reload after it. "Sync Complete" therefore
        // says that the run has ended, not that it worked; the trouble shows in the screen's error
        // message.
        m_app->server.setDefaultReply({.status = 500});
        QSignalSpy notices(m_state.get(), &RestaurantScreenState::notice);
        TestAwait::result(m_state->syncTask());
        QCOMPARE(noticeTexts(notices), (QStringList{"Starting Background Sync...", "Sync Complete"}));
        QCOMPARE(m_state->errorMessage(), QStringLiteral("Server unreachable and no local cache found."));
    }

    // ---- shift ----

    void mode_data()
    {
        // An open shift shows the floor to everyone. Only when it is closed does the right to
        // settle count: with it the user is offered to open the shift, without it there is just
        // the closed notice.
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("canSettle");
        QTest::addColumn<RestaurantScreenState::Mode>("mode");
        QTest::newRow("open, cashier") << true << true << RestaurantScreenState::Mode::Floor;
        QTest::newRow("open, waiter") << true << false << RestaurantScreenState::Mode::Floor;
        QTest::newRow("closed, cashier") << false << true << RestaurantScreenState::Mode::OpenShift;
        QTest::newRow("closed, waiter") << false << false << RestaurantScreenState::Mode::ShiftClosed;
    }
    void mode()
    {
        QFETCH(bool, open);
        QFETCH(bool, canSettle);
        QFETCH(RestaurantScreenState::Mode, mode);
        // Attached before setShift(), since the change is announced during it. How often it is
        // announced is left open; it must only happen.
        QSignalSpy changed(m_state.get(), &RestaurantScreenState::modeChanged);
        m_app->setShift(open, canSettle);
        QCOMPARE(m_state->mode(), mode);
        QVERIFY(!changed.isEmpty());
    }

    void checkStatusLetsAWaiterInOnceTheDayIsOpened()
    {
        m_app->setShift(false, false);
        QCOMPARE(m_state->mode(), RestaurantScreenState::Mode::ShiftClosed);
        // Drops whatever was requested so far, so that the counts at the end belong to
        // checkStatus() alone.
        m_app->server.clearRequests();
        m_app->server.setHandler([](const RecordedRequest &request) -> ScriptedReply {
            if (request.path == QLatin1String("/api/restaurant/tables")) {
                return tablesReply(Json::array({table(1, "A1")}));
            }
            // Opened on another till meanwhile.
            return {.body = {{"success", true}, {"is_open", true}, {"permissions", {{"settle_restaurant_pos", false}}}}};
        });

        // Starts the check without waiting for it, hence the polling below. The status reply opens
        // the day but leaves the right to settle false, so the waiter gets in because of is_open
        // alone, and the floor is loaded once as a result.
        m_state->checkStatus();

        QTRY_COMPARE(m_state->mode(), RestaurantScreenState::Mode::Floor);
        QTRY_COMPARE(names(m_state->tables()), QStringLiteral("A1"));
        QCOMPARE(requestsTo(QStringLiteral("/api/pos/shift-status")), 1);
        QCOMPARE(requestsTo(QStringLiteral("/api/restaurant/tables")), 1);
    }

    // The overlay is torn down before its opening completes, so the floor reloads by itself.
    void openingTheDayReloadsTheFloorOnce_data()
    {
        QTest::addColumn<QString>("before"); // what the status said before: "", "open" or "closed"
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("reloads");
        // What counts is the change to open. Going from closed to open reloads, whichever till did
        // it, and so does opening here with no status known. A first status that is already open,
        // or one that repeats the old state, does not, and neither does a refused opening.
        QTest::newRow("closed, opened here") << "closed" << "opened here" << 1;
        QTest::newRow("no status yet, opened here") << "" << "opened here" << 1;
        QTest::newRow("closed, opened on another till") << "closed" << "status open" << 1;
        QTest::newRow("first status finds it open") << "" << "status open" << 0;
        QTest::newRow("status keeps it open") << "open" << "status open" << 0;
        QTest::newRow("opening refused") << "closed" << "opening refused" << 0;
        QTest::newRow("status keeps it closed") << "closed" << "status closed" << 0;
    }
    void openingTheDayReloadsTheFloorOnce()
    {
        QFETCH(QString, before);
        QFETCH(QString, event);
        QFETCH(int, reloads);
        // With an empty value no status is set at all, which is not the same as closed: "status
        // open" reloads after the one and not after the other.
        if (!before.isEmpty()) {
            m_app->setShift(before == QLatin1String("open"));
        }
        loadFloor(Json::array({table(1, "Before")}));
        // The load of "Before" is taken off the record, so the count below starts from zero.
        m_app->server.clearRequests();
        m_app->server.setHandler([](const RecordedRequest &request) -> ScriptedReply {
            if (request.path == QLatin1String("/api/restaurant/tables")) {
                return tablesReply(Json::array({table(2, "After")}));
            }
            return {};
        });
        QList<bool> loading;
        // Notes the flag's value at each signal, so the list shows the order of starts and ends
        // and not only how many there were.
        connect(m_state.get(), &RestaurantScreenState::loadingChanged, this,
                [&] { loading << m_state->isLoading(); });

        if (event == QLatin1String("opened here")) {
            QVERIFY(TestAwait::result(m_app->pos->openShift(100.0)));
        } else if (event == QLatin1String("opening refused")) {
            // The refusal is queued for the opening request; the handler set above stays in place
            // and would answer a floor request with "After" if one were wrongly made.
            m_app->server.enqueue({.body = {{"success", false}}});
            QVERIFY(!TestAwait::result(m_app->pos->openShift(100.0)));
        } else {
            m_app->setShift(event == QLatin1String("status open"));
        }

        // A reload announces itself as it starts: none so far means none on its way.
        QTRY_VERIFY(!m_state->isLoading());
        // Exactly one start and one end for a reload. A second load would add entries even if it
        // showed the same tables.
        QCOMPARE(loading, (reloads > 0 ? QList<bool>{true, false} : QList<bool>{}));
        QCOMPARE(requestsTo(QStringLiteral("/api/restaurant/tables")), reloads);
        QCOMPARE(names(m_state->tables()), reloads > 0 ? QStringLiteral("After") : QStringLiteral("Before"));
    }

    // The day opens while a load is on its way: the newest load sets the floor and the
    // spinner, whichever reply comes last.
    void openingWhileTheFloorLoads_data()
    {
        QTest::addColumn<int>("earlierDelay");
        QTest::addColumn<int>("reloadDelay");
        // With 600 and 0 the reload is answered while the earlier load still waits, so the old
        // reply arrives last and must be ignored. With 300 and 900 the old reply arrives while the
        // reload is under way and must neither show its tables nor stop the spinner.
        QTest::newRow("earlier reply comes last") << 600 << 0;
        QTest::newRow("earlier reply comes first") << 300 << 900;
    }
    void openingWhileTheFloorLoads()
    {
        QFETCH(int, earlierDelay);
        QFETCH(int, reloadDelay);
        m_app->setShift(false);
        loadFloor(Json::array({table(1, "Shown")}));
        // Tells the two loads apart, as their requests look alike: the first is answered with
        // "Earlier", any later one with "Reloaded". It counts from here, after the load of
        // "Shown".
        int tableRequests = 0;
        m_app->server.setHandler([&](const RecordedRequest &request) -> ScriptedReply {
            if (request.path != QLatin1String("/api/restaurant/tables")) {
                return {};
            }
            ++tableRequests;
            return tableRequests == 1
                ? ScriptedReply{.body = tablesReply(Json::array({table(2, "Earlier")})).body,
                                .delay = std::chrono::milliseconds(earlierDelay)}
                : ScriptedReply{.body = tablesReply(Json::array({table(3, "Reloaded")})).body,
                                .delay = std::chrono::milliseconds(reloadDelay)};
        });
        ModelJournal tiles(m_state->tileModel());
        QList<bool> loading;
        connect(m_state.get(), &RestaurantScreenState::loadingChanged, this,
                [&] { loading << m_state->isLoading(); });

        // Started but not awaited, so the opening on the next line overtakes it and sets off the
        // second load.
        auto earlier = m_state->loadTablesTask();
        QVERIFY(TestAwait::result(m_app->pos->openShift(100.0)));
        // The test means something only if both loads overlap. If the opening took longer than the
        // earlier delay, the case would not have been tested, and this says so instead of passing.
        QVERIFY2(!earlier.isReady(), "the earlier load ended before the opening: give its reply a longer delay");

        TestAwait::result(std::move(earlier));
        QTRY_VERIFY(!m_state->isLoading());

        QCOMPARE(tableRequests, 2);
        QCOMPARE(names(m_state->tables()), QStringLiteral("Reloaded"));
        QCOMPARE(tiles.mirror, QStringList{"Reloaded"});
        // Shown went straight to Reloaded; the spinner went off once, at the end.
        QCOMPARE(tiles.entries, (QStringList{"remove 0-0", "insert 0-0"}));
        // Both loads announce their start, hence true twice. The overtaken one ends without a
        // signal; otherwise a false would stand between or after these, and the spinner would have
        // stopped too early or been reported twice.
        QCOMPARE(loading, (QList<bool>{true, true, false}));
    }

    void tapOnATileOpensTheTableScreen()
    {
        QSignalSpy pushed(&m_app->navigator, &Navigator::pushed);
        m_state->openTable(7, QStringLiteral("Patio 2"));
        QCOMPARE(m_app->navigator.currentRoute(), QStringLiteral("/restaurant/table"));
        QCOMPARE(pushed.size(), 1);
        // The table's id and name travel as the arguments of the route, the second value of the
        // pushed signal.
        const QVariantMap arguments = pushed.first().at(1).toMap();
        QCOMPARE(arguments.value("tableId").toLongLong(), 7);
        QCOMPARE(arguments.value("tableName").toString(), QStringLiteral("Patio 2"));
    }

    // The order screen may have changed the table's status and bill; other screens did not.
    void closingTheTableScreenReloadsTheFloor_data()
    {
        QTest::addColumn<QString>("closed");
        QTest::addColumn<int>("reloads");
        QTest::newRow("table order") << "/restaurant/table" << 1;
        QTest::newRow("another screen") << "/profile" << 0;
    }
    void closingTheTableScreenReloadsTheFloor()
    {
        QFETCH(QString, closed);
        QFETCH(int, reloads);
        loadFloor(Json::array({table(1, "Before")}));
        // The floor's own route goes below the other screen, so that the pop returns to it as it
        // would in use.
        m_app->navigator.push(QStringLiteral("/restaurant"));
        m_app->navigator.push(closed);
        m_app->server.clearRequests();
        m_app->server.setHandler([](const RecordedRequest &) { return tablesReply(Json::array({table(1, "After")})); });

        // The reload, if there is one, starts within this call: the spinner is checked right after
        // it, without waiting.
        m_app->navigator.pop();

        // A load shows its spinner as it starts.
        QCOMPARE(m_state->isLoading(), reloads > 0);
        QTRY_VERIFY(!m_state->isLoading());
        QCOMPARE(names(m_state->tables()), reloads > 0 ? QStringLiteral("After") : QStringLiteral("Before"));
        QCOMPARE(requestsTo(QStringLiteral("/api/restaurant/tables")), reloads);
    }

    // ---- orders not delivered ----

private:
    // Puts one order in the queue and returns its row id, which markRefused(), retryTask() and
    // discardTask() need. The order lines are passed as JSON text and stored as such. A row counts
    // as waiting until it is marked refused.
    qint64 queueOrder(qint64 tableId, const char *itemsJson, const QString &createdAt)
    {
        Json row = Json::object();
        row["table_id"] = tableId;
        row["items_json"] = itemsJson;
        row["card_number"] = nullptr;
        row["action"] = "save";
        row["created_at"] = createdAt.toStdString();
        row["sync_status"] = 0;
        return TestAwait::result(m_app->restaurantQueue->enqueueRow(row));
    }
    // Counted from the real clock, because the list works out ages from the current time.
    // Milliseconds are kept so that the text can be read back in the same format.
    static QString minutesAgo(int minutes)
    {
        return QDateTime::currentDateTime().addSecs(-60 * minutes).toString(Qt::ISODateWithMs);
    }
    // Kept from queueRefusedAndWaiting() so that a test can work out the clock time shown for the
    // refused order. Calling minutesAgo() again later could fall into the next minute.
    QString m_refusedAt;
    // Reads the list as the view gets it, row by row through the roles, and joins each row into
    // one line so that a single comparison covers both content and order.
    QStringList shownOrders()
    {
        QStringList shown;
        QAbstractListModel *orders = m_state->queue()->orders();
        for (int row = 0; row < orders->rowCount(); ++row) {
            const QModelIndex index = orders->index(row);
            shown << QStringLiteral("%1 | %2 | %3 | %4")
                         .arg(index.data(QueuedOrderModel::TableNameRole).toString(),
                              index.data(QueuedOrderModel::LinesTextRole).toString(),
                              index.data(QueuedOrderModel::AgeTextRole).toString(),
                              index.data(QueuedOrderModel::ReasonRole).toString());
        }
        return shown;
    }
    // A Patio 2 order refused, and a T9 one (a table the floor does not list) waiting.
    qint64 queueRefusedAndWaiting()
    {
        // Only product 8 is stored. That gives its order a proper name, while product 5 in the
        // other order has none and is shown as "Product 5".
        Rows products{Json{{"id", 8}, {"name", "Nasi Kerabu"}, {"price", 14.0}, {"category_id", 1}}};
        TestAwait::result(m_app->database->insertProducts(products));
        m_refusedAt = minutesAgo(135);
        const qint64 refused = queueOrder(2, R"([{"product_id":8,"quantity":2,"price":14,"note":""}])", m_refusedAt);
        TestAwait::result(m_app->restaurantQueue->markRefused(refused, QStringLiteral("Product 8 does not exist.")));
        queueOrder(9, R"([{"product_id":5,"quantity":1,"price":3,"note":""}])", minutesAgo(4));
        // Comes after both orders are queued, because loading the floor is what makes the screen
        // read the queue. The floor also supplies the name "Patio 2" for table 2; it has no table
        // 9.
        loadFloor(searchableFloor());
        // The floor reads them after its tables; callers check what it read.
        QTest::qWaitFor([this] { return m_state->queue()->refusedCount() == 1; }, TestWaits::BoundMs);
        return refused;
    }

private Q_SLOTS:
    void undeliveredOrdersAreCountedAndListedWithWhy()
    {
        queueRefusedAndWaiting();
        QCOMPARE(m_state->queue()->waitingCount(), 1);
        QCOMPARE(m_state->queue()->refusedCount(), 1);
        QCOMPARE(m_state->queue()->summaryText(), QStringLiteral("1 waiting, 1 refused"));
        // The waiting order stands first although it was queued later. The 135 minutes of the
        // refused one are shown as whole hours, 2 h, and "Product 8" in the server's reason is
        // replaced by the product's name.
        QCOMPARE(shownOrders(), (QStringList{"Table 9 | 1 x Product 5 | 4 min ago | Waiting to be sent",
                                             "Patio 2 | 2 x Nasi Kerabu | 2 h ago | Refused: Nasi Kerabu does not exist."}));
        // With the clock time it was queued at.
        const QModelIndex refusedRow = m_state->queue()->orders()->index(1);
        QCOMPARE(refusedRow.data(QueuedOrderModel::TimeTextRole).toString(),
                 QDateTime::fromString(m_refusedAt, Qt::ISODateWithMs).toString(QStringLiteral("HH:mm")));
    }

    void serverReasonsNameTheProductsStaffKnow_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("known") << "Product 8 does not exist." << "Nasi Kerabu does not exist.";
        QTest::newRow("unknown kept") << "Product 99 does not exist." << "Product 99 does not exist.";
        QTest::newRow("two") << "Product 8 and Product 5 are out of stock." << "Nasi Kerabu and Teh O are out of stock.";
        QTest::newRow("no product") << "Table is locked" << "Table is locked";
        // The whole number has to match. Replacing "Product 8" as plain text would turn this into
        // "Nasi Kerabu0 does not exist."
        QTest::newRow("longer number") << "Product 80 does not exist." << "Product 80 does not exist.";
    }
    void serverReasonsNameTheProductsStaffKnow()
    {
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        // The names are handed in directly, so the wording is tested without a database or a
        // queue.
        const QHash<qint64, QString> names{{8, QStringLiteral("Nasi Kerabu")}, {5, QStringLiteral("Teh O")}};
        QCOMPARE(QueuedOrdersState::reasonInNames(reason, names), shown);
    }

    void nothingUndeliveredShowsNothing()
    {
        QSignalSpy changed(m_state->queue(), &QueuedOrdersState::changed);
        loadFloor(searchableFloor());
        // Waits until the queue has been read. Without this the checks below would pass on the
        // starting state, which is empty as well.
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(m_state->queue()->summaryText(), QString());
        QCOMPARE(m_state->queue()->orders()->rowCount(), 0);
    }

    // Queued again as it is; its replay reads the table and puts the row's lines on top of what
    // the table holds unsent then: the old row alone would replace it.
    void retryPutsARefusedOrderOnTopOfWhatTheTableHolds_data()
    {
        QTest::addColumn<bool>("tableReadable");
        QTest::newRow("table read") << true;
        QTest::newRow("table unreadable") << false;
    }
    void retryPutsARefusedOrderOnTopOfWhatTheTableHolds()
    {
        QFETCH(bool, tableReadable);
        const qint64 refused = queueRefusedAndWaiting();
        QCOMPARE(m_state->queue()->refusedCount(), 1);
        // The line the table holds unsent; it has to survive the replay. The next one has already
        // been sent and must not be sent again.
        const Json held = {{"invoice_item_id", 71}, {"id", 5}, {"name", "Teh Tarik"}, {"price", 3.0},
                           {"quantity", 2}, {"sent", false}, {"note", nullptr}};
        const Json cooked = {{"invoice_item_id", 70}, {"id", 5}, {"name", "Teh Tarik"}, {"price", 3.0},
                             {"quantity", 1}, {"sent", true}, {"note", nullptr}};
        // Answers only the read of table 2 in a special way. Other requests, the save among them,
        // get the default reply.
        m_app->server.setHandler([tableReadable, held, cooked](const RecordedRequest &request) {
            if (request.method == "GET" && request.path == QLatin1String("/api/restaurant/tables/2")) {
                return tableReadable ? ScriptedReply{.body = {{"success", true},
                                                              {"data", {{"cart", Json::array({cooked, held})}}}}}
                                     : ScriptedReply{.status = 503, .body = {{"success", false}}};
            }
            return ScriptedReply{};
        });

        TestAwait::result(m_state->queue()->retryTask(refused));

        // The retried order is no longer refused but back among those waiting, even if the table
        // cannot be read afterwards.
        QCOMPARE(m_state->queue()->refusedCount(), 0);
        // At least one read, not exactly one, since the number of times the replay looks at the
        // table is not what is tested.
        QTRY_VERIFY(requestsTo(QStringLiteral("/api/restaurant/tables/2")) >= 1);
        if (!tableReadable) {
            // Waits for the table to be read: sent blind, it could wipe what is held there.
            QTRY_VERIFY(!m_app->pos->syncService().isSyncing());
            QCOMPARE(requestsTo(QStringLiteral("/api/restaurant/tables/2/save")), 0);
            // Both orders are still queued: the retried one and the one for table 9, which was
            // waiting all along.
            QCOMPARE(TestAwait::result(m_app->restaurantQueue->pendingRows()).size(), 2u);
            return;
        }
        QTRY_COMPARE(requestsTo(QStringLiteral("/api/restaurant/tables/2/save")), 1);
        for (const RecordedRequest &request : m_app->server.requests()) {
            if (request.path == QLatin1String("/api/restaurant/tables/2/save")) {
                // The order's own line comes first, then the held one; the sent line is left out.
                // Held lines are turned into order lines: id becomes product_id, and the name and
                // invoice_item_id are dropped. The comparison is on text, so the order of the keys
                // and 14.0 in place of the queued 14 count too.
                QCOMPARE(QString::fromStdString(request.json()["items"].dump()),
                         QStringLiteral(R"([{"product_id":8,"quantity":2,"price":14.0,"note":""},)"
                                        R"({"product_id":5,"quantity":2,"price":3.0,"note":null}])"));
            }
        }
    }

    void discardAsksFirstAndKeepsARecord_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void discardAsksFirstAndKeepsARecord()
    {
        QFETCH(bool, confirmed);
        const qint64 refused = queueRefusedAndWaiting();
        QCOMPARE(m_state->queue()->refusedCount(), 1);
        QString question;
        // Queued, so the answer is given from the event loop and not inside the signal.
        // discardTask() is then really waiting for it, as it would be for a person.
        connect(m_state->queue(), &QueuedOrdersState::confirmationRequested, this,
                [&question, confirmed](ConfirmationDialogState *dialog) {
                    question = dialog->text();
                    dialog->answer(confirmed);
                }, Qt::QueuedConnection);
        OutputCapture output;

        TestAwait::result(m_state->queue()->discardTask(refused));

        QCOMPARE(question, QStringLiteral("Patio 2: 2 x Nasi Kerabu (Nasi Kerabu does not exist.) will never reach the "
                                          "kitchen or the bill. Discard it?"));
        QCOMPARE(m_state->queue()->refusedCount(), confirmed ? 0 : 1);
        // The database is checked as well as the screen: after a cancel the row is still there,
        // and after a confirmation it is gone.
        QCOMPARE(TestAwait::result(m_app->restaurantQueue->refusedRows()).size(), confirmed ? 0u : 1u);
        // The log line, with the row id, table and items, is what remains of a discarded order. It
        // must not appear when staff cancelled.
        QCOMPARE(output.joined().contains(QStringLiteral("Refused queued order %1 discarded by staff: Patio 2: 2 x Nasi Kerabu").arg(refused)),
                 confirmed);
        // The waiting order is no business of Discard.
        QCOMPARE(m_state->queue()->waitingCount(), 1);
    }

    void ageOfAQueuedOrder_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        // The values lie close to where the unit changes: 59 minutes are still minutes, and 47
        // hours are still hours, not one day. The negative age stands for an order stamped ten
        // minutes ahead of the clock, which must not give a negative text.
        QTest::newRow("seconds") << 20 << "just now";
        QTest::newRow("minutes") << 59 * 60 << "59 min ago";
        QTest::newRow("hours") << 47 * 3600 << "47 h ago";
        QTest::newRow("days") << 3 * 86400 << "3 days ago";
        QTest::newRow("clock set back") << -600 << "just now";
    }
    void ageOfAQueuedOrder()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        // A fixed time is passed in, so the result does not depend on when the test runs.
        const QDateTime now(QDate(2026, 12, 19), QTime(12, 0));
        QCOMPARE(QueuedOrdersState::ageText(now.addSecs(-seconds).toString(Qt::ISODateWithMs), now), text);
    }
};

// Runs with a QCoreApplication and no window system, which is enough because the screen state and
// its models are tested without a view. The moc include that follows is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRestaurantScreen)
#include "test_restaurant_screen.moc"
