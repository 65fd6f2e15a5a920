// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/decimal.h"

#include <charconv>
#include <cmath>

// Turns text into a finite double: blanks are cut from both ends, one leading plus is dropped, and
// std::from_chars must then consume all that is left. The QString overload converts to UTF-8 and
// calls this one.
std::optional<double> parseDecimal(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    // std::from_chars accepts a minus sign but no plus, so "+5" has to become "5" first.
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Whole text only, and no "inf" or "nan": those are words, not amounts.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseDecimal(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return parseDecimal(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}
