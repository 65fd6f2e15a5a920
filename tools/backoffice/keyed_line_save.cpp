// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyed_line_save.h"

#include "api_reply.h"
#include "bill_binding.h"
#include "ordered_line.h"
#include "request_fields.h"

#include <QSet>

namespace {

QString storedNote(const Json &line)
{
    return qText(line.at("note"));
}

QString dishOf(const Json &line)
{
    return qText(line.at("name"));
}

TableOrders::NewLine storedLine(const Json &line, qint64 quantity)
{
    // Rebuilds a line from what the bill holds, with the quantity alone replaced, so that a change
    // of units keeps the stored dish, price, comment and key. A product_id that is not a number
    // becomes 0, and a comment that is not text stays absent instead of turning into an empty one.
    return {line.at("product_id").is_number() ? line.at("product_id").get<qint64>() : 0,
            dishOf(line),
            quantity,
            line.at("price").get<double>(),
            line.at("note").is_string() ? std::optional<QString>(storedNote(line)) : std::nullopt,
            qText(line.at("line_uuid"))};
}

} // namespace

bool KeyedLineSave::isKeyed(const Json &body)
{
    return body.is_object() && body.contains("invoice_id");
}

KeyedLineSave::KeyedLineSave(TableOrders &orders, const Catalogue &catalogue, const Json &body)
    : m_orders(orders)
    , m_bill(BillBinding::named(body))
{
    const RequestFields fields(body);
    QSet<QString> named;
    // Items and removals share this one set, so a key that is both changed and removed in the same
    // save is refused just like one that appears twice among the items.
    const auto keyOf = [&named](const RequestFields &line) {
        const QString key = line.text("line_uuid");
        if (named.contains(key)) {
            throw ApiError(HttpStatus::Unprocessable, QStringLiteral("Line %1 is named twice in this save.").arg(key));
        }
        named.insert(key);
        return key;
    };
    for (const Json &element : fields.list("items")) {
        const RequestFields line(element);
        // Without base_quantity in the element the base stays nullopt, which applyItem and
        // applyToLine read as a line first added on that terminal. It must not be replaced by 0.
        Item item{orderedLine(catalogue, element), std::nullopt, std::nullopt};
        item.line.lineUuid = keyOf(line);
        if (line.has("base_quantity")) {
            item.baseQuantity = line.quantity("base_quantity");
        }
        // Null is a line shown without a comment, as the empty text is.
        if (element.contains("base_note")) {
            item.baseNote = line.optionalText("base_note").value_or(QString());
        }
        m_items.push_back(std::move(item));
    }
    if (fields.has("removed")) {
        for (const Json &element : fields.list("removed")) {
            const RequestFields removal(element);
            m_removals.push_back({keyOf(removal), removal.quantity("base_quantity")});
        }
    }
}

QStringList KeyedLineSave::apply(qint64 orderId, qint64 version)
{
    // Oldest first, so that the newest line has the highest id.
    for (auto item = m_items.rbegin(); item != m_items.rend(); ++item) {
        applyItem(*item, orderId, version);
    }
    // Removals come before the count below, so a full bill can still swap lines: one added and one
    // removed leaves the number where it was.
    for (const Removal &removal : m_removals) {
        applyRemoval(removal, orderId);
    }
    // The save's transaction is rolled back with the refusal.
    if (m_orders.lines(orderId).size() > TableOrders::MaxLines) {
        throw ApiError(HttpStatus::Unprocessable,
                       QStringLiteral("A bill holds at most %1 lines: settle or split this table before adding more.")
                           .arg(TableOrders::MaxLines));
    }
    return m_notes;
}

void KeyedLineSave::refuseMoved(const Json &stored) const
{
    // The table is looked up only to name it in the message. An order that is gone or has no table
    // gives the vaguer wording instead.
    const std::optional<Json> order = m_orders.order(stored.at("invoice_id").get<qint64>());
    const QString table = order && order->at("table_id").is_number()
                              ? qText(m_orders.table(order->at("table_id").get<qint64>()).at("name"))
                              : QStringLiteral("another bill");
    throw BillBinding::changed(QStringLiteral("%1 was moved to %2 on another terminal.").arg(dishOf(stored), table));
}

void KeyedLineSave::applyItem(const Item &item, qint64 orderId, qint64 version)
{
    const std::optional<Json> stored = m_orders.lineByKey(item.line.lineUuid);
    if (stored && stored->at("invoice_id") == orderId) {
        applyToLine(item, *stored, version);
        return;
    }
    // refuseMoved throws in every case, so the code after this check runs only for a key that no
    // order holds.
    if (stored) {
        refuseMoved(*stored);
    }
    if (!item.baseQuantity) {
        m_orders.addLine(orderId, item.line, version);
        return;
    }
    // Another terminal removed the line: only the units added here are still wanted.
    const qint64 added = item.line.quantity - *item.baseQuantity;
    if (added > 0) {
        TableOrders::NewLine line = item.line;
        line.quantity = added;
        m_orders.addLine(orderId, line, version);
        m_notes << QStringLiteral("%1 was removed on another terminal; the %2 added here were kept.")
                       .arg(item.line.name)
                       .arg(added);
    }
}

void KeyedLineSave::applyToLine(const Item &item, const Json &stored, qint64 version)
{
    const qint64 lineId = stored.at("invoice_item_id").get<qint64>();
    const qint64 quantity = stored.at("quantity").get<qint64>();
    // Without a base the item repeats the save that added the line: it is there already.
    const qint64 delta = item.baseQuantity ? item.line.quantity - *item.baseQuantity : 0;
    // A sent line is left as it is. More units become a line of their own, fewer units only a
    // note.
    if (stored.at("sent") == 1) {
        if (delta > 0) {
            TableOrders::NewLine line = item.line;
            line.quantity = delta;
            // The sent line keeps the item's key, so the extra units need a new one; otherwise two
            // lines would answer to the same key.
            line.lineUuid = TableOrders::newLineUuid();
            m_orders.addLine(stored.at("invoice_id").get<qint64>(), line, version);
        } else if (delta < 0) {
            m_notes << QStringLiteral("%1 was already sent to the kitchen; it was not reduced.").arg(dishOf(stored));
        }
        return;
    }
    if (!item.baseQuantity) {
        return;
    }
    const qint64 result = quantity + delta;
    // Shown 3, now 1 and stored 2 gives 0: both terminals' reductions together used up the line.
    if (result <= 0) {
        m_orders.removeLine(lineId);
        return;
    }
    // The sum can pass the limit even when the quantity each terminal shows is within it, so it is
    // checked again after merging.
    if (result > RequestFields::MaxQuantity) {
        throw ApiError(HttpStatus::Unprocessable,
                       QStringLiteral("%1 cannot be more than %2.")
                           .arg(dishOf(stored))
                           .arg(RequestFields::MaxQuantity));
    }
    TableOrders::NewLine line = storedLine(stored, result);
    line.price = item.line.price;
    const QString tillNote = item.line.note.value_or(QString());
    // The comment counts as changed only if its base is known, the terminal altered it, and the
    // bill does not already have the same text. Otherwise the stored comment stays, including one
    // written on the other terminal.
    const bool noteChanged = item.baseNote && tillNote != *item.baseNote && tillNote != storedNote(stored);
    if (noteChanged) {
        if (storedNote(stored) != *item.baseNote) {
            m_notes << QStringLiteral("The comment on %1 was also changed on another terminal; this terminal's "
                                      "comment was kept.")
                           .arg(dishOf(stored));
        }
        line.note = item.line.note;
    }
    // The save's version goes along only when units were added or the comment changed. A reduction
    // or a mere price change passes none.
    m_orders.changeLine(lineId, line, result > quantity || noteChanged ? std::optional<qint64>(version) : std::nullopt);
}

void KeyedLineSave::applyRemoval(const Removal &removal, qint64 orderId)
{
    const std::optional<Json> stored = m_orders.lineByKey(removal.lineUuid);
    // A line already removed or moved to another order leaves nothing to do, so repeating a
    // removal is harmless.
    if (!stored || stored->at("invoice_id") != orderId) {
        return;
    }
    if (stored->at("sent") == 1) {
        m_notes << QStringLiteral("%1 was already sent to the kitchen; it was not removed.").arg(dishOf(*stored));
        return;
    }
    // Units the terminal never saw survive its removal: shown 2 and stored 5 keeps 3, while stored
    // 2 or fewer removes the line.
    const qint64 extra = stored->at("quantity").get<qint64>() - removal.baseQuantity;
    if (extra <= 0) {
        m_orders.removeLine(stored->at("invoice_item_id").get<qint64>());
        return;
    }
    m_orders.changeLine(stored->at("invoice_item_id").get<qint64>(), storedLine(*stored, extra), std::nullopt);
    m_notes << QStringLiteral("%1 was changed on another terminal; its %2 extra were kept.")
                   .arg(dishOf(*stored))
                   .arg(extra);
}
