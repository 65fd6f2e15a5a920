// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/iso_time.h"

#include <QDateTime>

// Splits the time into whole milliseconds, which QDateTime formats, and leftover microseconds,
// which are appended as three digits.
QString isoTimestamp(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(time.time_since_epoch()).count();
    auto milliseconds = sinceEpoch / 1000;
    auto micros = sinceEpoch % 1000;
    // Division truncates toward zero, so times before 1970 leave a negative remainder: -1
    // microsecond gives 0 and -1, corrected to -1 and 999.
    if (micros < 0) {
        micros += 1000;
        --milliseconds;
    }
    QString text = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime)
                       .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0) {
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    }
    return text;
}

QString isoNow()
{
    return isoTimestamp(std::chrono::system_clock::now());
}
