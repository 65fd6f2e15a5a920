// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/waiter_records.h"

#include <vector>

namespace TableOrderMerge {

// The unsent lines to save when the server's order has moved on since this terminal loaded
// it: the server's lines as they are now, with this terminal's own changes on top.
// - loaded: the unsent lines of the load this terminal worked from (with their server ids);
// - mine: this terminal's unsent lines now (loaded ones keep their ids, new ones have none);
// - server: every line of the table now, sent or not.
// A new line of mine is added; a loaded line I removed is removed; a loaded line I changed
// takes my quantity, price and note (the later save wins), comes back when another terminal
// removed it, and adds just the units I added when the kitchen already has it. Everything
// else is the server's. Newest first, as orders are kept.
std::vector<WaiterCartItem> merged(const std::vector<WaiterCartItem> &loaded, const std::vector<WaiterCartItem> &mine,
                                   const std::vector<WaiterCartItem> &server);

} // namespace TableOrderMerge
