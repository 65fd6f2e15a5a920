// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QtGlobal>

#include <optional>

// What the server's details of a table say beyond its menu and lines.
namespace TableDetails {

// The "invoice_id" of table details; none when null or absent. Throws AppException when it is
// not a number that fits an integer.
std::optional<qint64> invoiceIdOf(const Json &details);
// Whether the server keeps line keys and takes saves that name them ("keyed_lines": true).
bool keepsLineKeys(const Json &details);

} // namespace TableDetails
