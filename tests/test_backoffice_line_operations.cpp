// SPDX-License-Identifier: GPL-3.0-or-later
#include "backoffice_process.h"
#include "json_compare.h"
#include "waits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <memory>
#include <optional>

namespace {

// One HTTP reply, taken out of its QNetworkReply. A default-made one, with status 0 and a null
// body, is what finish() returns when the wait runs out, so a status check then fails as an
// ordinary comparison.
struct Answer
{
    int status = 0;
    // Parsed without exceptions: a reply that isn't JSON leaves a discarded value here instead of
    // throwing.
    Json body;
    QByteArray etag;
};

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// The seed's dishes the tests order.
constexpr qint64 NasiLemak = 1;
constexpr qint64 CharKwayTeow = 4;

// The seed's tables T1 to T14 have the ids 1 to 14.
constexpr qint64 T3 = 3;
constexpr qint64 T5 = 5;
constexpr qint64 T7 = 7;
constexpr qint64 T8 = 8;
constexpr qint64 T9 = 9;
constexpr qint64 T10 = 10;
constexpr qint64 T11 = 11;
constexpr qint64 T12 = 12;

// Stands for "this terminal never loaded the line". It makes keyedItem() leave out the base fields
// altogether, which a base quantity of 0 would not do.
constexpr qint64 NoBase = -1;

// A fresh random key on each call, so lines made by different helpers or terminals don't meet
// under one key unless a test reuses it on purpose.
QString newKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One line of a keyed save: the dish, the quantity now, its key, and what this terminal showed
// when it loaded it (no base: the line was added here).
Json keyedItem(qint64 productId, qint64 quantity, const QString &key, qint64 baseQuantity = NoBase,
               const QString &note = {}, std::optional<QString> baseNote = std::nullopt)
{
    Json item = {{"product_id", productId},
                 {"quantity", quantity},
                 {"price", 1.0},
                 {"note", note.toStdString()},
                 {"line_uuid", key.toStdString()}};
    // Both base fields go in together or not at all: a baseNote passed along with NoBase is
    // dropped.
    if (baseQuantity != NoBase) {
        item["base_quantity"] = baseQuantity;
        // Without a baseNote the save claims that the terminal showed no comment. With the default
        // empty note this means the comment was left alone.
        item["base_note"] = baseNote.value_or(QString()).toStdString();
    }
    return item;
}

// The presence of "invoice_id" is what makes a save keyed, even when its value is null: save()
// looks for the member, not for its value. A null bill is what a table without an open bill gives.
Json keyedSave(const Json &bill, const Json &items, const Json &removed = Json::array())
{
    return {{"items", items}, {"custom_card_number", nullptr}, {"invoice_id", bill}, {"removed", removed}};
}

// The base quantity tells how many units the terminal saw when it removed the line. If the line
// has 3 units by then and the base is 2, one unit stays on it.
Json removal(const QString &key, qint64 baseQuantity)
{
    return {{"line_uuid", key.toStdString()}, {"base_quantity", baseQuantity}};
}

// A save as terminals without line keys send it: one line, no bill named.
Json legacySave(qint64 productId, qint64 quantity)
{
    // Neither the line nor the body names anything from the table, so save() adds the table's
    // version to such a body.
    const Json line = {{"product_id", productId}, {"quantity", quantity}, {"price", 1.0}, {"note", ""}};
    return {{"items", Json::array({line})}, {"custom_card_number", nullptr}};
}

// The body names one line and removes none; the other lines on the bill are not mentioned and so
// stay as they are.
Json savingLine(const Json &bill, const Json &item)
{
    return keyedSave(bill, Json::array({item}));
}

// The list of items is empty, so the save adds and changes nothing besides the removal.
Json removingLine(const Json &bill, const QString &key, qint64 baseQuantity)
{
    return keyedSave(bill, Json::array(), Json::array({removal(key, baseQuantity)}));
}

// Throws when an element is not a string, which fails the running case. A null value has nothing
// to loop over and gives an empty list.
QStringList textsOf(const Json &array)
{
    QStringList texts;
    for (const Json &text : array) {
        texts << QString::fromStdString(text.get<std::string>());
    }
    return texts;
}

// Anything but a string becomes an empty QString, so a missing token or message shows up as a
// failed check rather than as an exception.
QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

} // namespace

// Order lines named by key from the till to the bill, checked over HTTP against the built back
// office: each change lands on the line it names, on the bill it was made on, beside another
// terminal's changes.
class TestBackofficeLineOperations : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackofficeProcess> m_backoffice;
    // Works asynchronously: replies make progress while an event loop runs, which is what the wait
    // in finish() provides.
    QNetworkAccessManager m_network;
    QString m_waiter;       // a waiter's token
    QString m_otherWaiter;  // another waiter's, on another terminal
    QString m_cashier;      // settles and moves bills

    // Signs in without a token, so the request has neither an Authorization nor a terminal header.
    // A refused sign-in gives an empty string, which init() checks for.
    QString signIn(const char *staffId)
    {
        const Answer answer = send("POST", QStringLiteral("login"), {{"login", staffId}}, {});
        return textOf(jsonMember(answer.body, "token"));
    }

    // Starts a request and returns without waiting. The caller owns the reply and passes it to
    // finish() while still holding it; keeping the two steps apart lets a test have two requests
    // under way at once.
    std::unique_ptr<QNetworkReply> begin(const QByteArray &method, const QString &path, const Json &body,
                                         const QString &token, const Headers &headers = {})
    {
        QNetworkRequest request(QUrl(m_backoffice->apiUrl() + QLatin1Char('/') + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            // The terminal id comes from the first eight characters of the token: one sign-in
            // keeps the same terminal through a case, and the two waiters count as two terminals
            // as long as those characters differ.
            request.setRawHeader("X-Terminal-Id", "terminal-" + token.left(8).toUtf8());
        }
        for (const auto &[name, value] : headers) {
            request.setRawHeader(name, value);
        }
        // A null body is sent as no bytes at all. Dumping it would send the text "null" instead.
        const QByteArray bytes = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
        return std::unique_ptr<QNetworkReply>(m_network.sendCustomRequest(request, method, bytes));
    }

    // Runs the event loop until the reply is done or the bound has passed. It neither deletes the
    // reply nor aborts it; that is left to the owner.
    static Answer finish(QNetworkReply &reply)
    {
        if (!QTest::qWaitFor([&] { return reply.isFinished(); }, TestWaits::BoundMs)) {
            return {};
        }
        // Refusals such as 409 or 422 come through here like successes, with their body. When no
        // HTTP response arrived at all, the status attribute is invalid and toInt() makes it 0.
        const QByteArray bytes = reply.readAll();
        return {reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false),
                reply.rawHeader("ETag")};
    }

    Answer send(const QByteArray &method, const QString &path, const Json &body, const QString &token,
                const Headers &headers = {})
    {
        // The temporary reply lives until the end of this full expression, so it outlasts the wait
        // inside finish().
        return finish(*begin(method, path, body, token, headers));
    }

    // The step brings its own slash: 3 and "/save" give "restaurant/tables/3/save", and no step
    // gives the table itself.
    static QString tablePath(qint64 tableId, const char *step = "")
    {
        return QStringLiteral("restaurant/tables/%1%2").arg(tableId).arg(QLatin1String(step));
    }

    // A plain save names the version of the table as its terminal just read it, as a till does.
    Answer save(qint64 tableId, const Json &body, const QString &token)
    {
        // The version is read just before the post, so a plain save through this helper is neither
        // blind nor stale. Tests that want either of those call send() directly.
        const Headers read = body.contains("invoice_id") ? Headers{} : Headers{{"If-Match", version(tableId)}};
        return send("POST", tablePath(tableId, "/save"), body, token, read);
    }

    // Makes a new request on each call, as do the helpers built on it. A value meant to show an
    // earlier state has to be kept in a variable before the change.
    Json details(qint64 tableId) { return jsonMember(send("GET", tablePath(tableId), nullptr, m_waiter).body, "data"); }

    // Null when the table has no open bill, and then usable as it is as the bill of a keyed save
    // that opens one.
    Json bill(qint64 tableId) { return jsonMember(details(tableId), "invoice_id"); }

    // The version is the ETag of the table's details, so any test can compare it with the ETag
    // that a save returns.
    QByteArray version(qint64 tableId) { return send("GET", tablePath(tableId), nullptr, m_waiter).etag; }

    Json cart(qint64 tableId) { return jsonMember(details(tableId), "cart"); }

    // The line of that key on the table's bill; null when there is none.
    Json lineOf(qint64 tableId, const QString &key)
    {
        for (const Json &line : cart(tableId)) {
            // A line from a plain save has a null key, which equals no string, so it is passed
            // over.
            if (line.at("line_uuid") == key.toStdString()) {
                return line;
            }
        }
        // Becomes a JSON null. Calling at() on it throws, so callers that go on to read a member
        // rely on the line being there.
        return nullptr;
    }

    // Gives 0 for a missing line too; a test that has to tell the two apart looks at lineOf()
    // itself.
    qint64 unitsOf(qint64 tableId, const QString &key)
    {
        const Json line = lineOf(tableId, key);
        return line.is_null() ? 0 : line.at("quantity").get<qint64>();
    }

    // The units on the table's lines with another key than that one.
    qint64 unitsBesides(qint64 tableId, const QString &key)
    {
        qint64 units = 0;
        for (const Json &line : cart(tableId)) {
            // Lines with a null key count here as well, since null differs from every string.
            if (line.at("line_uuid") != key.toStdString()) {
                units += line.at("quantity").get<qint64>();
            }
        }
        return units;
    }

    // Every unit on the table's bill (a key is never empty).
    qint64 allUnits(qint64 tableId) { return unitsBesides(tableId, QString()); }

    // A new line saved on the table's bill (or a new bill) by the other waiter; returns its key.
    QString addLine(qint64 tableId, qint64 productId, qint64 quantity)
    {
        // On a table without a bill, bill() gives null and the save opens one; otherwise the line
        // joins the open bill. An empty result means that the save was refused.
        const QString key = newKey();
        const Json items = Json::array({keyedItem(productId, quantity, key)});
        return save(tableId, keyedSave(bill(tableId), items), m_otherWaiter).status == 200 ? key : QString();
    }

    Json moveBody(qint64 source, qint64 target) const
    {
        return {{"source_table_id", source}, {"target_table_id", target}};
    }

    // The split names lines by their item id, not by their key, so the id is looked up first; this
    // throws if the key is not on the table. The version is read at the same time, so the split is
    // never stale by the test's own doing.
    Answer split(qint64 tableId, qint64 targetTableId, const QString &key, qint64 units)
    {
        const Json moved = {{"id", lineOf(tableId, key).at("invoice_item_id")}, {"quantity", units}};
        const Json body = {{"target_table_id", targetTableId}, {"items", Json::array({moved})}};
        return send("POST", tablePath(tableId, "/split"), body, m_cashier, {{"If-Match", version(tableId)}});
    }

    // Without a bill the body names none and the version alone ties the settlement to what is on
    // the table.
    Answer settle(qint64 tableId, const Json &bill = nullptr)
    {
        Json settlement = {{"payment_method", "cash"}, {"discount_type", "fixed"}, {"discount_amount", 0},
                           {"tender_amount", 1000}};
        if (!bill.is_null()) {
            settlement["invoice_id"] = bill;
        }
        return send("POST", tablePath(tableId, "/checkout"), settlement, m_cashier, {{"If-Match", version(tableId)}});
    }

    // Runs the statements on the back office's database file, as its owner would; the rows of
    // the last one's first column.
    QStringList onBooks(std::initializer_list<const char *> statements) const
    {
        QStringList rows;
        {
            // This inner block ends the lives of the query and the connection object before
            // removeDatabase() runs. Qt warns and leaves queries on the connection unusable if it
            // is removed while still in use.
            QSqlDatabase books = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("books"));
            books.setDatabaseName(QDir(m_backoffice->dataDirectory()).filePath(QStringLiteral("backoffice.db")));
            QSqlQuery query(books);
            for (const char *statement : statements) {
                // Cleared for each statement, so that only the last one's rows are returned.
                // Statements without rows, such as DROP, leave the list empty, which therefore
                // means success for them.
                rows.clear();
                if (!books.open() || !query.exec(QString::fromLatin1(statement))) {
                    // The failed statement becomes the single row and the rest are skipped, so the
                    // caller's comparison prints which one it was.
                    rows << QStringLiteral("failed: ") + QString::fromLatin1(statement);
                    break;
                }
                while (query.next()) {
                    rows << query.value(0).toString();
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("books"));
        return rows;
    }

    // The "bill_changed" member sets this refusal apart from other 409 answers, such as a confirm
    // without a claim. A failed QCOMPARE returns from this helper alone; the calling case goes on
    // after it.
    static void verifyBillChanged(const Answer &answer, const QString &message)
    {
        QCOMPARE(answer.status, 409);
        QCOMPARE(jsonMember(answer.body, "success"), Json(false));
        QCOMPARE(jsonMember(answer.body, "bill_changed"), Json(true));
        QCOMPARE(textOf(jsonMember(answer.body, "message")), message);
    }

private Q_SLOTS:
    // Each case has a back office of its own: what one leaves on a table never meets another.
    void init()
    {
        // The order matters: the sign-ins below go to the address of the process started here.
        m_backoffice = std::make_unique<BackofficeProcess>();
        QVERIFY(m_backoffice->start());
        QVERIFY(m_backoffice->openShift());
        m_waiter = signIn("2001");
        m_otherWaiter = signIn("2002");
        m_cashier = signIn("1001");
        // A failed sign-in stops the case here, before it could show up as a puzzling refusal in
        // the middle of a test.
        QVERIFY(!m_waiter.isEmpty() && !m_otherWaiter.isEmpty() && !m_cashier.isEmpty());
    }

    void cleanup() { m_backoffice.reset(); }

    void detailsNameEveryLine()
    {
        // The plain save has to come first. It replaces the unsent lines, so after the keyed one
        // it would wipe the line that this test looks for.
        const Json legacy = legacySave(CharKwayTeow, 1);
        QCOMPARE(save(T3, legacy, m_waiter).status, 200);
        const QString key = addLine(T3, NasiLemak, 2);
        QVERIFY(!key.isEmpty());

        const Json data = details(T3);
        QCOMPARE(data.at("keyed_lines"), Json(true));
        const Json cart = data.at("cart");
        QCOMPARE(cart.size(), std::size_t(2));
        // Newest first, the key after the other keys of a line.
        QCOMPARE(cart.at(0).at("line_uuid"), Json(key.toStdString()));
        // The order of members can be checked because Json keeps them as they arrived; sorted by
        // name, "line_uuid" would not come last after "price".
        QCOMPARE(cart.at(0).items().begin().key(), std::string("invoice_item_id"));
        QCOMPARE((--cart.at(0).end()).key(), std::string("line_uuid"));
        // The plain line has the member with a null value, so a till can tell a line without a key
        // from an answer that knows no keys.
        QVERIFY(cart.at(1).at("line_uuid").is_null());
    }

    // A save without invoice_id replaces the unsent lines as before.
    void saveWithoutBillReplacesUnsentLines()
    {
        // Two unsent lines, 2 and 1 units. The plain save names the first dish with 3 units, so
        // that line goes from 2 to 3 under its old key and the second line disappears.
        const QString kept = addLine(T3, NasiLemak, 2);
        const QString dropped = addLine(T3, CharKwayTeow, 1);

        const Answer saved = save(T3, legacySave(NasiLemak, 3), m_waiter);
        QCOMPARE(saved.status, 200);
        // A plain save's answer has no "notes" member at all, while a keyed save's has one even
        // when it is empty.
        QVERIFY(!saved.body.contains("notes"));
        QCOMPARE(cart(T3).size(), std::size_t(1));
        // The same dish with another quantity is that line changed: it keeps its key.
        QCOMPARE(unitsOf(T3, kept), qint64(3));
        QVERIFY(lineOf(T3, dropped).is_null());
    }

    // A keyed save names its changes, so another terminal's save since does not stop it.
    // A plain save replaces the unsent lines: made blind (no version) or on a stale version it
    // would wipe another terminal's. A keyed save names its changes, so it needs neither.
    void onlyThePlainSaveChecksTheVersion_data()
    {
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<bool>("blind");
        QTest::addColumn<int>("status");
        // 412 answers a version that no longer fits, 428 a version that was not sent.
        QTest::newRow("plain, stale") << false << false << 412;
        QTest::newRow("plain, blind") << false << true << 428;
        QTest::newRow("keyed, stale") << true << false << 200;
        QTest::newRow("keyed, blind") << true << true << 200;
    }
    void onlyThePlainSaveChecksTheVersion()
    {
        QFETCH(bool, keyed);
        QFETCH(bool, blind);
        QFETCH(int, status);
        const QString key = addLine(T3, NasiLemak, 1);
        // Has to be read before the next line is added: that save is what makes this version
        // stale.
        const QByteArray stale = version(T3);
        addLine(T3, CharKwayTeow, 1);
        const Json body = keyed ? savingLine(bill(T3), keyedItem(NasiLemak, 2, key, 1)) : legacySave(NasiLemak, 2);

        // Goes through send(), because save() would read the current version and neither a stale
        // nor a blind plain save could be made.
        const Answer answer = send("POST", tablePath(T3, "/save"), body, m_waiter,
                                   blind ? Headers{} : Headers{{"If-Match", stale}});
        QCOMPARE(answer.status, status);
        if (!keyed) {
            // The refused plain save named one dish; two lines left means that it replaced
            // nothing.
            QCOMPARE(cart(T3).size(), std::size_t(2));
        }
        if (keyed) {
            QCOMPARE(unitsOf(T3, key), qint64(2));
            // The answer carries the version the table has after the save, so a till can go on
            // from it without reading the table again.
            QCOMPARE(answer.etag, version(T3));
            QVERIFY(answer.etag != stale);
        }
    }

    // A write on the whole bill made blind (no version read) is refused, and nothing of it stays.
    void wholeBillWritesNeedTheirVersion_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("settle") << "restaurant/tables/3/checkout";
        QTest::newRow("split") << "restaurant/tables/3/split";
        QTest::newRow("merge") << "restaurant/tables/merge";
        QTest::newRow("transfer") << "restaurant/tables/transfer";
    }
    void wholeBillWritesNeedTheirVersion()
    {
        QFETCH(QString, path);
        const QString key = addLine(T3, NasiLemak, 2);
        addLine(T5, CharKwayTeow, 1);
        // Merge and transfer share this body but need different targets: T5 has a bill to merge
        // into, while T7 has none and can take the whole bill. The split and the settlement below
        // replace the body.
        Json body = moveBody(T3, path.endsWith(QLatin1String("transfer")) ? T7 : T5);
        if (path.endsWith(QLatin1String("checkout"))) {
            body = {{"payment_method", "cash"}, {"discount_type", "fixed"}, {"discount_amount", 0}, {"tender_amount", 1000}};
        } else if (path.endsWith(QLatin1String("split"))) {
            body = {{"target_table_id", T5},
                    {"items", Json::array({{{"id", lineOf(T3, key).at("invoice_item_id")}, {"quantity", 1}}})}};
        }
        // Read before the blind request and used twice: it must still match after the refusal, and
        // it must then let the same body through.
        const QByteArray before = version(T3);

        const Answer blind = send("POST", path, body, m_cashier);

        QCOMPARE(blind.status, 428);
        QCOMPARE(unitsOf(T3, key), qint64(2));
        QCOMPARE(version(T3), before);
        // The body is the one just refused, so the missing version was the sole reason for the
        // 428.
        QCOMPARE(send("POST", path, body, m_cashier, {{"If-Match", before}}).status, 200);
    }

    // A kitchen step takes the lines as the save it follows left them: a line grown or commented
    // after that waits for the next step, one only reduced goes with it.
    void kitchenStepsTakeTheirVersionsLines_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("sent");
        // The line starts with 2 units and no comment; these are the values another terminal saves
        // after the version was read.
        QTest::newRow("grown since") << qint64(3) << QString() << false;
        QTest::newRow("commented since") << qint64(2) << QStringLiteral("no chili") << false;
        QTest::newRow("reduced since") << qint64(1) << QString() << true;
    }
    void kitchenStepsTakeTheirVersionsLines()
    {
        QFETCH(qint64, quantity);
        QFETCH(QString, note);
        QFETCH(bool, sent);
        const QString key = addLine(T3, NasiLemak, 2);
        // This version is out of date by the time of the kitchen step, yet the step is accepted.
        // Here it tells which state of the lines is meant instead of stopping the request: with 2
        // units then and 3 now the line waits, with 1 now it goes.
        const QByteArray followed = version(T3);
        const Json changed = keyedItem(NasiLemak, quantity, key, 2, note, QString());
        QCOMPARE(save(T3, savingLine(bill(T3), changed), m_otherWaiter).status, 200);

        QCOMPARE(send("POST", tablePath(T3, "/kitchen"), nullptr, m_waiter, {{"If-Match", followed}}).status, 200);
        QCOMPARE(lineOf(T3, key).at("sent"), Json(sent));
    }

    void keyedLinesNeedTheirKeys_data()
    {
        // The bodies travel as text and are parsed again by the case.
        QTest::addColumn<QByteArray>("body");
        const QString key = newKey();
        Json item = keyedItem(NasiLemak, 1, key);
        // The bill is null, so an accepted body would open a bill on the table; the case checks
        // that none appears.
        const auto bodyOf = [](const Json &items, const Json &removed = Json::array()) {
            return QByteArray::fromStdString(keyedSave(nullptr, items, removed).dump());
        };
        Json without = item;
        without.erase("line_uuid");
        QTest::newRow("no key") << bodyOf(Json::array({without}));
        QTest::newRow("empty key") << bodyOf(Json::array({keyedItem(NasiLemak, 1, QString())}));
        Json null = item;
        null["line_uuid"] = nullptr;
        QTest::newRow("null key") << bodyOf(Json::array({null}));
        Json number = item;
        number["line_uuid"] = 7;
        QTest::newRow("number as key") << bodyOf(Json::array({number}));
        QTest::newRow("one key on two lines") << bodyOf(Json::array({item, keyedItem(CharKwayTeow, 1, key)}));
        // The item in this body is valid on its own, so the refusal comes from the removal.
        QTest::newRow("removal without key") << bodyOf(Json::array({item}), {{{"base_quantity", 1}}});
    }
    void keyedLinesNeedTheirKeys()
    {
        QFETCH(QByteArray, body);
        const Answer answer = save(T3, Json::parse(body.toStdString()), m_waiter);
        QCOMPARE(answer.status, 422);
        QCOMPARE(jsonMember(answer.body, "success"), Json(false));
        // One bad entry refuses the whole save, including the valid line beside it in the last two
        // rows.
        QVERIFY(bill(T3).is_null());
    }

    // What another terminal did to the line meanwhile: nothing, sent it, or removed it.
    void changesLandOnTheirLine_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<qint64>("base");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("onTheLine");
        QTest::addColumn<qint64>("onOtherLines");
        QTest::addColumn<QStringList>("notes");
        const QStringList none;
        // The change is the quantity minus the base: 3 - 2 adds one unit to the 2 on the line. The
        // 1 on other lines is the second dish.
        QTest::newRow("grown") << "nothing" << qint64(2) << qint64(3) << qint64(3) << qint64(1) << none;
        QTest::newRow("reduced") << "nothing" << qint64(2) << qint64(1) << qint64(1) << qint64(1) << none;
        // The change is 1 - 3 = -2 on a line of 2 units, which leaves 0 and so no line. Taking the
        // quantity as it stands would have left 1.
        QTest::newRow("reduced below nothing") << "nothing" << qint64(3) << qint64(1) << qint64(0) << qint64(1) << none;
        // The key is already on the bill and the save has no base, so it counts as an addition
        // made before: the line stays at 2, and the 5 is not applied.
        QTest::newRow("added again") << "nothing" << NoBase << qint64(5) << qint64(2) << qint64(1) << none;
        // A sent line is not altered. The change of 4 - 2 = 2 units goes onto a new line, which
        // with the second dish makes 3 units elsewhere.
        QTest::newRow("sent, then grown") << "sent" << qint64(2) << qint64(4) << qint64(2) << qint64(3) << none;
        QTest::newRow("sent, then reduced")
            << "sent" << qint64(2) << qint64(1) << qint64(2) << qint64(1)
            << QStringList{QStringLiteral("Nasi Lemak Ayam was already sent to the kitchen; it was not reduced.")};
        // The line is gone, but 3 - 2 = 1 unit was added here, so it comes back under its key with
        // that 1 and a note says so.
        QTest::newRow("removed, then grown")
            << "removed" << qint64(2) << qint64(3) << qint64(1) << qint64(1)
            << QStringList{
                   QStringLiteral("Nasi Lemak Ayam was removed on another terminal; the 1 added here were kept.")};
        // The change of -1 has no line to act on, and nothing the terminal added is at stake, so
        // there is no note.
        QTest::newRow("removed, then reduced") << "removed" << qint64(2) << qint64(1) << qint64(0) << qint64(1) << none;
    }
    void changesLandOnTheirLine()
    {
        QFETCH(QString, meanwhile);
        QFETCH(qint64, base);
        QFETCH(qint64, quantity);
        QFETCH(qint64, onTheLine);
        QFETCH(qint64, onOtherLines);
        QFETCH(QStringList, notes);
        const QString key = addLine(T3, NasiLemak, 2);
        // Besides being the line no save here names, this one keeps the bill open when the first
        // line is removed. A bill left without lines is closed, and the save would be refused.
        const QString other = addLine(T3, CharKwayTeow, 1);
        // Kept from before the other terminal's change, since a till names the bill it has on
        // display.
        const Json shown = bill(T3);
        if (meanwhile == QLatin1String("sent")) {
            QCOMPARE(send("POST", tablePath(T3, "/kitchen"), nullptr, m_otherWaiter).status, 200);
        } else if (meanwhile == QLatin1String("removed")) {
            QCOMPARE(save(T3, removingLine(shown, key, 2), m_otherWaiter).status, 200);
        }

        const Answer saved = save(T3, savingLine(shown, keyedItem(NasiLemak, quantity, key, base)), m_waiter);
        QCOMPARE(saved.status, 200);
        QCOMPARE(textOf(saved.body.at("message")), QStringLiteral("Order saved."));
        QCOMPARE(saved.body.at("invoice_id"), shown);
        QCOMPARE(textsOf(saved.body.at("notes")), notes);
        QCOMPARE(unitsOf(T3, key), onTheLine);
        QCOMPARE(unitsBesides(T3, key), onOtherLines);
        // A line the save does not name is another terminal's: it stays.
        QCOMPARE(unitsOf(T3, other), qint64(1));
    }

    void removedLines_data()
    {
        QTest::addColumn<qint64>("meanwhile"); // the line's quantity after another terminal's change
        QTest::addColumn<bool>("sent");
        QTest::addColumn<qint64>("left");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("as shown") << qint64(2) << false << qint64(0) << QStringList();
        // The removal takes the 2 units that this terminal showed from the 3 now there, and the
        // note accounts for the 1 left.
        QTest::newRow("grown elsewhere")
            << qint64(3) << false << qint64(1)
            << QStringList{QStringLiteral("Nasi Lemak Ayam was changed on another terminal; its 1 extra were kept.")};
        // Removing 2 from the 1 unit left stops at 0. The line is gone, as the terminal wanted, so
        // there is nothing to note.
        QTest::newRow("reduced elsewhere") << qint64(1) << false << qint64(0) << QStringList();
        QTest::newRow("sent")
            << qint64(2) << true << qint64(2)
            << QStringList{QStringLiteral("Nasi Lemak Ayam was already sent to the kitchen; it was not removed.")};
    }
    void removedLines()
    {
        QFETCH(qint64, meanwhile);
        QFETCH(bool, sent);
        QFETCH(qint64, left);
        QFETCH(QStringList, notes);
        const QString key = addLine(T3, NasiLemak, 2);
        // Keeps the bill from being emptied, and so closed, when the line under test goes.
        addLine(T3, CharKwayTeow, 1);
        const Json shown = bill(T3);
        // 2 is what the line already has, so these rows need no save from the other terminal.
        if (meanwhile != 2) {
            QCOMPARE(save(T3, savingLine(shown, keyedItem(NasiLemak, meanwhile, key, 2)), m_otherWaiter).status, 200);
        }
        if (sent) {
            QCOMPARE(send("POST", tablePath(T3, "/kitchen"), nullptr, m_otherWaiter).status, 200);
        }

        const Answer saved = save(T3, removingLine(shown, key, 2), m_waiter);
        QCOMPARE(saved.status, 200);
        QCOMPARE(textsOf(saved.body.at("notes")), notes);
        QCOMPARE(unitsOf(T3, key), left);
    }

    void commentChanges_data()
    {
        QTest::addColumn<QString>("elsewhere"); // the comment another terminal saved; empty: none
        QTest::addColumn<QString>("here");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("notes");
        const QStringList bothChanged{QStringLiteral(
            "The comment on Nasi Lemak Ayam was also changed on another terminal; this terminal's comment was kept.")};
        // Each side is compared with the comment both terminals loaded, which is empty here: a
        // comment that still equals it counts as not changed.
        QTest::newRow("changed here") << "" << "no chili" << "no chili" << QStringList();
        // Both differ from the base and from each other. The later save wins, and its waiter is
        // told that another comment was there.
        QTest::newRow("changed on both") << "extra egg" << "no chili" << "no chili" << bothChanged;
        // The empty comment from here equals the base, so it does not erase the one saved
        // elsewhere.
        QTest::newRow("changed elsewhere") << "extra egg" << "" << "extra egg" << QStringList();
        QTest::newRow("changed alike on both") << "no chili" << "no chili" << "no chili" << QStringList();
    }
    void commentChanges()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, here);
        QFETCH(QString, stored);
        QFETCH(QStringList, notes);
        const QString key = addLine(T3, NasiLemak, 2);
        const Json shown = bill(T3);
        if (!elsewhere.isEmpty()) {
            const Json changed = keyedItem(NasiLemak, 2, key, 2, elsewhere, QString());
            QCOMPARE(save(T3, savingLine(shown, changed), m_otherWaiter).status, 200);
        }

        // Quantity and base are both 2, so the save moves no units and the comment is all that can
        // change.
        const Answer saved = save(T3, savingLine(shown, keyedItem(NasiLemak, 2, key, 2, here, QString())), m_waiter);
        QCOMPARE(saved.status, 200);
        QCOMPARE(textsOf(saved.body.at("notes")), notes);
        QCOMPARE(textOf(lineOf(T3, key).at("note")), stored);
        QCOMPARE(unitsOf(T3, key), qint64(2));
    }

    // Two terminals each add one to the line they both show, at once: both units land.
    void simultaneousAdditionsBothLand()
    {
        const QString key = addLine(T3, NasiLemak, 1);
        // Both terminals send this same body: 2 over a base of 1, one unit more. Applied in turn
        // as differences they make 1 + 1 + 1 = 3; stored as plain quantities they would make 2.
        const Json body = savingLine(bill(T3), keyedItem(NasiLemak, 2, key, 1));
        const std::unique_ptr<QNetworkReply> first = begin("POST", tablePath(T3, "/save"), body, m_waiter);
        // Sent before the first answer is awaited, so that the two saves can overlap. Neither has
        // an Idempotency-Key, so equal bodies still count as two changes.
        const std::unique_ptr<QNetworkReply> second = begin("POST", tablePath(T3, "/save"), body, m_otherWaiter);
        QCOMPARE(finish(*first).status, 200);
        QCOMPARE(finish(*second).status, 200);
        QCOMPARE(unitsOf(T3, key), qint64(3));
        QCOMPARE(cart(T3).size(), std::size_t(1));
    }

    // A dish priced as it is ordered keeps its price to the sen, so its bill adds up to what its
    // lines print, whichever save brings it.
    void typedPricesAreKeptToTheSen_data()
    {
        QTest::addColumn<bool>("keyed");
        QTest::newRow("keyed save") << true;
        QTest::newRow("plain save") << false;
    }
    void typedPricesAreKeptToTheSen()
    {
        QFETCH(bool, keyed);
        constexpr qint64 IkanBakar = 14; // market price
        Json items = Json::array();
        for (int i = 0; i < 3; ++i) {
            Json item = keyedItem(IkanBakar, 1, newKey());
            // Each line prints 1.00, so the bill has to say 3.00. Summed without rounding each
            // price first, it would be 3.012 and print as 3.01.
            item["price"] = 1.004;
            // Without line keys here and without "invoice_id" in the body below, this becomes a
            // plain save, so both ways into the bill are held to the same rounding.
            if (!keyed) {
                item.erase("line_uuid");
            }
            items.push_back(item);
        }
        const Json body = keyed ? keyedSave(nullptr, items) : Json{{"items", items}, {"custom_card_number", nullptr}};
        QCOMPARE(save(T3, body, m_waiter).status, 200);

        for (const Json &line : cart(T3)) {
            QCOMPARE(line.at("price").get<double>(), 1.0);
        }
        const Json tables = send("GET", QStringLiteral("restaurant/tables"), nullptr, m_waiter).body.at("data");
        for (const Json &table : tables) {
            if (table.at("id") == T3) {
                QCOMPARE(table.at("grand_total").get<double>(), 3.0);
            }
        }
    }

    // A bill holds at most so many lines: the save past it is refused whole, with why.
    void aFullBillTakesNoMoreLines()
    {
        const auto newLines = [](int count) {
            Json items = Json::array();
            for (int i = 0; i < count; ++i) {
                items.push_back(keyedItem(NasiLemak, 1, newKey()));
            }
            return items;
        };
        QCOMPARE(send("POST", tablePath(T3, "/save"), keyedSave(nullptr, newLines(300)), m_waiter).status, 200);
        // 300 lines and 201 more would make 501, one past the limit.
        const Answer refused = send("POST", tablePath(T3, "/save"), keyedSave(bill(T3), newLines(201)), m_waiter);

        QCOMPARE(refused.status, 422);
        QCOMPARE(textOf(refused.body.at("message")),
                 QStringLiteral("A bill holds at most 500 lines: settle or split this table before adding more."));
        // Still 300: none of the 201 lines was taken, not even the 200 that would have fitted.
        QCOMPARE(cart(T3).size(), std::size_t(300));
        // 200 more make exactly 500, which is still allowed.
        QCOMPARE(send("POST", tablePath(T3, "/save"), keyedSave(bill(T3), newLines(200)), m_waiter).status, 200);
    }

    void replayedSaveAppliesOnce()
    {
        const QString key = addLine(T3, NasiLemak, 1);
        const Json body = savingLine(bill(T3), keyedItem(NasiLemak, 2, key, 1));
        // Names the request, not a line: the second send counts as the first one repeated. Without
        // it the same body would add its unit twice and give 3.
        const Headers once = {{"Idempotency-Key", QUuid::createUuid().toByteArray()}};
        const Answer first = send("POST", tablePath(T3, "/save"), body, m_waiter, once);
        const Answer replayed = send("POST", tablePath(T3, "/save"), body, m_waiter, once);
        QCOMPARE(first.status, 200);
        QCOMPARE(replayed.status, 200);
        // The repeat gets the first answer again, so a till that lost it learns the same outcome.
        QCOMPARE(replayed.body, first.body);
        QCOMPARE(unitsOf(T3, key), qint64(2));
    }

    // The bill the till worked on is no longer the table's open one.
    void changesToAnotherBillAreRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("table");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("settled") << "settle" << T5 << qint64(0)
                                 << QStringLiteral("T5's bill was settled on another terminal.");
        QTest::newRow("merged") << "merge" << T11 << T12
                                << QStringLiteral("T11's bill was merged into T12 on another terminal.");
        QTest::newRow("transferred") << "transfer" << T9 << T10
                                     << QStringLiteral("T9's bill was moved to T10 on another terminal.");
        QTest::newRow("split away") << "split" << T7 << T8
                                    << QStringLiteral("T7's bill was split to T8 on another terminal.");
        QTest::newRow("emptied") << "empty" << T5 << qint64(0)
                                 << QStringLiteral("T5's bill was closed on another terminal.");
    }
    void changesToAnotherBillAreRefused()
    {
        QFETCH(QString, change);
        QFETCH(qint64, table);
        QFETCH(qint64, target);
        QFETCH(QString, message);
        const QString key = addLine(table, NasiLemak, 1);
        const Json shown = bill(table);
        // A merge and a split go to a table with a bill of its own. The transfer's target stays
        // empty, as the whole bill moves there.
        if (target != 0 && change != QLatin1String("transfer")) {
            addLine(target, CharKwayTeow, 1);
        }
        if (change == QLatin1String("settle")) {
            QCOMPARE(settle(table).status, 200);
        } else if (change == QLatin1String("merge")) {
            QCOMPARE(send("POST", QStringLiteral("restaurant/tables/merge"), moveBody(table, target), m_cashier,
                          {{"If-Match", version(table)}})
                         .status,
                     200);
        } else if (change == QLatin1String("transfer")) {
            const Answer moved = send("POST", QStringLiteral("restaurant/tables/transfer"), moveBody(table, target), m_cashier,
                                      {{"If-Match", version(table)}});
            QCOMPARE(moved.status, 200);
        } else if (change == QLatin1String("split")) {
            // The line's one unit is all there is on the bill, so this split leaves nothing behind
            // and ends the bill on its first table.
            QCOMPARE(split(table, target, key, 1).status, 200);
        } else {
            // Taking off the sole line closes the bill without any payment.
            QCOMPARE(save(table, removingLine(shown, key, 1), m_otherWaiter).status, 200);
        }
        // A later bill on the table is not the one the till worked on either.
        const QString later = addLine(table, CharKwayTeow, 1);
        // Read after the bill has moved but before the late save, so that it already includes the
        // units brought there by the change itself.
        const qint64 targetUnits = target != 0 ? allUnits(target) : 0;

        const QString added = newKey();
        // One changed line and one new line, to show that neither is applied: not to the later
        // bill, nor to the one at the target.
        const Json items = Json::array({keyedItem(NasiLemak, 2, key, 1), keyedItem(CharKwayTeow, 1, added)});
        verifyBillChanged(save(table, keyedSave(shown, items), m_waiter), message);
        // The single unit is the later bill's own line.
        QCOMPARE(allUnits(table), qint64(1));
        QCOMPARE(unitsOf(table, later), qint64(1));
        if (target != 0) {
            QCOMPARE(allUnits(target), targetUnits);
        }
    }

    // A line that left the bill, whole or in part, while the bill stayed open.
    void movedLines_data()
    {
        QTest::addColumn<qint64>("moved"); // units split to T8 of the line's 2
        QTest::addColumn<qint64>("base");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("left"); // units on the line at T7 after the save
        // One of the 2 units leaves, then the save adds 3 - 2 = 1 to the unit that stayed: 2 are
        // left.
        QTest::newRow("part of it split away") << qint64(1) << qint64(2) << 200 << qint64(2);
        QTest::newRow("all of it split away") << qint64(2) << qint64(2) << 409 << qint64(0);
        // Even without a base, the key of a line that moved away does not count as new, so the 3
        // units are not put on this bill.
        QTest::newRow("its key added again after") << qint64(2) << NoBase << 409 << qint64(0);
    }
    void movedLines()
    {
        QFETCH(qint64, moved);
        QFETCH(qint64, base);
        QFETCH(int, status);
        QFETCH(qint64, left);
        const QString key = addLine(T7, NasiLemak, 2);
        // Keeps the bill at T7 open when the other line leaves it, so a refusal here is about the
        // line and not about the bill.
        addLine(T7, CharKwayTeow, 1);
        const Json shown = bill(T7);
        QCOMPARE(split(T7, T8, key, moved).status, 200);

        const Answer saved = save(T7, savingLine(shown, keyedItem(NasiLemak, 3, key, base)), m_waiter);
        if (status == 409) {
            verifyBillChanged(saved, QStringLiteral("Nasi Lemak Ayam was moved to T8 on another terminal."));
        }
        QCOMPARE(saved.status, status);
        // The units that stayed keep the key and take the change; the moved ones have a key of their own.
        QCOMPARE(unitsOf(T7, key), left);
        // A line moved whole takes its key along: 2 units under it at T8. When 1 of 2 moves, the
        // key stays behind and that unit gets another key.
        QCOMPARE(unitsOf(T8, key), moved == 2 ? qint64(2) : qint64(0));
        QCOMPARE(unitsBesides(T8, key), moved == 2 ? qint64(0) : moved);
        for (const Json &line : cart(T8)) {
            QVERIFY(line.at("line_uuid").is_string());
        }
    }

    // The kitchen steps and settlement that name a bill go ahead only on the table's open one.
    void stepsNamingTheirBill_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("naming"); // "closed" bill, "current" bill, or "none"
        QTest::addColumn<int>("status");
        for (const char *step : {"/kitchen/claim", "/kitchen", "/kitchen/confirm", "/kitchen/release", "/checkout"}) {
            QTest::addRow("%s, a closed bill", step) << step << "closed" << 409;
        }
        QTest::newRow("claim, the open bill") << "/kitchen/claim" << "current" << 200;
        QTest::newRow("claim, no bill named") << "/kitchen/claim" << "none" << 200;
        QTest::newRow("kitchen, the open bill") << "/kitchen" << "current" << 200;
        QTest::newRow("checkout, the open bill") << "/checkout" << "current" << 200;
        QTest::newRow("checkout, no bill named") << "/checkout" << "none" << 200;
        // Past the bill, the claim's own check still holds.
        QTest::newRow("confirm, the open bill, no claim") << "/kitchen/confirm" << "current" << 409;
    }
    void stepsNamingTheirBill()
    {
        QFETCH(QString, step);
        QFETCH(QString, naming);
        QFETCH(int, status);
        // The closed bill comes from emptying the table; the next line then opens a second bill on
        // it.
        const QString emptied = addLine(T3, NasiLemak, 1);
        const Json closed = bill(T3);
        QCOMPARE(save(T3, removingLine(closed, emptied, 1), m_otherWaiter).status, 200);
        addLine(T3, CharKwayTeow, 1);
        const Json open = bill(T3);
        // Guards the setup: if both lines were on one bill, the closed and the open bill would be
        // the same and the rows would prove nothing.
        QVERIFY(open.is_number() && open != closed);

        Json body = step == QLatin1String("/checkout")
                        ? Json{{"payment_method", "cash"}, {"discount_type", "fixed"}, {"discount_amount", 0},
                               {"tender_amount", 1000}}
                        : Json::object();
        if (step == QLatin1String("/kitchen/release")) {
            body["printed"] = false;
        }
        if (naming != QLatin1String("none")) {
            body["invoice_id"] = naming == QLatin1String("closed") ? closed : open;
        }
        // The settlement gets the current version, so a 409 comes from the bill it names and not
        // from a stale version.
        const Answer answer = send("POST", tablePath(T3, step.toLatin1().constData()), body, m_cashier,
                                   step == QLatin1String("/checkout") ? Headers{{"If-Match", version(T3)}} : Headers{});
        QCOMPARE(answer.status, status);
        const bool billChanged = naming == QLatin1String("closed");
        // The confirm without a claim is answered with 409 as well, but without this member; so
        // the status alone would not tell the two apart.
        QCOMPARE(jsonMember(answer.body, "bill_changed"), billChanged ? Json(true) : Json(nullptr));
        if (billChanged) {
            verifyBillChanged(answer, QStringLiteral("T3's bill was closed on another terminal."));
            // The refused step has touched neither the open bill nor its line, which is still
            // unsent.
            QCOMPARE(bill(T3), open);
            QCOMPARE(cart(T3).at(0).at("sent"), Json(false));
        }
    }

    // A database made before line keys gains them when the back office starts on it.
    void earlierDatabaseGainsLineKeys()
    {
        const Json legacy = legacySave(NasiLemak, 1);
        QCOMPARE(save(T3, legacy, m_waiter).status, 200);
        // The process is stopped before its database is changed underneath it, and started again
        // on the same file afterwards.
        m_backoffice->kill();
        // The index goes first, because SQLite refuses to drop a column that an index uses. The
        // empty list means that all three statements ran.
        QCOMPARE(onBooks({"DROP INDEX invoice_items_line_uuid", "DROP TABLE closed_orders",
                          "ALTER TABLE invoice_items DROP COLUMN line_uuid"}),
                 QStringList());
        QVERIFY(m_backoffice->restart());

        // The line saved earlier is still there and gets the column with a null key, just like a
        // line from a plain save.
        const Json earlier = cart(T3).at(0);
        QVERIFY(earlier.contains("line_uuid") && earlier.at("line_uuid").is_null());
        const QString key = addLine(T3, CharKwayTeow, 1);
        QCOMPARE(unitsOf(T3, key), qint64(1));
        // Sorted by name so that the two rows come in a fixed order.
        QCOMPARE(onBooks({"SELECT name FROM sqlite_master WHERE name IN ('closed_orders', 'invoice_items_line_uuid') "
                          "ORDER BY name"}),
                 QStringList({QStringLiteral("closed_orders"), QStringLiteral("invoice_items_line_uuid")}));
    }
};

// The tests use no windows, so they run on a QCoreApplication. The moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestBackofficeLineOperations)
#include "test_backoffice_line_operations.moc"
