// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class CustomerDisplayScreenState;

// Test seam: with TALLYVANE_DISPLAY_STATE_FILE=<file.json> the display process writes what it
// shows (business name, lines and figures) to that file at start and after every change, so a
// test in another process can see the window take a call.
void writeShownStateIfAsked(CustomerDisplayScreenState &state);
