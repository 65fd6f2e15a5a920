// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/keyed_order_changes.h"

#include <algorithm>

namespace {

using Lines = std::vector<WaiterCartItem>;

// Finds a line by its key. The pointer goes into the given vector, so it holds only while that
// vector is left unchanged.
const WaiterCartItem *withUuid(const Lines &lines, const QString &uuid)
{
    // Lines stored before keys all have an empty one; without this check they would match each
    // other.
    if (uuid.isEmpty()) {
        return nullptr;
    }
    const auto found = std::find_if(lines.begin(), lines.end(), [&uuid](const WaiterCartItem &line) { return line.lineUuid == uuid; });
    return found == lines.end() ? nullptr : &*found;
}

// The loaded line this wanted line was made from: by key, or by the server's id for a line
// stored before keys.
const WaiterCartItem *baseOf(const Lines &loaded, const WaiterCartItem &line)
{
    if (const WaiterCartItem *keyed = withUuid(loaded, line.lineUuid)) {
        return keyed;
    }
    // A key that the load does not hold marks a new line, so the id is not tried; with neither key
    // nor id there is nothing to match by.
    if (!line.lineUuid.isEmpty() || !line.invoiceItemId) {
        return nullptr;
    }
    const auto found = std::find_if(loaded.begin(), loaded.end(),
                                    [&line](const WaiterCartItem &each) { return each.invoiceItemId == line.invoiceItemId; });
    return found == loaded.end() ? nullptr : &*found;
}

// No note goes as null, which keeps it apart from an empty note.
Json noteOf(const std::optional<QString> &note)
{
    return note ? Json(note->toStdString()) : Json(nullptr);
}

// Works on its own copy: without the server's id and the sent mark it stands as a new, unsent
// line, while product, note, price and key stay as they were.
WaiterCartItem unitsOf(WaiterCartItem line, int units)
{
    line.invoiceItemId.reset();
    line.sent = false;
    line.quantity = units;
    return line;
}

// The wanted line made from this loaded one; none when it was removed.
const WaiterCartItem *wantedFrom(const Lines &loaded, const Lines &lines, const WaiterCartItem &base)
{
    // Compares addresses, not contents, so base must be an element of loaded itself; a copy of it
    // would never be found.
    const auto wanted = std::find_if(lines.begin(), lines.end(), [&](const WaiterCartItem &line) { return baseOf(loaded, line) == &base; });
    return wanted == lines.end() ? nullptr : &*wanted;
}

} // namespace

namespace KeyedOrderChanges {

Json items(const Lines &loaded, const Lines &lines)
{
    Json items = Json::array();
    for (const WaiterCartItem &line : lines) {
        const WaiterCartItem *base = baseOf(loaded, line);
        if (base && base->lineUuid.isEmpty()) {
            if (line.quantity <= base->quantity) {
                continue;
            }
            // Only the growth goes out: loaded at 3 and wanted at 5, it sends a line of 2 under a
            // fresh key.
            Json grown = unitsOf(line, line.quantity - base->quantity).toOrderLine();
            grown["line_uuid"] = WaiterCartItem::newLineUuid().toStdString();
            items.push_back(std::move(grown));
            continue;
        }
        // Unchanged, it says nothing the server does not hold.
        if (base && base->quantity == line.quantity && base->note == line.note && base->price == line.price) {
            continue;
        }
        Json item = line.toOrderLine();
        item["line_uuid"] = (line.lineUuid.isEmpty() ? WaiterCartItem::newLineUuid() : line.lineUuid).toStdString();
        // What was loaded goes beside what is wanted: loaded at 2 and wanted at 3, base_quantity 2
        // lets the server read the change as +1. A new line has no base and goes without these
        // keys.
        if (base) {
            item["base_quantity"] = base->quantity;
            item["base_note"] = noteOf(base->note);
        }
        items.push_back(std::move(item));
    }
    return items;
}

Json removed(const Lines &loaded, const Lines &lines)
{
    Json removed = Json::array();
    for (const WaiterCartItem &line : loaded) {
        // Presence decides, not quantity: a line that only shrank is still wanted and is left to
        // items.
        if (!line.lineUuid.isEmpty() && !wantedFrom(loaded, lines, line)) {
            removed.push_back({{"line_uuid", line.lineUuid.toStdString()}, {"base_quantity", line.quantity}});
        }
    }
    return removed;
}

Lines additions(const Lines &loaded, const Lines &lines)
{
    Lines added;
    for (const WaiterCartItem &line : lines) {
        const WaiterCartItem *base = baseOf(loaded, line);
        // A new line counts from 0, so all its units are added; a line that shrank gives a
        // negative number and is skipped, as is one where only the note or price changed.
        const int units = line.quantity - (base ? base->quantity : 0);
        if (units > 0) {
            added.push_back(unitsOf(line, units));
        }
    }
    return added;
}

Lines reductions(const Lines &loaded, const Lines &lines)
{
    Lines taken;
    for (const WaiterCartItem &base : loaded) {
        const WaiterCartItem *wanted = wantedFrom(loaded, lines, base);
        const int units = base.quantity - (wanted ? wanted->quantity : 0);
        if (units > 0) {
            // Built from the loaded line, so it carries the note and price it was loaded with: 5
            // cut to 2 gives 3 units, and a removed line gives all 5.
            taken.push_back(unitsOf(base, units));
        }
    }
    return taken;
}

} // namespace KeyedOrderChanges
