// SPDX-License-Identifier: GPL-3.0-or-later
#include "bill_binding.h"

#include "api_reply.h"
#include "request_fields.h"
#include "table_orders.h"

// Decides whether a write may go ahead on the bill it names, and words the refusal when it may
// not. The id read by named goes to require, which compares it with the table's open order; only
// on a mismatch does whatBecameOf look up the old bill's fate for the message that changed wraps.
BillBinding::BillBinding(const TableOrders &orders)
    : m_orders(orders)
{
}

std::optional<qint64> BillBinding::named(const Json &body)
{
    const RequestFields fields(body);
    return fields.has("invoice_id") ? std::optional<qint64>(fields.integer("invoice_id", 1)) : std::nullopt;
}

ApiError BillBinding::changed(const QString &message)
{
    return ApiError(HttpStatus::Conflict, message, {{"bill_changed", true}});
}

void BillBinding::require(qint64 tableId, std::optional<qint64> bill) const
{
    // Without a named bill the open order is not even looked up. With bill 7 named and 9 open,
    // this throws.
    if (bill && m_orders.openOrder(tableId) != bill) {
        throw changed(whatBecameOf(tableId, *bill));
    }
}

QString BillBinding::whatBecameOf(qint64 tableId, qint64 bill) const
{
    const QString table = tableName(tableId);
    // Checked first: a retail sale may have taken the id of a dropped order since.
    if (const std::optional<TableOrders::Closed> closed = m_orders.closed(bill)) {
        // A closed record with no target table, or another outcome, falls to the general message
        // at the end; the order lookup is not tried then.
        if (closed->targetTableId && closed->outcome == TableOrders::Outcome::Merged) {
            return QStringLiteral("%1's bill was merged into %2 on another terminal.")
                .arg(table, tableName(*closed->targetTableId));
        }
        if (closed->targetTableId && closed->outcome == TableOrders::Outcome::Split) {
            return QStringLiteral("%1's bill was split to %2 on another terminal.")
                .arg(table, tableName(*closed->targetTableId));
        }
    } else if (const std::optional<Json> order = m_orders.order(bill)) {
        // Tested before the table, so a settled order that still has a table_id is not reported as
        // moved.
        if (order->at("issued") == 1) {
            return QStringLiteral("%1's bill was settled on another terminal.").arg(table);
        }
        if (order->at("table_id").is_number()) {
            return QStringLiteral("%1's bill was moved to %2 on another terminal.")
                .arg(table, tableName(order->at("table_id").get<qint64>()));
        }
    }
    return QStringLiteral("%1's bill was closed on another terminal.").arg(table);
}

QString BillBinding::tableName(qint64 tableId) const
{
    return qText(m_orders.table(tableId).at("name"));
}
