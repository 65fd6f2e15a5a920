// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls

// A busy indicator on a screen or its buttons: it turns only while no popup lies over the
// window, so a dialog waiting for staff costs no frames.
BusyIndicator {
    readonly property bool covered: Overlay.overlay !== null && Overlay.overlay.visibleChildren.length > 0

    running: visible && !covered
}
