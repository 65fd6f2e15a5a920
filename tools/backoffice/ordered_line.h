// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "table_orders.h"

class Catalogue;

// One element of a save's items as the line to store: the catalogue's dish, priced by the
// catalogue but for a market-price dish (no catalogue price), which takes the price the waiter
// typed. Refuses a field that is missing or wrong with 422.
TableOrders::NewLine orderedLine(const Catalogue &catalogue, const Json &item);
