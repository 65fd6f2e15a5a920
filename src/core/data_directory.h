// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where pos_offline.db and cfd_debug.txt live: TALLYVANE_DATA_DIR when set,
// else the platform's application-data folder. Created on first use, owner-only.
QString dataDirectory();
