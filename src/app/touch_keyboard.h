// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/input_devices.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

// The setting terminal/touch_keyboard.
enum class TouchKeyboardSetting {
    // Shown on a touch screen without a keyboard.
    Auto,
    On,
    Off,
};

// "auto", "on" or "off"; nothing for any other text.
std::optional<TouchKeyboardSetting> touchKeyboardSettingFromText(const QString &text);

// Whether text fields type through the on-screen keyboard.
bool usesTouchKeyboard(TouchKeyboardSetting setting, const InputDevices &devices);

// Loads the on-screen keyboard's input method when the setting says so. The input method is
// chosen as the application object is made, so this runs before.
void chooseInputMethod(TouchKeyboardSetting setting, const InputDevices &devices);

// For the window: whether the on-screen keyboard's input method was loaded, so its panel is
// to be shown.
class TouchKeyboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active CONSTANT)

public:
    using QObject::QObject;

    static bool active();
};
