// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"
#include "await_task.h"
#include "screens/shift/close_shift_dialog_state.h"
#include "screens/shift/shift_management_dialogs_state.h"
#include "screens/shift/shift_management_overlay.h"
#include "widgets/confirmation_dialog_state.h"
#include "waits.h"

#include <QLocale>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// Lets a ScriptedReply be a column of a test table: openBillsAskBeforeTheClose_data stores one in
// each row and QFETCH takes it out again. The macro specialises a Qt template, so it has to stay
// outside the anonymous namespace below.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Compared with the third argument of the notice signal wherever a request is refused or an entry
// is rejected.
const QColor kRed(QStringLiteral("#D32F2F"));

// Builds the status answer of an open shift around the given summary. The order in which the keys
// are added matters: reportShowsTheSummary compares the raw text, which lists them in this order,
// so a key added or moved here changes that expected text too. The session id 42 shows up there as
// well.
Json statusReply(Json summary, bool canManageSession = true)
{
    Json body = Json::object();
    body["success"] = true;
    body["is_open"] = true;
    body["can_manage_session"] = canManageSession;
    body["session"] = {{"id", 42}};
    body["summary"] = std::move(summary);
    return body;
}

// The figures agree with each other: 100 opening cash + 50.5 cash sales - 20 net cash gives the
// expected 130.5. The dialog takes expected_cash as sent, so a change to one figure here does not
// move the others. The null card amount is deliberate input for the breakdown, where it shows as
// RM 0.00.
Json fullSummary()
{
    return Json::parse(R"({
        "opened_by": "Aisyah", "opened_at": "2026-12-15T08:05:00", "opening_cash": 100,
        "cash_sales": 50.5, "net_cash_transaction": -20, "total_sales": 180.75,
        "payment_breakdown": {"cash": 120, "tng": 30.5, "card": null},
        "total_discount": 4.25, "expected_cash": 130.5,
        "debug": {"payments_count": 7, "session_store_id": 3}})");
}

} // namespace

// Each private slot is a test of its own, and a slot ending in _data supplies the rows for the
// slot it is named after. A test queues the server's replies first, runs the state object's task
// to its end with TestAwait::result, and then looks at the state's texts, the signals it sent, the
// recorded requests and whether the shift counts as open in pos.
class TestShiftDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;

    // Makes a dialog without starting its fetch, so that a test can type something or queue a
    // reply first. The limit is how long the fetch may wait for the status; the default of 5 s is
    // far above the delays scripted here, and fetchGivesUpAtItsLimit passes 50 ms to reach it
    // quickly.
    std::unique_ptr<CloseShiftDialogState> dialog(std::chrono::milliseconds limit = 5s)
    {
        return std::make_unique<CloseShiftDialogState>(*m_app->pos, *m_app->api, limit);
    }

    // A dialog after its first fetch answered with summary.
    std::unique_ptr<CloseShiftDialogState> fetchedDialog(Json summary, bool canManageSession = true)
    {
        // Has to be queued before fetchTask sends its request. The answer also marks the shift as
        // open in pos and fills in the counted cash, so with fullSummary a test that types nothing
        // closes the day with 130.50.
        m_app->server.enqueue({.body = statusReply(std::move(summary), canManageSession)});
        auto state = dialog();
        TestAwait::result(state->fetchTask());
        return state;
    }

private Q_SLOTS:
    // Qt Test runs this before every test and again before every data row, so queued replies,
    // recorded requests and the open or closed shift do not carry over from one row to the next.
    void init() { m_app = std::make_unique<AppServices>(); }
    // Runs after a failed test too. The dialogs and overlays are locals of the tests and are gone
    // by then, so they do not outlive the services they were given.
    void cleanup() { m_app.reset(); }

    // ---- open-shift overlay ----

    void openingCash_data()
    {
        // The opening amount is lenient: what cannot be read becomes 0 and a negative figure goes
        // through. The counted cash at the close is strict, and countedCashToClose_data expects
        // "abc" and "-5" to be refused there.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("sent");
        QTest::newRow("pre-filled") << "0.00" << 0.0;
        QTest::newRow("amount") << "150.50" << 150.5;
        QTest::newRow("blanks around") << " 7 " << 7.0;
        QTest::newRow("empty counts as 0") << "" << 0.0;
        QTest::newRow("not a number counts as 0") << "abc" << 0.0;
        QTest::newRow("negative sent as it is") << "-20" << -20.0;
    }
    // Follows the typed text into the request body. Reading it with get<double> also proves that
    // it was sent as a JSON number, since a string there would throw: " 7 " has to arrive as 7,
    // not as text.
    void openingCash()
    {
        QFETCH(QString, typed);
        QFETCH(double, sent);
        OpenShiftOverlayState overlay(*m_app->pos);
        QSignalSpy opened(&overlay, &OpenShiftOverlayState::shiftOpened);
        QSignalSpy notices(&overlay, &OpenShiftOverlayState::notice);
        m_app->server.enqueue({.body = {{"success", true}}});

        TestAwait::result(overlay.startShiftTask(typed));

        QCOMPARE(m_app->server.requests().last().path, QStringLiteral("/api/pos/open-shift"));
        QCOMPARE(m_app->server.requests().last().json()["opening_cash"].get<double>(), sent);
        QCOMPARE(opened.size(), 1);
        QVERIFY(notices.isEmpty());
        QVERIFY(m_app->pos->isOpen());
    }

    void openingRefused_data()
    {
        // Which text staff see depends on the body rather than on the status: a message in the
        // body is shown as it is, with 200 as with 422, and the general text about the connection
        // stands in when there is none.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused with the server's reason")
            << 200 << QByteArray(R"({"success":false,"message":"Only supervisors may open the day"})")
            << "Only supervisors may open the day";
        QTest::newRow("refused without a reason")
            << 200 << QByteArray(R"({"success":false})") << "Failed to open shift. Please check your connection.";
        QTest::newRow("error status with a message")
            << 422 << QByteArray(R"({"message":"Shift already open on till 2"})") << "Shift already open on till 2";
    }
    // A refusal has to end in exactly one notice and no shiftOpened. The loading flag matters as
    // much as the text: while it is set a further press is ignored, so a flag left behind would
    // make a second attempt impossible.
    void openingRefused()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        OpenShiftOverlayState overlay(*m_app->pos);
        QSignalSpy opened(&overlay, &OpenShiftOverlayState::shiftOpened);
        QSignalSpy notices(&overlay, &OpenShiftOverlayState::notice);
        m_app->server.enqueue({.status = status, .rawBody = body});

        TestAwait::result(overlay.startShiftTask(QStringLiteral("10")));

        QVERIFY(opened.isEmpty());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), notice);
        QCOMPARE(notices.first().at(1).toInt(), 4000);
        QCOMPARE(notices.first().at(2).value<QColor>(), kRed);
        QVERIFY(!m_app->pos->isOpen());
        // The button is free again.
        QVERIFY(!m_app->pos->isLoading());
    }

    void secondPressWhileOpeningIsIgnored()
    {
        OpenShiftOverlayState overlay(*m_app->pos);
        QSignalSpy opened(&overlay, &OpenShiftOverlayState::shiftOpened);
        // The delay keeps the first request under way while the second press is made. One reply is
        // enough because the second press must not reach the server.
        m_app->server.enqueue({.body = {{"success", true}}, .delay = 100ms});

        // The task runs up to its request as soon as it is called, which is why isLoading is
        // already true on the next line. It is kept unawaited so that the second call overlaps it;
        // that call finishes at once without sending, and only then is the first awaited.
        auto first = overlay.startShiftTask(QStringLiteral("5"));
        QVERIFY(m_app->pos->isLoading());
        TestAwait::result(overlay.startShiftTask(QStringLiteral("5")));
        TestAwait::result(std::move(first));

        QCOMPARE(m_app->server.requests().size(), 1);
        QCOMPARE(opened.size(), 1);
    }

    // ---- close-day dialog: fetch ----

    void fetchFillsTheCountedCashWithTheExpectedCash()
    {
        // Without the delay there would be no dependable moment in which to see loading() as true.
        m_app->server.enqueue({.body = statusReply(fullSummary()), .delay = 50ms});
        auto state = dialog();
        // Typed before the fetch to show that the answer overwrites it: 999 becomes the expected
        // 130.5, written with two decimals as 130.50.
        state->setCountedCash(QStringLiteral("999"));

        auto fetching = state->fetchTask();
        QVERIFY(state->loading());
        TestAwait::result(std::move(fetching));

        QVERIFY(!state->loading());
        QVERIFY(!state->fetchError());
        QCOMPARE(state->countedCash(), QStringLiteral("130.50"));

        // Refresh Metrics replaces what was typed since.
        state->setCountedCash(QStringLiteral("120"));
        m_app->server.enqueue({.body = statusReply({{"expected_cash", 90}, {"opened_by", "Aisyah"}})});
        TestAwait::result(state->fetchTask());
        QCOMPARE(state->countedCash(), QStringLiteral("90.00"));
    }

    void fetchGivesUpAtItsLimit()
    {
        // The reply is held back, so nothing but the dialog's own limit can end the fetch. The 50
        // ms given below appear in the message as 0.05 seconds.
        m_app->server.enqueue({.hold = true});
        auto state = dialog(50ms);
        state->setCountedCash(QStringLiteral("12"));

        TestAwait::result(state->fetchTask());

        QVERIFY(!state->loading());
        QCOMPARE(state->fetchError().value_or(QString()),
                 QStringLiteral("Failed to fetch shift data: Exception: The shift status did not arrive within "
                                "0.05 seconds."));
        // Reset to the expected cash as it stands (none has arrived) before the failure shows.
        QCOMPARE(state->countedCash(), QStringLiteral("0.00"));
        QVERIFY(state->showErrorBox());
        // The optional may be dereferenced here because the comparison above leaves the test when
        // no error is set.
        QCOMPARE(state->errorText(), *state->fetchError());
        // Not while the fetch failed.
        QVERIFY(!state->showServerUpdate());
    }

    void expectedCashThatIsNotANumberFailsTheFetch()
    {
        // The expected cash has to be a JSON number; the text "150.00" is an error even though it
        // reads like one. The table list is more tolerant: openBillsAskBeforeTheClose_data has a
        // grand_total of "10.5" as text that counts as 10.50.
        auto state = fetchedDialog({{"opened_by", "Aisyah"}, {"expected_cash", "150.00"}});
        QCOMPARE(state->fetchError().value_or(QString()),
                 QStringLiteral("Failed to fetch shift data: Exception: The summary's expected_cash is not a "
                                "number: 150.00"));
        QVERIFY(!state->loading());
    }

    void failedStatusRequestShowsInTheRawData()
    {
        // A status of 500 is an answer, unlike the timeout above: fetchError stays empty, the
        // failure is shown inside the raw data, and the dialog reports no session and a shift that
        // is not open.
        m_app->server.enqueue({.status = 500});
        auto state = dialog();
        TestAwait::result(state->fetchTask());

        QVERIFY(!state->fetchError());
        QVERIFY(state->rawText().startsWith(QStringLiteral("Raw Response: {error: ")));
        QVERIFY(state->rawText().contains(QStringLiteral(", base_url: ") + m_app->api->baseUrl() + "}"));
        QVERIFY(state->rawText().contains(QStringLiteral("\n\nSession ID: NONE\nIs Shift Open: false\n")));
        QVERIFY(state->showServerUpdate());
    }

    // ---- close-day dialog: figures ----

    void variance_data()
    {
        // The variance is counted minus expected, so a shortage is negative: 149.90 - 150 gives RM
        // -0.10. It counts as balanced while the unrounded difference is smaller than one cent
        // either way.
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("variance");
        QTest::addColumn<bool>("balanced");
        QTest::newRow("exact") << 150.0 << "150.00" << "RM 0.00" << true;
        QTest::newRow("ten cents short") << 150.0 << "149.90" << "RM -0.10" << false;
        QTest::newRow("below a cent over") << 150.0 << "150.004" << "RM 0.00" << true;
        // In binary floating point 150.00 - 150.01 comes out as about -0.00999999999999, just
        // inside the one cent limit. The text is rounded and says RM -0.01 while the state is
        // balanced; rounding before the comparison would turn this row round.
        QTest::newRow("one cent short, unrounded just below 0.01") << 150.01 << "150.00" << "RM -0.01" << true;
        QTest::newRow("over") << 150.0 << "200" << "RM 50.00" << false;
        QTest::newRow("not a number counts as 0") << 150.0 << "abc" << "RM -150.00" << false;
        QTest::newRow("thousands separated") << 1234.5 << "1,234.50" << "RM 0.00" << true;
        QTest::newRow("nothing expected, nothing counted") << 0.0 << "" << "RM 0.00" << true;
    }
    void variance()
    {
        QFETCH(double, expected);
        QFETCH(QString, counted);
        QFETCH(QString, variance);
        QFETCH(bool, balanced);
        auto state = fetchedDialog({{"opened_by", "Aisyah"}, {"expected_cash", expected}});

        // Has to come after the fetch, which would overwrite it with the expected cash. The
        // variance then follows the typed text without another request.
        state->setCountedCash(counted);

        QCOMPARE(state->varianceText(), variance);
        QCOMPARE(state->varianceBalanced(), balanced);
    }

    void reportShowsTheSummary()
    {
        auto state = fetchedDialog(fullSummary());

        QCOMPARE(state->openedBy(), QStringLiteral("Aisyah"));
        QCOMPARE(state->openTime(), QStringLiteral("15 Dec 2026, 08:05 AM"));
        QCOMPARE(state->openingCashText(), QStringLiteral("RM 100.00"));
        QCOMPARE(state->cashSalesText(), QStringLiteral("RM 50.50"));
        QVERIFY(state->showNetCash());
        QCOMPARE(state->netCashText(), QStringLiteral("RM -20.00"));
        QCOMPARE(state->totalSalesText(), QStringLiteral("RM 180.75"));
        QVERIFY(state->showBreakdown());
        QStringList lines;
        for (const QVariant &line : state->breakdown()) {
            lines << line.toMap().value("method").toString() + ' ' + line.toMap().value("amount").toString();
        }
        // Method names are put in capitals and keep the order of the server's object; sorted by
        // name, CARD would come first. The null amount still gets its line, with RM 0.00.
        QCOMPARE(lines, (QStringList{"CASH RM 120.00", "TNG RM 30.50", "CARD RM 0.00"}));
        QCOMPARE(state->totalDiscountText(), QStringLiteral("RM 4.25"));
        QCOMPARE(state->expectedText(), QStringLiteral("RM 130.50"));
        QCOMPARE(state->debugLine(), QStringLiteral("Debug: Payments found: 7. Store: 3"));
        QVERIFY(!state->showServerUpdate());
        QVERIFY(!state->showErrorBox());
        QVERIFY(!state->showRestricted());
        QVERIFY(state->canClose());
        // The whole answer is written as key: value without quotes, nested objects included,
        // followed by the session and the base URL. It mirrors statusReply and fullSummary key by
        // key, so a change to either has to be repeated here.
        QCOMPARE(state->rawText(),
                 QStringLiteral("Raw Response: {success: true, is_open: true, can_manage_session: true, session: {id: "
                                "42}, summary: {opened_by: Aisyah, opened_at: 2026-12-15T08:05:00, opening_cash: 100, "
                                "cash_sales: 50.5, net_cash_transaction: -20, total_sales: 180.75, payment_breakdown: "
                                "{cash: 120, tng: 30.5, card: null}, total_discount: 4.25, expected_cash: 130.5, "
                                "debug: {payments_count: 7, session_store_id: 3}}}\n\nSession ID: 42\nIs Shift Open: "
                                "true\nBase URL: ")
                     + m_app->api->baseUrl());
    }

    void oldServerWithoutFigures()
    {
        auto state = fetchedDialog(Json::object());

        QCOMPARE(state->openedBy(), QStringLiteral("Checking..."));
        QCOMPARE(state->openTime(), QStringLiteral("N/A"));
        QCOMPARE(state->openingCashText(), QStringLiteral("RM 0.00"));
        QCOMPARE(state->expectedText(), QStringLiteral("RM 0.00"));
        QCOMPARE(state->countedCash(), QStringLiteral("0.00"));
        QVERIFY(!state->showNetCash());
        QVERIFY(!state->showBreakdown());
        QCOMPARE(state->debugLine(), QStringLiteral("Debug: Payments found: ?. Store: ?"));
        QVERIFY(state->showServerUpdate());
    }

    void openTime_data()
    {
        // The column holds JSON source, quotes included, so that one table can carry a null, a
        // string and a bare number. Null means no time is known and gives N/A; a value that is
        // there but cannot be read as a time gives Invalid Date.
        QTest::addColumn<QByteArray>("openedAt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("missing") << QByteArray("null") << "N/A";
        QTest::newRow("afternoon") << QByteArray(R"("2026-05-03T13:45:10")") << "03 May 2026, 01:45 PM";
        QTest::newRow("midnight hour") << QByteArray(R"("2026-01-05T00:07:00.123")") << "05 Jan 2026, 12:07 AM";
        QTest::newRow("zone kept as written") << QByteArray(R"("2026-12-15T20:30:00.000000Z")")
                                              << "15 Dec 2026, 08:30 PM";
        QTest::newRow("space between date and time") << QByteArray(R"("2026-12-15 13:45:00")")
                                                     << "15 Dec 2026, 01:45 PM";
        QTest::newRow("unparsable") << QByteArray(R"("yesterday")") << "Invalid Date";
        QTest::newRow("not a text") << QByteArray("12345") << "Invalid Date";
    }
    void openTime()
    {
        QFETCH(QByteArray, openedAt);
        QFETCH(QString, shown);
        // Month names and AM/PM stay English whatever the terminal's language.
        const QLocale before;
        // German would write Dez and Mai for the months, so a text built with the default locale
        // fails the rows for December and May.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = CloseShiftDialogState::openTimeText(Json::parse(openedAt.toStdString()));
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave German as the default for the tests that follow.
        QLocale::setDefault(before);
        QCOMPARE(text, shown);
    }

    void netCashRowOnlyWhenNotZero_data()
    {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<bool>("shown");
        QTest::newRow("zero") << QByteArray(R"({"net_cash_transaction":0})") << false;
        QTest::newRow("missing") << QByteArray(R"({})") << false;
        // The row depends on the amount being other than zero, not on it being positive: -20 has
        // to show, while 0 and a missing figure hide it alike.
        QTest::newRow("cash out") << QByteArray(R"({"net_cash_transaction":-20})") << true;
    }
    void netCashRowOnlyWhenNotZero()
    {
        QFETCH(QByteArray, summary);
        QFETCH(bool, shown);
        auto state = fetchedDialog(Json::parse(summary.toStdString()));
        QCOMPARE(state->showNetCash(), shown);
    }

    void userWhoMayNotCloseSeesTheRestriction()
    {
        // The refusal to manage the session comes from the server's answer. It blocks the close
        // but not the report, so the expected cash is still shown.
        auto state = fetchedDialog(fullSummary(), false);
        QVERIFY(state->showRestricted());
        QVERIFY(!state->canClose());
        QCOMPARE(state->expectedText(), QStringLiteral("RM 130.50"));

        // The button is disabled; a press that slips through sends nothing.
        m_app->server.clearRequests();
        // Calls the task directly, past the disabled button, to show that it checks the permission
        // itself. A request sent anyway would be recorded and fail the next line.
        TestAwait::result(state->completeDayCloseTask());
        QVERIFY(m_app->server.requests().isEmpty());
    }

    void errorBoxPrefersTheLatestMessage()
    {
        Json summary = fullSummary();
        // An error inside the summary is shown with the prefix "Calculation Error: " but does not
        // stop the close. The refusal from the close then takes its place in the box, without a
        // prefix.
        summary["error"] = "Division by zero";
        auto state = fetchedDialog(summary);
        QVERIFY(state->showErrorBox());
        QCOMPARE(state->errorText(), QStringLiteral("Calculation Error: Division by zero"));

        m_app->server.enqueue({.body = {{"success", false}, {"message", "Till still has open tables"}}});
        TestAwait::result(state->completeDayCloseTask());
        QCOMPARE(state->errorText(), QStringLiteral("Till still has open tables"));
    }

    void refreshRawStatusOnlyAsksForTheStatus()
    {
        auto state = fetchedDialog(fullSummary());
        state->setCountedCash(QStringLiteral("77"));
        m_app->server.clearRequests();
        // The new summary has no expected_cash. With fetchTask the typed 77 would be replaced;
        // refreshRawStatus has to leave it alone while still taking over the new name.
        m_app->server.enqueue({.body = statusReply({{"opened_by", "Ben"}})});
        QSignalSpy changed(state.get(), &CloseShiftDialogState::changed);

        state->refreshRawStatus();

        // refreshRawStatus hands back no task to await, so the test keeps the event loop running
        // until the answer has arrived. The checks below rely on this wait.
        QTRY_COMPARE(state->openedBy(), QStringLiteral("Ben"));
        QCOMPARE(m_app->server.requests().size(), 1);
        QCOMPARE(m_app->server.requests().first().path, QStringLiteral("/api/pos/shift-status"));
        QCOMPARE(state->countedCash(), QStringLiteral("77"));
        QVERIFY(!state->loading());
        QVERIFY(!changed.isEmpty());
    }

    // ---- close-day dialog: closing ----

    void completeDayCloseClosesTheShift()
    {
        auto state = fetchedDialog(fullSummary());
        // A difference does not hold up the close: 129.90 is sent against an expected 130.50,
        // along with the note.
        state->setCountedCash(QStringLiteral("129.90"));
        state->setNote(QStringLiteral("Ten cents short"));
        QSignalSpy notices(state.get(), &CloseShiftDialogState::notice);
        QSignalSpy finished(state.get(), &CloseShiftDialogState::finished);
        m_app->server.enqueue({.body = {{"success", true}}});

        TestAwait::result(state->completeDayCloseTask());

        const RecordedRequest &request = m_app->server.requests().last();
        QCOMPARE(request.path, QStringLiteral("/api/pos/close-shift"));
        QCOMPARE(request.json()["closing_cash"].get<double>(), 129.9);
        QCOMPARE(request.json()["note"].get<std::string>(), "Ten cents short");
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("Shift closed successfully. Report emailed to admin."));
        QCOMPARE(notices.first().at(1).toInt(), 4000);
        QCOMPARE(finished.size(), 1);
        // The argument true tells the listener that the day was closed. closeFailure checks the
        // counterpart, where finished is not sent at all.
        QCOMPARE(finished.first().at(0).toBool(), true);
        QVERIFY(!m_app->pos->isOpen());
    }

    // Tables still owing are listed, and the close asks first while there are any, or while
    // nobody knows.
    void openBillsAskBeforeTheClose_data()
    {
        QTest::addColumn<ScriptedReply>("tables");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("unknown");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("closed");

        // Wraps a table list in the answer the server gives for it. The tables below differ in
        // status and total: Bar 2 is occupied with a total of 0 and is not listed, so being
        // occupied does not by itself make a bill open.
        auto floor = [](Json tables) { return ScriptedReply{.body = {{"success", true}, {"data", std::move(tables)}}}; };
        const Json free = {{"id", 1}, {"name", "Patio 1"}, {"status", "available"}, {"grand_total", nullptr}};
        const Json owing = {{"id", 2}, {"name", "Patio 2"}, {"status", "occupied"}, {"grand_total", 42.3}};
        const Json owingToo = {{"id", 3}, {"name", "Bar 1"}, {"status", "occupied"}, {"grand_total", "10.5"}};
        const Json paidUp = {{"id", 4}, {"name", "Bar 2"}, {"status", "occupied"}, {"grand_total", 0}};

        QTest::newRow("none open") << floor({free, paidUp}) << QStringList() << QString() << QString() << false << true;
        QTest::newRow("one open, closed anyway")
            << floor({free, owing}) << QStringList{"Patio 2 RM 42.30"} << QString()
            << "A table still has an open bill:\nPatio 2  RM 42.30\n\nClose the day anyway?" << true << true;
        // Tables keep the server's order, and the heading changes from "A table still has" to a
        // count when there is more than one. The list column has one space before the amount
        // because the test joins it so; the question itself has two.
        QTest::newRow("two open, not closed")
            << floor({owing, free, owingToo}) << QStringList{"Patio 2 RM 42.30", "Bar 1 RM 10.50"} << QString()
            << "2 tables still have open bills:\nPatio 2  RM 42.30\nBar 1  RM 10.50\n\nClose the day anyway?" << false
            << false;
        QTest::newRow("list refused")
            << ScriptedReply{.body = {{"success", false}, {"message", "No"}}} << QStringList()
            << "The open bills could not be checked: Exception: The server did not list the tables."
            << "The open bills could not be checked: Exception: The server did not list the tables.\n\n"
               "Close the day anyway?"
            << true << true;
        // The failure's own wording follows the fixed beginning of the text, so this row leaves
        // both text columns empty and the test checks the beginning and the number of questions
        // instead.
        QTest::newRow("server down, not closed")
            << ScriptedReply{.status = 503} << QStringList() << QString() << QString() << false << false;
    }
    void openBillsAskBeforeTheClose()
    {
        QFETCH(ScriptedReply, tables);
        QFETCH(QStringList, listed);
        QFETCH(QString, unknown);
        QFETCH(QString, question);
        QFETCH(bool, confirm);
        QFETCH(bool, closed);

        auto state = fetchedDialog(fullSummary());
        const bool serverDown = tables.status == 503;
        m_app->server.enqueue(tables);
        // The close does not ask for the tables itself; it goes by what this call found. That is
        // why the rows that are not confirmed expect no request whatsoever after it.
        TestAwait::result(state->fetchOpenBills());
        QStringList shown;
        for (const QVariant &bill : state->openBills()) {
            shown << bill.toMap().value("name").toString() + " " + bill.toMap().value("amount").toString();
        }
        QCOMPARE(shown, listed);
        if (serverDown) {
            QVERIFY(state->openBillsUnknown().startsWith("The open bills could not be checked: "));
        } else {
            QCOMPARE(state->openBillsUnknown(), unknown);
        }

        QStringList asked;
        // Answers the question from within the signal, as a press on the dialog's button would, so
        // that completeDayCloseTask can run to its end. Without an answer the task awaited below
        // would have nothing to go on.
        connect(state.get(), &CloseShiftDialogState::confirmationRequested, this, [&](ConfirmationDialogState *ask) {
            asked << ask->text();
            QCOMPARE(ask->confirmText(), QStringLiteral("Close Day"));
            ask->answer(confirm);
        });
        // Queued for each row, including those that must not close: a close sent by mistake would
        // then succeed and show up in both the request count and isOpen.
        m_app->server.enqueue({.body = {{"success", true}}});
        const qsizetype requestsBefore = m_app->server.requests().size();
        TestAwait::result(state->completeDayCloseTask());
        if (serverDown) {
            QCOMPARE(asked.size(), 1);
        } else {
            QCOMPARE(asked, question.isEmpty() ? QStringList() : QStringList{question});
        }
        QCOMPARE(m_app->server.requests().size() > requestsBefore, closed);
        QCOMPARE(m_app->pos->isOpen(), !closed);
    }

    // The counted cash as people type it; anything that is no amount is refused before
    // anything is sent.
    void countedCashToClose_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("sent"); // negative: refused

        // Blanks around the amount are dropped and commas are accepted between groups of three
        // digits, so " 1,234,567.05 " is sent as 1234567.05.
        QTest::newRow("plain") << "1234.5" << 1234.5;
        QTest::newRow("thousands separated") << "1,234.50" << 1234.5;
        QTest::newRow("millions") << " 1,234,567.05 " << 1234567.05;
        QTest::newRow("whole") << "980" << 980.0;
        QTest::newRow("cents only") << ".50" << 0.5;
        QTest::newRow("empty") << "" << -1.0;
        // The variance treats "abc" and an empty field as 0 so that it has something to show. For
        // the close that would report an empty till, so both are refused here.
        QTest::newRow("words") << "abc" << -1.0;
        // The comma leaves a group of two digits, 23, before the decimal mark. Simply removing
        // commas would send 123.45 for what may be a typing slip.
        QTest::newRow("misplaced separator") << "1,23.45" << -1.0;
        QTest::newRow("separator after the mark") << "1234.5,0" << -1.0;
        QTest::newRow("two marks") << "12.3.4" << -1.0;
        QTest::newRow("negative") << "-5" << -1.0;
        QTest::newRow("exponent") << "1e3" << -1.0;
        QTest::newRow("currency written in") << "RM 50" << -1.0;
    }
    void countedCashToClose()
    {
        QFETCH(QString, typed);
        QFETCH(double, sent);
        auto state = fetchedDialog(fullSummary());
        state->setCountedCash(typed);
        QSignalSpy notices(state.get(), &CloseShiftDialogState::notice);
        m_app->server.clearRequests();
        m_app->server.enqueue({.body = {{"success", true}}});

        TestAwait::result(state->completeDayCloseTask());

        if (sent >= 0) {
            QVERIFY(state->countedCashError().isEmpty());
            // Exactly one request, the close itself: as fetchOpenBills was not called, there is
            // neither a table list to fetch nor a question to answer.
            QCOMPARE(m_app->server.requests().size(), 1);
            QCOMPARE(m_app->server.requests().first().json()["closing_cash"].get<double>(), sent);
            QVERIFY(!m_app->pos->isOpen());
            return;
        }
        const QString refusal = QStringLiteral("Enter the counted cash as an amount, such as 1,234.50.");
        // The refusal is reported twice, as the field's own error and as a red notice, and the
        // shift stays open with nothing sent.
        QCOMPARE(state->countedCashError(), refusal);
        QVERIFY(m_app->server.requests().isEmpty());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), refusal);
        QCOMPARE(notices.first().at(2).value<QColor>(), kRed);
        QVERIFY(m_app->pos->isOpen());
    }

    void closeFailure_data()
    {
        // The text is chosen as in openingRefused_data: the body's message first, whatever the
        // status, and otherwise a general one, which for the close speaks of the network.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused with a reason") << 200 << QByteArray(R"({"success":false,"message":"Owner only"})")
                                               << "Owner only";
        QTest::newRow("refused without a reason") << 200 << QByteArray(R"({"success":false})")
                                                  << "Failed to close shift. Please check network.";
        QTest::newRow("error status") << 500 << QByteArray(R"({"message":"Report mailer down"})")
                                      << "Report mailer down";
    }
    void closeFailure()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        auto state = fetchedDialog(fullSummary());
        state->setCountedCash(QStringLiteral("100"));
        state->setNote(QStringLiteral("note"));
        QSignalSpy notices(state.get(), &CloseShiftDialogState::notice);
        QSignalSpy finished(state.get(), &CloseShiftDialogState::finished);
        m_app->server.enqueue({.status = status, .rawBody = body});

        TestAwait::result(state->completeDayCloseTask());

        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), notice);
        QCOMPARE(notices.first().at(2).value<QColor>(), kRed);
        // A finished signal here would tell the listener that the dialog is done. It has to stay
        // silent so that the counted cash and the note are still there for another attempt.
        QVERIFY(finished.isEmpty());
        // The dialog stays with every entry.
        QCOMPARE(state->countedCash(), QStringLiteral("100"));
        QCOMPARE(state->note(), QStringLiteral("note"));
        QVERIFY(m_app->pos->isOpen());
    }

    void closedDialogIgnoresLateAnswers()
    {
        auto state = fetchedDialog(fullSummary());
        m_app->server.enqueue({.body = {{"success", true}}, .delay = 100ms});
        auto closing = state->completeDayCloseTask();
        // The dialog is destroyed while its close request is still waiting on the 100 ms delay.
        // The task has to finish without touching the destroyed state, and the late answer must
        // still mark the shift as closed in pos.
        state.reset();
        TestAwait::result(std::move(closing));
        QVERIFY(!m_app->pos->isOpen());
    }

    // ---- opening the dialog ----

    void showingTheDialogStartsItsFetchAndCancelEndsIt()
    {
        ShiftManagementDialogsState dialogs(*m_app->pos, *m_app->api);
        QSignalSpy requested(&dialogs, &ShiftManagementDialogsState::dialogRequested);
        // Queued before the dialog is shown, because showing it starts the fetch without a further
        // call.
        m_app->server.enqueue({.body = statusReply(fullSummary())});

        dialogs.showCloseShiftDialog();

        QCOMPARE(requested.size(), 1);
        // The test does not own this dialog. The QPointer turns null when the object is deleted,
        // which is how the last line sees that cancel got rid of it; a plain pointer would be left
        // dangling.
        QPointer<CloseShiftDialogState> shown = requested.first().at(0).value<CloseShiftDialogState *>();
        QVERIFY(shown);
        QVERIFY(shown->loading());
        QTRY_VERIFY(!shown->loading());
        QCOMPARE(shown->countedCash(), QStringLiteral("130.50"));

        shown->cancel();
        // Waits rather than checking at once, so the deletion may also happen on a later pass of
        // the event loop.
        QTRY_VERIFY(!shown);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file included below
// belongs with it: the Q_OBJECT class is defined in a .cpp file, and its meta-object code has to
// be compiled in here.
QTEST_GUILESS_MAIN(TestShiftDialogs)
#include "test_shift_dialogs.moc"
