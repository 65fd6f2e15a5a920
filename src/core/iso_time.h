// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>

// Local time as ISO 8601 without a zone: milliseconds always, microseconds too when not zero
// ("2026-12-15T09:30:00.125" or "2026-12-15T09:30:00.125250").
QString isoTimestamp(std::chrono::system_clock::time_point time);
QString isoNow();
