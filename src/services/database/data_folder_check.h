// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/database_error.h"

#include <QString>

#include <optional>

// Whether the till can keep anything in its data folder: a small file written, flushed to the
// disk and removed, so that a full, read-only or missing folder is known before an order is
// taken rather than when it cannot be stored.
namespace DataFolderCheck {

// Nothing when the folder takes a write; else why not.
std::optional<DatabaseError> writeProblem(const QString &directory);
// Bytes free for the till's account there; -1 when it cannot be told.
qint64 bytesAvailable(const QString &directory);

} // namespace DataFolderCheck
