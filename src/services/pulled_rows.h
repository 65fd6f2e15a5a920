// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "services/database/rows.h"

// The rows of the local copies, from the server's list replies ({"data": [...]}). A list that
// holds anything but objects with a numeric id is refused whole (AppException), so a pull never
// leaves half a copy.
namespace PulledRows {

// Menu categories: id and name.
Rows categories(const Json &body);
// The catalogue's rows as the reader made them, checked.
Rows products(Json list);
// The floor: a missing floor is floor 1, a grand total in any decimal form becomes a number.
Rows tables(const Json &body);

} // namespace PulledRows
