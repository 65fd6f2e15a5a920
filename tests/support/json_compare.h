// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

// QCOMPARE weighs every conversion of its arguments, and Json converts to anything, qfloat16
// included: that type must be complete for QCOMPARE on Json values to compile.
#include <QFloat16>
#include <QTest>

#include <cstring>

// Json values in QCOMPARE failure messages (found by argument-dependent lookup).
NLOHMANN_JSON_NAMESPACE_BEGIN
inline char *toString(const ordered_json &value)
{
    return qstrdup(value.dump().c_str());
}
NLOHMANN_JSON_NAMESPACE_END
