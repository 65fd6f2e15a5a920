// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The customer-display debug file "cfd_debug.txt" in the data directory.
// Append only; a line that cannot be written is dropped without complaint.
namespace DebugLog {

QString filePath();

// Appends prefix + text + "\n". Returns false when the file could not be written,
// so that a caller logging several lines can skip the rest.
bool append(const QString &prefix, const QString &text);

} // namespace DebugLog
