// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The till's files hold customers' phones and e-mails (queued sales), its settings and its
// logs: they are for the account that runs it only. Folders are made 0700, files 0600.
namespace PrivateFiles {

// Creates the folder if need be and leaves it to its owner alone. False when it cannot.
bool ensureFolder(const QString &path);
// Leaves an existing file to its owner alone. False when it cannot.
bool restrict(const QString &path);

} // namespace PrivateFiles
