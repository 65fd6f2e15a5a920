// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/table_order_merge.h"

#include <algorithm>

namespace {

using Lines = std::vector<WaiterCartItem>;

// Merges three versions of a table's order, matching lines by server id. One pass over the
// server's unsent lines decides between their version and this terminal's; a second pass over this
// terminal's lines recovers changes to lines that have since been sent or removed.
Lines::const_iterator withId(const Lines &lines, qint64 id)
{
    return std::find_if(lines.begin(), lines.end(), [id](const WaiterCartItem &line) { return line.invoiceItemId == id; });
}

// Compares only quantity, price and note. A missing note equals an empty one, so that difference
// alone is no change.
bool sameOrder(const WaiterCartItem &a, const WaiterCartItem &b)
{
    return a.quantity == b.quantity && a.price == b.price && a.note.value_or(QString()) == b.note.value_or(QString());
}

// Without its server id the line counts as one still to be added.
WaiterCartItem asNew(WaiterCartItem line)
{
    line.invoiceItemId.reset();
    line.sent = false;
    return line;
}

} // namespace

namespace TableOrderMerge {

Lines merged(const Lines &loaded, const Lines &mine, const Lines &server)
{
    Lines result;
    for (const WaiterCartItem &line : mine) {
        if (!line.invoiceItemId) {
            result.push_back(asNew(line));
        }
    }
    Lines revived;
    for (const WaiterCartItem &theirs : server) {
        // Sent lines stay out of the result; the second pass looks them up in server.
        if (theirs.sent || !theirs.invoiceItemId) {
            continue;
        }
        const auto base = withId(loaded, *theirs.invoiceItemId);
        if (base == loaded.end()) {
            result.push_back(theirs); // new on another terminal
            continue;
        }
        const auto own = withId(mine, *theirs.invoiceItemId);
        if (own == mine.end()) {
            continue; // removed here
        }
        // Loaded with 2, still 2 here and now 3 on the server gives 3; changed to 5 here, it gives
        // 5.
        result.push_back(sameOrder(*own, *base) ? theirs : *own);
    }
    // Lines changed here that the server no longer holds unsent.
    for (const WaiterCartItem &own : mine) {
        if (!own.invoiceItemId) {
            continue;
        }
        const auto base = withId(loaded, *own.invoiceItemId);
        // An unchanged line is not brought back, so a removal elsewhere stands.
        if (base == loaded.end() || sameOrder(own, *base)) {
            continue;
        }
        const auto theirs = withId(server, *own.invoiceItemId);
        if (theirs == server.end()) {
            revived.push_back(asNew(own));
        } else if (theirs->sent && own.quantity > base->quantity) {
            WaiterCartItem extra = asNew(own);
            // Loaded with 2, now 5 here and already sent: 3 more are added. A lower quantity or a
            // new note alone adds nothing.
            extra.quantity = own.quantity - base->quantity;
            revived.push_back(std::move(extra));
        }
    }
    result.insert(result.begin(), revived.begin(), revived.end());
    return result;
}

} // namespace TableOrderMerge
