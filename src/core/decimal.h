// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <string_view>

// A decimal number read from a text form ("12.50", " 7 ", "-0.25", "1e3"); blanks around it are
// ignored, the decimal mark is always ".". Returns nothing when the text is not a number.
std::optional<double> parseDecimal(std::string_view text);
std::optional<double> parseDecimal(const QString &text);
