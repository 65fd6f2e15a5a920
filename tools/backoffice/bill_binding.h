// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_error.h"
#include "core/json.h"

#include <optional>

class TableOrders;

// The bill a terminal's write was made on. A write that names a bill which is no longer its
// table's open one is refused with 409 and bill_changed, saying what became of that bill: the
// terminal must neither add to another bill unasked nor retry by itself.
class BillBinding
{
public:
    explicit BillBinding(const TableOrders &orders);

    // The bill a request body names as invoice_id; none when absent or null.
    static std::optional<qint64> named(const Json &body);
    // A refusal that tells the terminal its bill changed.
    static ApiError changed(const QString &message);

    // Refuses a named bill that is not the table's open one; none passes.
    void require(qint64 tableId, std::optional<qint64> bill) const;

private:
    QString whatBecameOf(qint64 tableId, qint64 bill) const;
    QString tableName(qint64 tableId) const;

    const TableOrders &m_orders;
};
