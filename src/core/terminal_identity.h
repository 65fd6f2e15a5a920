// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The name this till gives itself to the server, kept in its data folder so that it is the same
// from one start to the next (a claim taken before a crash is still its own after it). Made
// on first use; a folder that cannot keep it gives a name for this run only.
QString terminalIdentity(const QString &folder);
