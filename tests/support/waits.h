// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTest>

// How long a test waits for something it expects: far above what the slowest machine takes
// under full load, so that only a fault runs it out. Every wait still ends as soon as its event
// comes; none of them is the time the event is expected to take.
namespace TestWaits {
inline constexpr int BoundMs = 30000;
}

// Qt 6.4 fixes the bound of QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE at 5 s, which a loaded
// machine overruns; here they take the one above.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, TestWaits::BoundMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, TestWaits::BoundMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, TestWaits::BoundMs)
