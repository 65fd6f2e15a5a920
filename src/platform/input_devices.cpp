// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/input_devices.h"

#include <QFile>
#include <QList>

namespace {

// From linux/input-event-codes.h.
constexpr quint64 DirectInputProperty = 1U << 0x01;
constexpr quint64 AbsoluteEvents = 1U << 0x03;
// Bit n of the key bitmap stands for key code n: Q is 16 and A is 30, so both fall in the lowest
// word.
constexpr quint64 KeyQ = 1U << 16;
constexpr quint64 KeyA = 1U << 30;

// The lowest word of a bitmap line ("B: KEY=7 ff fffffffe"): the words go from the highest
// down, and the bits read here are all in the lowest.
quint64 lowestWord(QByteArrayView bitmap)
{
    const QList<QByteArray> words = bitmap.toByteArray().trimmed().split(' ');
    // The words are hexadecimal: "7 ff fffffffe" gives fffffffe, which has bits 16 and 30 set.
    // Text that is no number reads as 0, so it matches nothing.
    return words.isEmpty() ? 0 : words.last().toULongLong(nullptr, 16);
}

struct DeviceBits
{
    quint64 properties = 0;
    quint64 events = 0;
    quint64 keys = 0;
};

// Sets flags and never clears them, so findings add up over the devices and one device may set
// both.
void classify(const DeviceBits &device, InputDevices &found)
{
    if ((device.properties & DirectInputProperty) && (device.events & AbsoluteEvents)) {
        found.touchScreen = true;
    }
    if ((device.keys & KeyQ) && (device.keys & KeyA)) {
        found.keyboard = true;
    }
}

} // namespace

InputDevices inputDevicesFromList(QByteArrayView text)
{
    InputDevices found;
    DeviceBits device;
    for (const QByteArray &line : text.toByteArray().split('\n')) {
        if (line.trimmed().isEmpty()) {
            classify(device, found);
            // A blank line ends a device; without clearing, the next one would inherit bits from
            // lines it lacks.
            device = {};
        } else if (line.startsWith("B: PROP=")) {
            device.properties = lowestWord(QByteArrayView(line).sliced(8));
        } else if (line.startsWith("B: EV=")) {
            device.events = lowestWord(QByteArrayView(line).sliced(6));
        } else if (line.startsWith("B: KEY=")) {
            device.keys = lowestWord(QByteArrayView(line).sliced(7));
        }
    }
    // The text may end without a blank line. If it did have one, the bits are zero and this
    // changes nothing.
    classify(device, found);
    return found;
}

InputDevices detectInputDevices()
{
    QFile list(QStringLiteral("/proc/bus/input/devices"));
    if (!list.open(QIODevice::ReadOnly)) {
        return {.touchScreen = false, .keyboard = true};
    }
    return inputDevicesFromList(list.readAll());
}
