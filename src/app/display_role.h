#pragma once

#include "screens/display/customer_display_screen_state.h"

// Runs the customer-facing window as the process's only window; returns the exit code.
// Nothing else is made in this role: no server client, no database, no shared state.
int runDisplayRole(const CustomerDisplayStart &start);
