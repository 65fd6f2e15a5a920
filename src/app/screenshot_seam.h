// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QQuickWindow;

// With TALLYVANE_SCREENSHOT=<file.png> set, saves a picture of window after its first
// frame and quits the application (exit code 1 when the file could not be written).
// Does nothing otherwise.
void saveScreenshotAfterFirstFrameIfAsked(QQuickWindow &window);
