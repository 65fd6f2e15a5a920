// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QString>

// The program's text rules for JSON values, written once.
namespace JsonText {

// Shortest form that reads back to the same double, always with a decimal part
// (1920 -> "1920.0", 0.1 -> "0.1", 1e21 -> "1e+21").
QString number(double value);

// Text form of any value: integers as digits, doubles as number(), texts unquoted,
// null as "null", maps as "{key: value, ...}" and lists as "[a, b]", nested.
QString text(const Json &value);

// Only the boolean true counts as true: 1, "true" and null do not.
bool isTrue(const Json &value);

// Compact JSON text (no blanks between tokens).
QString dump(const Json &value);

} // namespace JsonText
