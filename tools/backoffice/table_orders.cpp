// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_orders.h"

#include "amounts.h"
#include "api_error.h"
#include "api_reply.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Keeps the open orders of the restaurant tables in SQL; the class itself holds nothing but the
// database reference. A table's version ties the parts together: requireVersion() compares it with
// the caller's ETag, changed() raises it, and the line methods stamp the number they are given
// into added_version. The kitchen steps markSent() and markPossiblyPrinted() then pick lines by
// that stamp. Moving lines away leaves the old order in place until closeIfEmpty() drops it and
// records its outcome for closed(). No method here opens a transaction, so steps that must stand
// or fall together need one around the calls.
const QString kSelectFloor = QStringLiteral(
    "SELECT t.id, t.name, t.capacity, "
    "CASE WHEN EXISTS (SELECT 1 FROM invoice_items li WHERE li.invoice_id = o.id) THEN 'occupied' "
    "ELSE t.status END AS status, "
    "t.floor_id, o.card_number, pc.uid AS card_uid, "
    "(SELECT ROUND(SUM(li.quantity * li.price), 2) FROM invoice_items li WHERE li.invoice_id = o.id) AS grand_total "
    "FROM restaurant_tables t LEFT JOIN invoices o ON o.table_id = t.id AND o.issued = 0 "
    "LEFT JOIN proximity_cards pc ON pc.custom_number = o.card_number COLLATE NOCASE ");

// Shared by lines() and lineByKey(), so both give the same column names. The text ends in a space
// because a WHERE clause is appended to it.
const QString kLineColumns = QStringLiteral(
    "SELECT id AS invoice_item_id, product_id, product_name AS name, price, quantity, sent, note, added_version, "
    "possibly_printed, line_uuid, invoice_id FROM invoice_items ");

// The names are stored in closed_orders and read back by closed(), so renaming one changes how
// existing rows are read. A new Outcome needs an entry here: closeIfEmpty() uses the entry it
// finds without testing for the end.
constexpr std::array<std::pair<TableOrders::Outcome, const char *>, 3> kOutcomes = {{
    {TableOrders::Outcome::Emptied, "emptied"},
    {TableOrders::Outcome::Merged, "merged"},
    {TableOrders::Outcome::Split, "split"},
}};

// An absent note becomes an invalid QVariant, which stands for NULL, while an empty note stays an
// empty text.
QVariant noteValue(const std::optional<QString> &note)
{
    return note ? QVariant(*note) : QVariant();
}

// A line without a key stores NULL rather than an empty text. In SQL, NULL equals nothing, so
// lineByKey() does not find such lines.
QVariant keyValue(const QString &lineUuid)
{
    return lineUuid.isEmpty() ? QVariant() : QVariant(lineUuid);
}

} // namespace

TableOrders::TableOrders(BackofficeDatabase &database)
    : m_database(database)
{
}

// Version 7 gives the tag "7", with the quotes as part of it. An unknown table gives an empty
// array.
QByteArray TableOrders::etag(qint64 tableId) const
{
    const auto row = m_database.selectOne(QStringLiteral("SELECT version FROM restaurant_tables WHERE id = ?"), {tableId});
    return row ? '"' + QByteArray::number(row->at("version").get<qint64>()) + '"' : QByteArray();
}

std::optional<qint64> TableOrders::versionOf(const QByteArray &etag)
{
    QByteArray tag = etag.trimmed();
    if (tag.startsWith("W/")) {
        tag = tag.mid(2);
    }
    // Three characters are the least a tag can have: two quotes and one digit. So "12" in quotes
    // and W/"12" both give 12, while a bare 12 or an empty pair of quotes gives none.
    if (tag.size() < 3 || !tag.startsWith('"') || !tag.endsWith('"')) {
        return std::nullopt;
    }
    bool number = false;
    const qint64 version = tag.mid(1, tag.size() - 2).toLongLong(&number);
    return number && version >= 0 ? std::optional<qint64>(version) : std::nullopt;
}

// Tests just that a version was sent; comparing it with the table's is left to requireVersion().
void TableOrders::requireVersionNamed(const std::optional<QByteArray> &ifMatch)
{
    if (!ifMatch) {
        throw ApiError(HttpStatus::PreconditionRequired,
                       QStringLiteral("This change names no version of the table: read the table first."));
    }
}

void TableOrders::requireVersion(qint64 tableId, const std::optional<QByteArray> &ifMatch) const
{
    if (!ifMatch || ifMatch->trimmed() == "*") {
        return;
    }
    // A list of tags passes when one of them is the table's.
    const QByteArray current = etag(tableId);
    for (const QByteArray &tag : ifMatch->split(',')) {
        const std::optional<qint64> version = versionOf(tag);
        // The tag is rebuilt from its number before comparing, so W/"7" matches "7". An unknown
        // table has an empty current tag, which no rebuilt tag equals, so a named version is
        // refused there.
        if (version && '"' + QByteArray::number(*version) + '"' == current) {
            return;
        }
    }
    throw ApiError(HttpStatus::PreconditionFailed, QStringLiteral("This table was changed on another terminal."));
}

// The number is drawn from all tables: with versions 3, 8 and 5, a change to the first makes it 9.
// Lines that move to another table therefore carry stamps that still compare in order with the
// versions there; a counter per table would break the "added at or before" tests. An unknown table
// updates no row and value() then throws.
qint64 TableOrders::changed(qint64 tableId)
{
    m_database.execute(QStringLiteral("UPDATE restaurant_tables SET version = "
                                      "(SELECT MAX(version) FROM restaurant_tables) + 1 WHERE id = ?"),
                       {tableId});
    return m_database.selectOne(QStringLiteral("SELECT version FROM restaurant_tables WHERE id = ?"), {tableId})
        .value()
        .at("version")
        .get<qint64>();
}

// A table has a claim when kitchen_claim is not NULL. The end time is returned but not compared
// with the clock, so the caller has to decide whether the claim has lapsed.
std::optional<TableOrders::KitchenClaim> TableOrders::kitchenClaim(qint64 tableId) const
{
    const auto row = m_database.selectOne(
        QStringLiteral("SELECT kitchen_claim, kitchen_claim_until, kitchen_claim_terminal, kitchen_claim_user "
                       "FROM restaurant_tables WHERE id = ? AND kitchen_claim IS NOT NULL"),
        {tableId});
    if (!row) {
        return std::nullopt;
    }
    // A column that holds no number reads as 0, so a claim stored without an end looks long
    // lapsed.
    const auto number = [&row](const char *key) { return row->at(key).is_number() ? row->at(key).get<qint64>() : 0; };
    return KitchenClaim{.version = number("kitchen_claim"),
                        .terminal = row->at("kitchen_claim_terminal").is_string() ? qText(row->at("kitchen_claim_terminal"))
                                                                                   : QString(),
                        .userId = number("kitchen_claim_user"),
                        .until = number("kitchen_claim_until")};
}

// Overwrites whatever claim the table has; a caller that must respect another terminal's claim
// looks at kitchenClaim() first.
void TableOrders::claimKitchen(qint64 tableId, const KitchenClaim &claim)
{
    m_database.execute(QStringLiteral("UPDATE restaurant_tables SET kitchen_claim = ?, kitchen_claim_until = ?, "
                                      "kitchen_claim_terminal = ?, kitchen_claim_user = ? WHERE id = ?"),
                       {claim.version, claim.until, claim.terminal, claim.userId, tableId});
}

// Clears the claim whoever holds it, since neither terminal nor user is compared.
void TableOrders::releaseKitchen(qint64 tableId)
{
    m_database.execute(QStringLiteral("UPDATE restaurant_tables SET kitchen_claim = NULL, kitchen_claim_until = NULL, "
                                      "kitchen_claim_terminal = NULL, kitchen_claim_user = NULL WHERE id = ?"),
                       {tableId});
}

// With upToVersion 9, an unsent line stamped 10 is left alone, as it was added after those
// tickets.
void TableOrders::markPossiblyPrinted(qint64 orderId, qint64 upToVersion)
{
    m_database.execute(QStringLiteral("UPDATE invoice_items SET possibly_printed = 1 "
                                      "WHERE invoice_id = ? AND sent = 0 AND added_version <= ?"),
                       {orderId, upToVersion});
}

Rows TableOrders::floor() const
{
    // The result has one row per table as long as a table has at most one open order and a card
    // number matches one card; otherwise the joins would repeat the table. An open order without
    // lines does not make its table occupied.
    return m_database.select(kSelectFloor + QStringLiteral("ORDER BY t.id"));
}

Json TableOrders::table(qint64 tableId) const
{
    auto row = m_database.selectOne(kSelectFloor + QStringLiteral("WHERE t.id = ?"), {tableId});
    if (!row) {
        throw ApiError(HttpStatus::NotFound, QStringLiteral("Table %1 not found.").arg(tableId));
    }
    return std::move(*row);
}

std::optional<qint64> TableOrders::openOrder(qint64 tableId) const
{
    const auto row = m_database.selectOne(
        QStringLiteral("SELECT id FROM invoices WHERE table_id = ? AND issued = 0"), {tableId});
    return row ? std::optional<qint64>(row->at("id").get<qint64>()) : std::nullopt;
}

// Returning the existing order first is what keeps a table to one open order. A new id is one
// above the highest in both invoices and closed_orders: with 41 and 44 it is 45, and with both
// empty it is 1.
qint64 TableOrders::openOrderOrNew(qint64 tableId, const StaffUser &user)
{
    if (const auto existing = openOrder(tableId)) {
        return *existing;
    }
    // SQLite would give a dropped order's id, when it was the highest, to the next one.
    return m_database.insert(
        QStringLiteral("INSERT INTO invoices(id, status, source, table_id, created_by, created_at) "
                       "VALUES((SELECT MAX(COALESCE((SELECT MAX(id) FROM invoices), 0), "
                       "COALESCE((SELECT MAX(invoice_id) FROM closed_orders), 0)) + 1), 'Open', 'restaurant', ?, ?, ?)"),
        {tableId, user.id, QDateTime::currentDateTime().toString(Qt::ISODate)});
}

std::optional<Json> TableOrders::order(qint64 orderId) const
{
    return m_database.selectOne(QStringLiteral("SELECT id, issued, table_id FROM invoices WHERE id = ?"), {orderId});
}

Rows TableOrders::lines(qint64 orderId) const
{
    // Ids serve as the order of age here, which is why replaceUnsentLines() inserts its new lines
    // oldest first.
    return m_database.select(kLineColumns + QStringLiteral("WHERE invoice_id = ? ORDER BY id DESC"), {orderId});
}

// The search covers every order because a line moved whole to another order keeps its key.
std::optional<Json> TableOrders::lineByKey(const QString &lineUuid) const
{
    return m_database.selectOne(kLineColumns + QStringLiteral("WHERE line_uuid = ?"), {lineUuid});
}

// Rounds once, after summing. An order without lines totals 0 here, whereas grand_total on the
// floor is null for it.
double TableOrders::total(qint64 orderId) const
{
    const Json row = m_database.selectOne(
        QStringLiteral("SELECT COALESCE(SUM(quantity * price), 0) AS total FROM invoice_items WHERE invoice_id = ?"),
        {orderId}).value();
    return roundMoney(row.at("total").get<double>());
}

// Works by elimination on the stored unsent rows: exact matches are taken out first, then rows
// that can be changed into a given line, and what remains is deleted. Lines that found no row are
// inserted. Sent lines are not read and stay as they are.
void TableOrders::replaceUnsentLines(qint64 orderId, const std::vector<NewLine> &lines, qint64 version)
{
    // A line another terminal carries unchanged keeps its id and version, so the kitchen steps of
    // the save that added it still find it.
    Rows kept = m_database.select(QStringLiteral("SELECT id, product_id, quantity, price, note FROM invoice_items "
                                                 "WHERE invoice_id = ? AND sent = 0 ORDER BY id"),
                                  {orderId});
    std::vector<const NewLine *> added;
    // Exact matches are settled for all lines before any row is changed. Say the rows are soup x1
    // (id 10) and soup x2 (id 11), and the lines soup x3 and soup x1: row 10 stays and row 11
    // becomes x3. In a single pass, x3 would take row 10 and both rows would change.
    for (const NewLine &line : lines) {
        const auto same = std::find_if(kept.begin(), kept.end(), [&line](const Json &row) {
            return row.at("product_id") == line.productId && row.at("quantity") == line.quantity &&
                   roundMoney(row.at("price").get<double>()) == roundMoney(line.price) &&
                   qText(row.at("note")) == line.note.value_or(QString());
        });
        if (same != kept.end()) {
            // A row serves one line only, so two equal lines need two rows and the second is
            // otherwise added.
            kept.erase(same);
        } else {
            added.push_back(&line);
        }
    }
    // A line of the same dish and comment with another quantity or price is that line changed:
    // it keeps its id, so a terminal that changed it too finds it.
    std::vector<const NewLine *> inserted;
    for (const NewLine *line : added) {
        const auto changed = std::find_if(kept.begin(), kept.end(), [line](const Json &row) {
            return row.at("product_id") == line->productId && qText(row.at("note")) == line->note.value_or(QString());
        });
        if (changed == kept.end()) {
            inserted.push_back(line);
            continue;
        }
        // The new stamp keeps the changed line out of a markSent() for an earlier version, whose
        // tickets showed the old quantity.
        m_database.execute(QStringLiteral("UPDATE invoice_items SET quantity = ?, price = ?, added_version = ? WHERE id = ?"),
                           {line->quantity, line->price, version, changed->at("id").get<qint64>()});
        kept.erase(changed);
    }
    // These rows match none of the given lines; an empty list thus deletes every unsent line.
    for (const Json &gone : kept) {
        removeLine(gone.at("id").get<qint64>());
    }
    // Oldest first, so that the newest line has the highest id.
    for (auto line = inserted.rbegin(); line != inserted.rend(); ++line) {
        addLine(orderId, **line, version);
    }
}

void TableOrders::addLine(qint64 orderId, const NewLine &line, qint64 version)
{
    m_database.execute(QStringLiteral("INSERT INTO invoice_items(invoice_id, product_id, product_name, quantity, "
                                      "price, note, sent, added_version, line_uuid) VALUES(?, ?, ?, ?, ?, ?, 0, ?, ?)"),
                       {orderId, line.productId, line.name, line.quantity, line.price, noteValue(line.note), version,
                        keyValue(line.lineUuid)});
}

// Without a version, NULL is bound and COALESCE keeps the stored stamp. The note has no such
// fallback: an absent one clears what was stored.
void TableOrders::changeLine(qint64 lineId, const NewLine &line, std::optional<qint64> version)
{
    m_database.execute(QStringLiteral("UPDATE invoice_items SET quantity = ?, price = ?, note = ?, "
                                      "added_version = COALESCE(?, added_version) WHERE id = ?"),
                       {line.quantity, line.price, noteValue(line.note), version ? QVariant(*version) : QVariant(),
                        lineId});
}

// The order itself stays even when this was its last line; closeIfEmpty() is what drops it.
void TableOrders::removeLine(qint64 lineId)
{
    m_database.execute(QStringLiteral("DELETE FROM invoice_items WHERE id = ?"), {lineId});
}

void TableOrders::markSent(qint64 orderId, std::optional<qint64> upToVersion)
{
    // Without a version the highest qint64 is the bound, which takes in every stamp. With version
    // 11, a line added at 12 while those tickets were printing stays unsent.
    m_database.execute(QStringLiteral("UPDATE invoice_items SET sent = 1 WHERE invoice_id = ? AND added_version <= ?"),
                       {orderId, upToVersion.value_or(std::numeric_limits<qint64>::max())});
}

void TableOrders::bindCard(qint64 orderId, const QString &cardNumber)
{
    // The floor query finds the card by this number without regard to the case of ASCII letters.
    m_database.execute(QStringLiteral("UPDATE invoices SET card_number = ? WHERE id = ?"), {cardNumber, orderId});
}

// Moving 2 of 5 units leaves 3 on the line and makes a new line of 2 on the target order. An
// unknown line makes value() throw.
void TableOrders::moveUnits(qint64 lineId, qint64 quantity, qint64 targetOrderId)
{
    const Json line = m_database.selectOne(QStringLiteral("SELECT quantity FROM invoice_items WHERE id = ?"),
                                           {lineId}).value();
    // Asking for all units or more moves the row itself, so it keeps its id and key and no line
    // with quantity 0 is left behind.
    if (quantity >= line.at("quantity").get<qint64>()) {
        m_database.execute(QStringLiteral("UPDATE invoice_items SET invoice_id = ? WHERE id = ?"),
                           {targetOrderId, lineId});
        return;
    }
    m_database.execute(QStringLiteral("UPDATE invoice_items SET quantity = quantity - ? WHERE id = ?"),
                       {quantity, lineId});
    // The copy takes over sent and added_version, so units the kitchen already has do not count as
    // unsent on the new order. Its quantity comes from the argument, not from the row just
    // reduced.
    m_database.execute(QStringLiteral("INSERT INTO invoice_items(invoice_id, product_id, product_name, quantity, "
                                      "price, note, sent, added_version, line_uuid) "
                                      "SELECT ?, product_id, product_name, ?, price, note, sent, added_version, ? "
                                      "FROM invoice_items WHERE id = ?"),
                       {targetOrderId, quantity, newLineUuid(), lineId});
}

// The rows change order but keep their ids, keys, stamps and sent marks. The source order remains,
// now empty, for closeIfEmpty().
void TableOrders::moveAllLines(qint64 fromOrderId, qint64 toOrderId)
{
    m_database.execute(QStringLiteral("UPDATE invoice_items SET invoice_id = ? WHERE invoice_id = ?"),
                       {toOrderId, fromOrderId});
}

// The order keeps its id and lines. The target must have no open order, or it would end up with
// two; the status and version of both tables are left untouched.
void TableOrders::moveOrder(qint64 orderId, qint64 targetTableId)
{
    m_database.execute(QStringLiteral("UPDATE invoices SET table_id = ? WHERE id = ?"), {targetTableId, orderId});
}

// Does nothing when the order is unknown, issued or still has lines, so it can be called after any
// removal or move without checking first.
void TableOrders::closeIfEmpty(qint64 orderId, Outcome outcome, std::optional<qint64> targetTableId)
{
    const auto order = m_database.selectOne(
        QStringLiteral("SELECT table_id FROM invoices WHERE id = ? AND issued = 0 AND NOT EXISTS "
                       "(SELECT 1 FROM invoice_items WHERE invoice_id = invoices.id)"),
        {orderId});
    if (!order) {
        return;
    }
    const qint64 tableId = order->at("table_id").get<qint64>();
    const auto named = std::find_if(kOutcomes.begin(), kOutcomes.end(),
                                    [outcome](const auto &each) { return each.first == outcome; });
    m_database.execute(QStringLiteral("INSERT OR REPLACE INTO closed_orders(invoice_id, table_id, outcome, "
                                      "target_table_id, closed_at) VALUES(?, ?, ?, ?, ?)"),
                       {orderId, tableId, QString::fromLatin1(named->second),
                        targetTableId ? QVariant(*targetTableId) : QVariant(),
                        QDateTime::currentDateTime().toString(Qt::ISODate)});
    // The id lives on in the closed_orders row just written, where openOrderOrNew() counts it and
    // closed() finds it.
    m_database.execute(QStringLiteral("DELETE FROM invoices WHERE id = ?"), {orderId});
    markAvailable(tableId);
}

std::optional<TableOrders::Closed> TableOrders::closed(qint64 orderId) const
{
    const auto row = m_database.selectOne(
        QStringLiteral("SELECT table_id, outcome, target_table_id FROM closed_orders WHERE invoice_id = ?"), {orderId});
    if (!row) {
        return std::nullopt;
    }
    // Emptied is the starting value and stays if the stored text matches no entry of kOutcomes. A
    // table_id that is not a number reads as 0.
    Closed closed{.tableId = row->at("table_id").is_number() ? row->at("table_id").get<qint64>() : 0,
                  .outcome = Outcome::Emptied,
                  .targetTableId = row->at("target_table_id").is_number()
                                       ? std::optional<qint64>(row->at("target_table_id").get<qint64>())
                                       : std::nullopt};
    for (const auto &[outcome, name] : kOutcomes) {
        if (row->at("outcome") == name) {
            closed.outcome = outcome;
        }
    }
    return closed;
}

QString TableOrders::newLineUuid()
{
    // Gives a random UUID of 36 characters, with hyphens and without the braces Qt adds by
    // default.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Sets the stored status, replacing a reservation too. The floor still shows the table as occupied
// while its open order has lines.
void TableOrders::markAvailable(qint64 tableId)
{
    m_database.execute(QStringLiteral("UPDATE restaurant_tables SET status = 'available' WHERE id = ?"), {tableId});
}
