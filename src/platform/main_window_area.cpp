// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/main_window_area.h"


#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

// Chooses the area for the main window and lists the screens to choose from. The choice works on
// the values passed in alone, without asking the platform. Screens are compared by id, which
// attachedScreens fills with the QScreen name, so both other arguments must be such names too.
QRect mainWindowArea(const QList<ScreenArea> &screens, const QString &onScreen,
                     const std::optional<QString> &customerDisplay)
{
    const auto isOn = [&](const ScreenArea &screen) { return screen.id == onScreen; };
    const auto current = std::find_if(screens.begin(), screens.end(), isOn);
    // An id never equals an empty optional, so without a customer display every screen qualifies.
    if (current != screens.end() && current->id != customerDisplay) {
        return current->available;
    }
    const auto other = std::find_if(screens.begin(), screens.end(),
                                    [&](const ScreenArea &screen) { return screen.id != customerDisplay; });
    if (other != screens.end()) {
        return other->available;
    }
    // Only the display's monitor is known: sharing it beats having no till.
    return screens.isEmpty() ? QRect() : screens.first().available;
}

QList<ScreenArea> attachedScreens()
{
    QList<ScreenArea> screens;
    for (const QScreen *screen : QGuiApplication::screens()) {
        screens.append({screen->name(), screen->availableGeometry()});
    }
    return screens;
}
