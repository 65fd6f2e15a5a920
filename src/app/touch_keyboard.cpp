// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/touch_keyboard.h"

namespace {

constexpr char InputMethodVariable[] = "QT_IM_MODULE";
constexpr char VirtualKeyboard[] = "qtvirtualkeyboard";

} // namespace

std::optional<TouchKeyboardSetting> touchKeyboardSettingFromText(const QString &text)
{
    // The comparison is exact and case-sensitive, so "On" or "on " gives nothing and the caller
    // decides what to use instead.
    if (text == QLatin1String("auto")) {
        return TouchKeyboardSetting::Auto;
    }
    if (text == QLatin1String("on")) {
        return TouchKeyboardSetting::On;
    }
    if (text == QLatin1String("off")) {
        return TouchKeyboardSetting::Off;
    }
    return std::nullopt;
}

bool usesTouchKeyboard(TouchKeyboardSetting setting, const InputDevices &devices)
{
    switch (setting) {
    case TouchKeyboardSetting::On:
        return true;
    case TouchKeyboardSetting::Off:
        return false;
    case TouchKeyboardSetting::Auto:
        break;
    }
    // Only Auto gets here. A touch screen with a keyboard attached gives false, as does a device
    // without a touch screen.
    return devices.touchScreen && !devices.keyboard;
}

void chooseInputMethod(TouchKeyboardSetting setting, const InputDevices &devices)
{
    // Otherwise the variable is left alone, so an input method already named in the environment
    // stays in force.
    if (usesTouchKeyboard(setting, devices)) {
        qputenv(InputMethodVariable, VirtualKeyboard);
    }
}

bool TouchKeyboard::active()
{
    // Reads the environment, not the setting, so it is also true when the variable was set outside
    // the program.
    return qEnvironmentVariable(InputMethodVariable) == QLatin1String(VirtualKeyboard);
}
