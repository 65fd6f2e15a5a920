// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where a host's window channel listens. On Unix the channel is a socket file, made in the user's
// runtime folder (which the system empties at logout and at boot) or, where there is none, in the
// temporary folder; a killed program leaves its file behind, so the files of programs no longer
// running are removed before a new one is made. Elsewhere it is a pipe name, which goes with its
// process.
namespace WindowChannelAddress {

inline constexpr const char *Prefix = "tallyvane-windows-";

// A fresh address for this process; its name carries the process id and a random part.
QString makeForThisProcess();

} // namespace WindowChannelAddress
