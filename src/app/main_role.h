#pragma once

// Runs the selling application: creates the single services and the shared state,
// then shows the root window. Returns the exit code.
int runMainRole();
