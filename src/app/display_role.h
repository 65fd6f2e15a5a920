// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/display_launch_argument.h"

#include <QString>

// Runs the customer-facing window as the process's only window; returns the exit code.
// Nothing else is made in this role: no server client, no database, no shared state.
int runDisplayRole(const QString &windowId, const DisplayLaunchArgument &start);
