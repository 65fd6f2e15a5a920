// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <cmath>
#include <optional>

// value cut towards zero; none when it is not finite or beyond what a qint64 holds, where the
// conversion itself would be undefined.
inline std::optional<qint64> truncatedToInteger(double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63, the first double past the largest qint64
    if (!std::isfinite(value) || value >= limit || value < -limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(value);
}
