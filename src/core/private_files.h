// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The till's files hold customers' phones and e-mails (queued sales), its settings and its
// logs: they are for the account that runs it only. Folders are made 0700, files 0600.
namespace PrivateFiles {

// Creates the folder if need be and leaves it to its owner alone. False when it cannot.
bool ensureFolder(const QString &path);
// Leaves an existing file to its owner alone. False when it cannot.
bool restrict(const QString &path);
// A file the till cannot read, renamed to <path>.<why>-<yyyyMMdd-HHmmss> (a number added if
// that is taken) so that a fresh one can take its place and its bytes are never lost.
// Returns the new path; nothing when it cannot be renamed.
std::optional<QString> setAside(const QString &path, const QString &why, const QDateTime &now);

} // namespace PrivateFiles
