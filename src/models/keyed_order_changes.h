// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "models/waiter_records.h"

#include <vector>

// A table's changes named line by line, for a server that keeps line keys: each line this
// terminal wants with what it showed of it when loaded, so the server applies the change
// (two terminals' +1 make +2) instead of replacing what another terminal holds.
// - loaded: the unsent lines of the load the changes were made on;
// - lines: the unsent lines wanted now (loaded ones keep their keys, new ones have their own).
namespace KeyedOrderChanges {

// The items of a keyed save: the four order-line keys, then line_uuid and, for a loaded line,
// base_quantity and base_note; a loaded line left as it was is not named. A loaded line
// without a key (stored before keys) cannot be named: grown, it goes as a new line of the
// units added.
Json items(const std::vector<WaiterCartItem> &loaded, const std::vector<WaiterCartItem> &lines);
// The loaded lines no longer wanted: {line_uuid, base_quantity}.
Json removed(const std::vector<WaiterCartItem> &loaded, const std::vector<WaiterCartItem> &lines);

// What the changes add, as new lines of just the units added (a new line whole, a loaded one
// by what it grew), and what they take away (units removed or reduced), newest first.
std::vector<WaiterCartItem> additions(const std::vector<WaiterCartItem> &loaded, const std::vector<WaiterCartItem> &lines);
std::vector<WaiterCartItem> reductions(const std::vector<WaiterCartItem> &loaded, const std::vector<WaiterCartItem> &lines);

} // namespace KeyedOrderChanges
