// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct MainWindowStart;

// Runs the selling application: creates the single services and the shared state,
// then shows the root window as start asks. Returns the exit code.
int runMainRole(const MainWindowStart &start);
