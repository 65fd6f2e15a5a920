// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "table_orders.h"

#include <QStringList>

#include <optional>
#include <vector>

class Catalogue;

// A save whose lines are named by key, each with the quantity and comment the terminal showed
// when it loaded the line: the bill takes the terminal's changes line by line, so that two
// terminals working on one bill both keep their work. What could not be done as asked is said
// in notes; a line that left the bill for another is refused with 409 and bill_changed.
class KeyedLineSave
{
public:
    // The body carries invoice_id; a save has it exactly when it is keyed.
    static bool isKeyed(const Json &body);

    // Reads the whole body first, so that a bad field refuses the save before anything changes.
    KeyedLineSave(TableOrders &orders, const Catalogue &catalogue, const Json &body);

    // The bill the terminal's changes were made on; none when the table had none then.
    std::optional<qint64> bill() const { return m_bill; }
    // Applies the changes to the order under the save's version; returns the notes.
    QStringList apply(qint64 orderId, qint64 version);

private:
    struct Item
    {
        TableOrders::NewLine line;
        std::optional<qint64> baseQuantity; // none: added on that terminal
        std::optional<QString> baseNote;    // none: not known
    };
    struct Removal
    {
        QString lineUuid;
        qint64 baseQuantity = 0;
    };

    void applyItem(const Item &item, qint64 orderId, qint64 version);
    void applyToLine(const Item &item, const Json &stored, qint64 version);
    void applyRemoval(const Removal &removal, qint64 orderId);
    // Refuses a key another order holds: its line was moved there.
    void refuseMoved(const Json &stored) const;

    TableOrders &m_orders;
    std::optional<qint64> m_bill;
    std::vector<Item> m_items;
    std::vector<Removal> m_removals;
    QStringList m_notes;
};
