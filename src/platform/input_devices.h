// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

// What a terminal types and points with, as the system tells it before any window exists.
struct InputDevices
{
    bool touchScreen = false;
    bool keyboard = false;

    friend bool operator==(const InputDevices &, const InputDevices &) = default;
};

// From the text of /proc/bus/input/devices: a touch screen is a device of direct input with
// absolute positions; a keyboard one that has the letter keys (power buttons and touch
// screens report keys too, but not these).
InputDevices inputDevicesFromList(QByteArrayView text);

// The machine's devices now. Where they cannot be read: a keyboard and no touch screen.
InputDevices detectInputDevices();
