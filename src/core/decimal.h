#pragma once

#include <QString>

#include <optional>

// A decimal number read from a text form; blanks around it are ignored.
// Returns nothing when the text is not a number.
std::optional<double> parseDecimal(const QString &text);
