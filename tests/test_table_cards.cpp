// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"
#include "await_task.h"
#include "output_capture.h"
#include "screens/table/card_reader_key_listener.h"
#include "screens/table/card_search_dialog_state.h"
#include "screens/table/restaurant_table_screen_state.h"
#include "screens/table/table_card_link.h"
#include "waits.h"
#include "widgets/card_wedge.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// QTest::addColumn and QFETCH handle column values through Qt's meta-type system, hence these
// declarations for the two types used as columns below. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(Json)

namespace {

// The closing slash belongs to the prefix, so keys of m_replies and entries of cardRequests()
// start without one, as in "uid/04A1B2".
const QString kCardsPath = QStringLiteral("/api/restaurant/proximity/");

// A null number or uid leaves its key out of the row instead of writing a JSON null: card(2,
// nullptr, nullptr) gives only id and name. The number is a Json, so a test can also send it as a
// JSON number, as card(3, 1001, nullptr) does.
Json card(Json id, Json number, Json uid)
{
    Json row = Json::object();
    row["id"] = std::move(id);
    if (!number.is_null()) {
        row["custom_number"] = std::move(number);
    }
    if (!uid.is_null()) {
        row["uid"] = std::move(uid);
    }
    row["name"] = "Holder";
    return row;
}

// Wraps data in the reply the link counts as success. Several tests name a QSignalSpy "found" too,
// which hides this function from there on, so they have to build their replies above that
// declaration.
ScriptedReply found(Json data, std::chrono::milliseconds delay = 0ms)
{
    return {.body = {{"success", true}, {"data", std::move(data)}}, .delay = delay};
}

// Takes the first argument of each recorded emission, in order of emission, so it fits only
// signals whose first argument is the text to compare.
QStringList texts(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &signal : spy) {
        list << signal.at(0).toString();
    }
    return list;
}

// One key-down event per character, as wedge_data writes them.
QStringList keys(const QString &characters)
{
    QStringList list;
    for (const QChar c : characters) {
        list << QString(c);
    }
    return list;
}

} // namespace

// The table order screen's card link: the keyboard-emulating reader's buffer, look-ups by UID
// (typed or read over PC/SC), validation of a typed number and the card search dialog, against
// a loopback server whose replies can be held back, so that overlapping requests answer out of
// order.
class TestTableCards : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;
    // Built on the API and hardware that m_app owns. Members are destroyed in reverse order of
    // declaration, so standing after m_app makes the link go first; cleanup() keeps the same
    // order.
    std::unique_ptr<TableCardLink> m_link;
    // Path under kCardsPath ("uid/04A1B2", "search") -> reply; unscripted ones answer
    // {"success": true}.
    QHash<QString, ScriptedReply> m_replies;

    // Lists the card requests in the order recorded, with the prefix cut off and the raw query put
    // back, as in "search?query=lim". Requests to other paths are skipped, so they cannot upset
    // the comparisons.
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

    // Creates the dialog straight on the API, without a TableCardLink. The query is handed over
    // with its blanks, which lets the tests see that _search() trims it.
    std::unique_ptr<CardSearchDialogState> searchDialog(const QString &query)
    {
        auto dialog = std::make_unique<CardSearchDialogState>(*m_app->api);
        dialog->setQuery(query);
        return dialog;
    }

    // Gives one line per model row, the number and the UID text joined by a blank, as in "VIP-0001
    // UID: 04A1B2". The "UID: " part comes from the model's role, not from here.
    static QStringList shownCards(const CardSearchDialogState &dialog)
    {
        QStringList rows;
        // The cast is there only to call results() on a const dialog; the model is then just read.
        const QAbstractItemModel &model = *const_cast<CardSearchDialogState &>(dialog).results();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            rows << model.data(index, ProximityCardModel::CustomNumberRole).toString() + QLatin1Char(' ')
                        + model.data(index, ProximityCardModel::UidTextRole).toString();
        }
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        // Fresh services also mean an empty request record and a reader count of zero, on which
        // the exact comparisons in the tests rely.
        m_app = std::make_unique<AppServices>();
        m_replies.clear();
        // The key is the path without its query, so one "search" entry answers every search text.
        // A path shorter than the prefix gives an empty key, which no test scripts, and gets the
        // default reply.
        m_app->server.setHandler([this](const RecordedRequest &request) {
            return m_replies.value(request.path.mid(kCardsPath.size()), ScriptedReply{});
        });
        m_link = std::make_unique<TableCardLink>(*m_app->api, *m_app->hardware, nullptr);
    }
    void cleanup()
    {
        // The link goes before the services it was built on.
        m_link.reset();
        m_app.reset();
    }

    // ---- the keyboard-emulating reader's buffer ----

    // Events: "x" a key-down with that character, "r:x" a repeat, "enter", "r:enter", "none" a
    // key without a character.
    void wedge_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("uids");
        QTest::addColumn<QString>("buffer");
        // Six characters are the shortest read that counts; the next row, with five, sits just
        // below that limit. Enter empties the buffer in both cases.
        QTest::newRow("six characters and Enter") << keys("04A1B2") + QStringList{"enter"} << QStringList{"04A1B2"}
                                                  << "";
        QTest::newRow("five characters and Enter are dropped")
            << keys("04A1B") + QStringList{"enter"} << QStringList{} << "";
        // Were the five characters kept after their Enter, the second read would come out as
        // "12345ABCDEF".
        QTest::newRow("after a short read the buffer starts over")
            << keys("12345") + QStringList{"enter"} + keys("ABCDEF") + QStringList{"enter"} << QStringList{"ABCDEF"}
            << "";
        // The repeated Enter falls after "ABC". If it counted, it would cut the read into two
        // halves of three characters, both too short, and no UID would come out.
        QTest::newRow("blanks, keys without a character and repeats are not read")
            << QStringList{"A", "r:A", "r:A", " ", "none", "\t", "B", "C", "r:enter", "D", "E", "F", "enter"}
            << QStringList{"ABCDEF"} << "";
        // There are five letters here, one below the minimum, so counting even one of the control
        // characters would make a read of six and fail the row.
        QTest::newRow("control characters are not read")
            << QStringList{"\x01", "A", "B", "\b", "C", "D", "E", "\x1b", "enter"} << QStringList{} << "";
        // A to Y is 25 letters; the oldest five, A to E, fall out and F to Y remain.
        QTest::newRow("25 characters and Enter keep the last 20")
            << keys("ABCDEFGHIJKLMNOPQRSTUVWXY") + QStringList{"enter"} << QStringList{"FGHIJKLMNOPQRSTUVWXY"} << "";
        // The limit of 20 applies while keys come in and does not wait for Enter.
        QTest::newRow("without Enter the buffer keeps the last 20")
            << keys("ABCDEFGHIJKLMNOPQRSTUVWXY") << QStringList{} << "FGHIJKLMNOPQRSTUVWXY";
    }
    void wedge()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, uids);
        QFETCH(QString, buffer);
        // A new buffer for each row, so nothing is left over from the row before.
        CardWedge wedge;
        QStringList read;

        for (const QString &event : events) {
            std::optional<QString> uid;
            // The arguments of key() are repeat, Enter and text, in that order. "r:enter" has to
            // be matched before the general "r:" branch, which would otherwise pass it on as a
            // repeated key with the text "enter".
            if (event == QLatin1String("enter")) {
                uid = wedge.key(false, true, QStringLiteral("\r"));
            } else if (event == QLatin1String("r:enter")) {
                uid = wedge.key(true, true, QStringLiteral("\r"));
            } else if (event == QLatin1String("none")) {
                uid = wedge.key(false, false, QString());
            } else if (event.startsWith(QLatin1String("r:"))) {
                uid = wedge.key(true, false, event.mid(2));
            } else {
                uid = wedge.key(false, false, event);
            }
            // key() returns a value only when a key press completes a long enough read; for all
            // other keys the optional is empty.
            if (uid) {
                read << *uid;
            }
        }

        QCOMPARE(read, uids);
        QCOMPARE(wedge.buffer(), buffer);
    }

    // The window's key presses as the listener passes them on: Return and the keypad's Enter
    // both end a read, a held key's repeats do not count, and nothing reaches the link once
    // the listener is off or gone.
    void windowKeys_data()
    {
        QTest::addColumn<int>("enterKey");
        QTest::addColumn<bool>("repeatFirst");
        QTest::addColumn<QString>("listener"); // "on", "off", "gone"
        QTest::addColumn<QStringList>("notices");
        // The first notice comes with the Enter key, the second with the server's reply.
        const QStringList scanned{"NFC Scanned: 04A1B2C3", "Card linked via NFC."};
        QTest::newRow("Return") << int(Qt::Key_Return) << false << "on" << scanned;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false << "on" << scanned;
        QTest::newRow("a repeated key is read once") << int(Qt::Key_Return) << true << "on" << scanned;
        QTest::newRow("listener off") << int(Qt::Key_Return) << false << "off" << QStringList{};
        QTest::newRow("listener gone") << int(Qt::Key_Return) << false << "gone" << QStringList{};
    }
    void windowKeys()
    {
        QFETCH(int, enterKey);
        QFETCH(bool, repeatFirst);
        QFETCH(QString, listener);
        QFETCH(QStringList, notices);
        m_replies.insert(QStringLiteral("uid/04A1B2C3"), found(card(1, "VIP-0001", "04A1B2C3")));
        QQuickWindow window;
        auto keyListener = std::make_unique<CardReaderKeyListener>();
        // The window is declared before the listener and so outlives it in every row.
        keyListener->setWindow(&window);
        keyListener->setCards(m_link.get());
        keyListener->setEnabled(listener != QLatin1String("off"));
        if (listener == QLatin1String("gone")) {
            // The window stays alive and still gets the key presses below, so this row shows that
            // a destroyed listener leaves no hook behind that acts on them.
            keyListener.reset();
        }
        QSignalSpy shown(m_link.get(), &TableCardLink::notice);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack. It goes straight to the window object, which is why the window need not be shown
        // or have the focus.
        const auto press = [&window](int key, const QString &text, bool repeat) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, repeat);
            QCoreApplication::sendEvent(&window, &event);
        };

        for (const QChar c : QStringLiteral("04A1B2C3")) {
            // Maps a character to its Qt key code: '4' becomes Qt::Key_0 + 4 and 'C' becomes
            // Qt::Key_A + 2. This holds only for digits and the capitals A to Z, which is all the
            // string contains.
            const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.unicode() - 'A');
            press(key, QString(c), false);
            // Repeats just the first key, "0". If it counted, the UID would be "004A1B2C3" and
            // both the notice and the request path would differ.
            if (repeatFirst) {
                press(key, QString(c), true);
                repeatFirst = false;
            }
        }
        press(enterKey, QStringLiteral("\r"), false);

        // Enter starts a look-up that nobody here can await, so the test polls until its notices
        // are in. For the rows expecting none the condition holds at once.
        QTRY_COMPARE(texts(shown).size(), notices.size());
        QCOMPARE(texts(shown), notices);
        QCOMPARE(cardRequests(), notices.isEmpty() ? QStringList{} : QStringList{"uid/04A1B2C3"});
    }

    // ---- look-up by UID ----

    void uidLookUp_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("known card") << 200 << QByteArray(R"({"success":true,"data":{"uid":"04A1B2","custom_number":"VIP-0001"}})")
                                    << QStringList{"VIP-0001"} << "Card linked via NFC.";
        QTest::newRow("number as a number") << 200 << QByteArray(R"({"success":true,"data":{"custom_number":1001}})")
                                            << QStringList{"1001"} << "Card linked via NFC.";
        QTest::newRow("card without a number empties the field")
            << 200 << QByteArray(R"({"success":true,"data":{"uid":"04A1B2"}})") << QStringList{""}
            << "Card linked via NFC.";
        QTest::newRow("not linked") << 200 << QByteArray(R"({"success":false})") << QStringList{}
                                    << "Card not found in database.";
        QTest::newRow("success not the boolean true") << 200 << QByteArray(R"({"success":"true","data":{}})")
                                                      << QStringList{} << "Card not found in database.";
        QTest::newRow("404 with the server's message")
            << 404 << QByteArray(R"({"success":false,"message":"Card not found."})") << QStringList{}
            << "NFC Error: Card not found.";
        QTest::newRow("500 without a message") << 500 << QByteArray() << QStringList{}
                                               << "NFC Error: The server answered with status 500.";
    }
    void uidLookUp()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, numbers);
        QFETCH(QString, outcome);
        m_replies.insert(QStringLiteral("uid/04A1B2"), {.status = status, .rawBody = body.isEmpty() ? " " : body});
        QSignalSpy found(m_link.get(), &TableCardLink::cardNumberFound);
        QSignalSpy shown(m_link.get(), &TableCardLink::notice);

        TestAwait::result(m_link->lookUpUid(QStringLiteral("04A1B2")));

        QCOMPARE(cardRequests(), QStringList{"uid/04A1B2"});
        QCOMPARE(texts(found), numbers);
        QCOMPARE(texts(shown), (QStringList{"NFC Scanned: 04A1B2", outcome}));
    }

    void newestUidLookUpWins_data()
    {
        QTest::addColumn<ScriptedReply>("earlierReply");
        QTest::newRow("earlier card found") << found(card(1, "VIP-0001", "04AAAAAA"), 300ms);
        QTest::newRow("earlier card refused") << ScriptedReply{.status = 404, .delay = 300ms};
    }
    void newestUidLookUpWins()
    {
        QFETCH(ScriptedReply, earlierReply);
        m_replies.insert(QStringLiteral("uid/04AAAAAA"), earlierReply);
        m_replies.insert(QStringLiteral("uid/04BBBBBB"), found(card(2, "VIP-0002", "04BBBBBB")));
        QSignalSpy found(m_link.get(), &TableCardLink::cardNumberFound);
        QSignalSpy shown(m_link.get(), &TableCardLink::notice);

        auto earlier = m_link->lookUpUid(QStringLiteral("04AAAAAA"));
        auto newer = m_link->lookUpUid(QStringLiteral("04BBBBBB"));
        TestAwait::result(std::move(newer));
        QCOMPARE(texts(found), QStringList{"VIP-0002"});
        TestAwait::result(std::move(earlier));

        // The earlier reply came last and changed nothing.
        QCOMPARE(cardRequests(), (QStringList{"uid/04AAAAAA", "uid/04BBBBBB"}));
        QCOMPARE(texts(found), QStringList{"VIP-0002"});
        QCOMPARE(texts(shown), (QStringList{"NFC Scanned: 04AAAAAA", "NFC Scanned: 04BBBBBB", "Card linked via NFC."}));
    }

    void linkGoneBeforeTheReplyShowsNothing()
    {
        m_replies.insert(QStringLiteral("uid/04A1B2"), ScriptedReply{.body = {{"success", true}}, .hold = true});
        QStringList shown;
        int found = 0;
        connect(m_link.get(), &TableCardLink::notice, this, [&shown](const QString &text) { shown << text; });
        connect(m_link.get(), &TableCardLink::cardNumberFound, this, [&found] { ++found; });

        auto lookingUp = m_link->lookUpUid(QStringLiteral("04A1B2"));
        QVERIFY(m_app->server.waitForRequests(1));
        m_link.reset();
        m_app->server.releaseHeldReplies();
        TestAwait::result(std::move(lookingUp));

        QCOMPARE(shown, QStringList{"NFC Scanned: 04A1B2"});
        QCOMPARE(found, 0);
    }

    // ---- the PC/SC reader ----

    void scanLooksUpTheCardRead()
    {
        m_app->cardReader.uid = QStringLiteral("04C3D4E5");
        m_app->cardReader.hold = true;
        m_replies.insert(QStringLiteral("uid/04C3D4E5"), found(card(3, "MBR-1001", "04C3D4E5")));
        QSignalSpy found(m_link.get(), &TableCardLink::cardNumberFound);
        QSignalSpy shown(m_link.get(), &TableCardLink::notice);

        auto scanning = m_link->scanNfcCardTask();
        QCOMPARE(texts(shown), QStringList{"Please scan the NFC card now."});
        // A second press while the reader waits does nothing.
        TestAwait::result(m_link->scanNfcCardTask());
        m_app->cardReader.release();
        TestAwait::result(std::move(scanning));

        QCOMPARE(m_app->cardReader.reads, 1);
        QCOMPARE(cardRequests(), QStringList{"uid/04C3D4E5"});
        QCOMPARE(texts(found), QStringList{"MBR-1001"});
        QCOMPARE(texts(shown),
                 (QStringList{"Please scan the NFC card now.", "NFC Scanned: 04C3D4E5", "Card linked via NFC."}));

        // The reader is free again.
        m_app->cardReader.hold = false;
        TestAwait::result(m_link->scanNfcCardTask());
        QCOMPARE(m_app->cardReader.reads, 2);
    }

    void scanWithoutACardShowsOnlyThePrompt()
    {
        m_app->cardReader.fail = true;
        QSignalSpy found(m_link.get(), &TableCardLink::cardNumberFound);
        QSignalSpy shown(m_link.get(), &TableCardLink::notice);
        OutputCapture output;

        TestAwait::result(m_link->scanNfcCardTask());

        QCOMPARE(texts(shown), QStringList{"Please scan the NFC card now."});
        QCOMPARE(output.lines(), QStringList{"NFC Error: Exception: no card in time"});
        QVERIFY(cardRequests().isEmpty());
        QCOMPARE(found.size(), 0);
    }

    // ---- validation of a typed number ----

    void validate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("notices");
        const QStringList asked{"custom-number/VIP-0001"};
        QTest::newRow("blank field asks nothing") << "   " << 200 << QByteArray() << QStringList{} << QStringList{};
        QTest::newRow("known number, trimmed") << "  VIP-0001 " << 200 << QByteArray(R"({"success":true,"data":{}})")
                                               << asked << QStringList{"Card linked successfully."};
        QTest::newRow("2xx refusal") << "VIP-0001" << 200 << QByteArray(R"({"success":false,"message":"Blocked"})")
                                     << asked << QStringList{"Card not found"};
        QTest::newRow("404 with a message") << "VIP-0001" << 404
                                            << QByteArray(R"({"success":false,"message":"Card is blocked."})") << asked
                                            << QStringList{"Card is blocked."};
        QTest::newRow("404 without a message") << "VIP-0001" << 404 << QByteArray(R"({"success":false})") << asked
                                               << QStringList{"Card not found"};
        QTest::newRow("reply not an object") << "VIP-0001" << 200 << QByteArray("[1]") << asked
                                             << QStringList{"Exception: The card reply is not an object."};
    }
    void validate()
    {
        QFETCH(QString, field);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, notices);
        m_replies.insert(QStringLiteral("custom-number/VIP-0001"), {.status = status, .rawBody = body});
        QSignalSpy found(m_link.get(), &TableCardLink::cardNumberFound);
        QSignalSpy shown(m_link.get(), &TableCardLink::notice);

        TestAwait::result(m_link->validateCardTask(field));

        QCOMPARE(cardRequests(), requests);
        QCOMPARE(texts(shown), notices);
        // Validation never touches the field.
        QCOMPARE(found.size(), 0);
    }

    void validationWithoutAServerShowsTheTransportError()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        ApiService api(m_app->store, ApiConfig{.builtInBaseUrl = QStringLiteral("http://127.0.0.1:%1/api/").arg(port)});
        TestAwait::result(api.waitInit());
        TableCardLink link(api, *m_app->hardware, nullptr);
        QSignalSpy shown(&link, &TableCardLink::notice);

        TestAwait::result(link.validateCardTask(QStringLiteral("VIP-0001")));

        QCOMPARE(shown.size(), 1);
        QVERIFY2(texts(shown).first().startsWith(QLatin1String("Connection refused")), qPrintable(texts(shown).first()));
    }

    void newestValidationWins()
    {
        m_replies.insert(QStringLiteral("custom-number/VIP-0001"),
                         {.status = 404, .body = {{"success", false}, {"message", "Card is blocked."}}, .delay = 300ms});
        m_replies.insert(QStringLiteral("custom-number/VIP-0002"), found(Json::object()));
        QSignalSpy shown(m_link.get(), &TableCardLink::notice);

        auto earlier = m_link->validateCardTask(QStringLiteral("VIP-0001"));
        auto newer = m_link->validateCardTask(QStringLiteral("VIP-0002"));
        TestAwait::result(std::move(newer));
        TestAwait::result(std::move(earlier));

        QCOMPARE(cardRequests(), (QStringList{"custom-number/VIP-0001", "custom-number/VIP-0002"}));
        QCOMPARE(texts(shown), QStringList{"Card linked successfully."});
    }

    // ---- the search dialog ----

    void blankSearchAsksNothing()
    {
        const auto dialog = searchDialog(QStringLiteral("   "));

        TestAwait::result(dialog->searchTask());

        QVERIFY(cardRequests().isEmpty());
        QVERIFY(!dialog->isSearching());
        // Nothing was searched for.
        QVERIFY(!dialog->showsNoCards());
    }

    void searchListsTheCards()
    {
        m_replies.insert(QStringLiteral("search"),
                         found(Json::array({card(1, "VIP-0001", "04A1B2"), card(2, nullptr, nullptr), card(3, 1001, nullptr)})));
        const auto dialog = searchDialog(QStringLiteral(" lim "));

        auto searching = dialog->searchTask();
        QVERIFY(dialog->isSearching());
        QVERIFY(!dialog->showsNoCards());
        TestAwait::result(std::move(searching));

        QVERIFY(!dialog->isSearching());
        QCOMPARE(cardRequests(), QStringList{"search?query=lim"});
        QCOMPARE(shownCards(*dialog), (QStringList{"VIP-0001 UID: 04A1B2", "Unknown UID: -", "1001 UID: -"}));
        QVERIFY(!dialog->showsNoCards());
    }

    void searchFindingNothingSaysSo()
    {
        m_replies.insert(QStringLiteral("search"), found(Json::array()));
        const auto dialog = searchDialog(QStringLiteral("nobody"));

        TestAwait::result(dialog->searchTask());

        QVERIFY(dialog->showsNoCards());
        // Emptying the query takes the text away.
        dialog->setQuery(QString());
        QVERIFY(!dialog->showsNoCards());
    }

    void failedSearchKeepsTheList_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::newRow("server error") << ScriptedReply{.status = 500};
        QTest::newRow("refused") << ScriptedReply{.body = {{"success", false}, {"data", Json::array()}}};
        QTest::newRow("data not a list") << ScriptedReply{.body = {{"success", true}, {"data", "none"}}};
    }
    void failedSearchKeepsTheList()
    {
        QFETCH(ScriptedReply, reply);
        m_app->server.enqueue(found(Json::array({card(1, "VIP-0001", "04A1B2")})));
        m_app->server.enqueue(reply);
        const auto dialog = searchDialog(QStringLiteral("vip"));
        TestAwait::result(dialog->searchTask());

        TestAwait::result(dialog->searchTask());

        QCOMPARE(cardRequests().size(), 2);
        QCOMPARE(shownCards(*dialog), QStringList{"VIP-0001 UID: 04A1B2"});
        QVERIFY(!dialog->isSearching());
    }

    void newestSearchWins()
    {
        // The first search's reply arrives after the second's.
        m_app->server.enqueue(found(Json::array({card(1, "VIP-0001", "04A1B2")}), 300ms));
        m_app->server.enqueue(found(Json::array({card(2, "MBR-1001", "04C3D4")})));
        const auto dialog = searchDialog(QStringLiteral("vip"));

        auto earlier = dialog->searchTask();
        QVERIFY(m_app->server.waitForRequests(1));
        dialog->setQuery(QStringLiteral("mbr"));
        auto newer = dialog->searchTask();
        TestAwait::result(std::move(newer));
        QVERIFY(!dialog->isSearching());
        TestAwait::result(std::move(earlier));

        QCOMPARE(cardRequests(), (QStringList{"search?query=vip", "search?query=mbr"}));
        QCOMPARE(shownCards(*dialog), QStringList{"MBR-1001 UID: 04C3D4"});
        QVERIFY(!dialog->isSearching());
    }

    void searchDialogGoneBeforeTheReply()
    {
        m_app->server.enqueue({.body = {{"success", true}, {"data", Json::array()}}, .hold = true});
        auto dialog = searchDialog(QStringLiteral("vip"));

        auto searching = dialog->searchTask();
        QVERIFY(m_app->server.waitForRequests(1));
        dialog.reset();
        m_app->server.releaseHeldReplies();
        // Ends without touching the dialog it outlived.
        TestAwait::result(std::move(searching));
    }

    // ---- the table order screen ----

    // A card chosen in the search goes to the field and is validated; one without a number
    // empties the field and validates nothing. The screen shows the link's notices.
    void chosenCardFillsTheScreensField_data()
    {
        QTest::addColumn<Json>("chosen");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("with a number") << card(1, "VIP-0001", "04A1B2") << "VIP-0001"
                                       << QStringList{"search?query=vip", "custom-number/VIP-0001"}
                                       << QStringList{"Card linked successfully."};
        QTest::newRow("without a number") << card(2, nullptr, "04C3D4") << "" << QStringList{"search?query=vip"}
                                          << QStringList{};
    }
    void chosenCardFillsTheScreensField()
    {
        QFETCH(Json, chosen);
        QFETCH(QString, field);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, notices);
        m_replies.insert(QStringLiteral("search"), found(Json::array({card(9, "OTHER", "04FFFF"), chosen})));
        RestaurantTableScreenState screen(*m_app->api, *m_app->pos, *m_app->database, *m_app->restaurantQueue, *m_app->display,
                                          m_app->navigator, *m_app->hardware, LocalKitchenPrinterService::Limits{});
        screen.setCardNumberText(QStringLiteral("typed before"));
        QSignalSpy shown(&screen, &RestaurantTableScreenState::notice);
        QPointer<CardSearchDialogState> dialog;
        connect(screen.cards(), &TableCardLink::cardSearchRequested, this,
                [&dialog](CardSearchDialogState *asked) { dialog = asked; });

        auto choosing = screen.cards()->searchCardsDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Search Proximity Card"));
        dialog->setQuery(QStringLiteral("vip"));
        TestAwait::result(dialog->searchTask());
        dialog->choose(1);
        TestAwait::result(std::move(choosing));

        QCOMPARE(screen.cardNumberText(), field);
        QCOMPARE(cardRequests(), requests);
        QCOMPARE(texts(shown), notices);
        QTRY_VERIFY(!dialog);
    }

    void dismissedSearchLeavesTheField()
    {
        RestaurantTableScreenState screen(*m_app->api, *m_app->pos, *m_app->database, *m_app->restaurantQueue, *m_app->display,
                                          m_app->navigator, *m_app->hardware, LocalKitchenPrinterService::Limits{});
        screen.setCardNumberText(QStringLiteral("typed before"));
        connect(screen.cards(), &TableCardLink::cardSearchRequested, this,
                [](CardSearchDialogState *dialog) { dialog->dismiss(); });

        TestAwait::result(screen.cards()->searchCardsDialog());

        QCOMPARE(screen.cardNumberText(), QStringLiteral("typed before"));
        QVERIFY(cardRequests().isEmpty());
    }

    // A screen made without a card reader answers the scan button with its error line only.
    void screenWithoutAReaderScansNothing()
    {
        RestaurantTableScreenState screen(*m_app->api, *m_app->pos, *m_app->database, *m_app->restaurantQueue, *m_app->display,
                                          m_app->navigator, LocalKitchenPrinterService::Limits{});
        QSignalSpy shown(&screen, &RestaurantTableScreenState::notice);
        OutputCapture output;

        TestAwait::result(screen.cards()->scanNfcCardTask());

        QCOMPARE(output.lines(), QStringList{"NFC Error: Exception: No card reader on this terminal."});
        QCOMPARE(texts(shown), QStringList{"Please scan the NFC card now."});
        QCOMPARE(m_app->cardReader.reads, 0);
    }

    void readerKeysFillTheScreensField()
    {
        m_replies.insert(QStringLiteral("uid/04A1B2C3"), found(card(1, "VIP-0001", "04A1B2C3")));
        RestaurantTableScreenState screen(*m_app->api, *m_app->pos, *m_app->database, *m_app->restaurantQueue, *m_app->display,
                                          m_app->navigator, *m_app->hardware, LocalKitchenPrinterService::Limits{});
        QSignalSpy shown(&screen, &RestaurantTableScreenState::notice);

        for (const QChar c : QStringLiteral("04A1B2C3")) {
            screen.cards()->handleKeyEvent(false, false, QString(c));
        }
        screen.cards()->handleKeyEvent(false, true, QStringLiteral("\r"));

        QTRY_COMPARE(screen.cardNumberText(), QStringLiteral("VIP-0001"));
        QTRY_COMPARE(texts(shown), (QStringList{"NFC Scanned: 04A1B2C3", "Card linked via NFC."}));
    }
};

// Provides main() with an application object and the event loop that the tasks and QTRY macros
// need. The class with Q_OBJECT is defined in this source file, so moc's output has to be included
// after it, or its meta-object code would be missing when linking.
QTEST_MAIN(TestTableCards)
#include "test_table_cards.moc"
