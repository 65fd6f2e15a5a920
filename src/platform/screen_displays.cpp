// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen_displays.h"

#include "core/errors.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Converts Qt's screens into DisplayInfo records through one shared helper, asking Qt afresh on
// each call, so a display reads the same in the list and as the primary.
DisplayInfo infoOf(const QScreen &screen)
{
    // Trimmed because either part may be empty: with neither known, the lone space becomes an
    // empty text and the screen's name is used instead.
    const QString model = QStringLiteral("%1 %2").arg(screen.manufacturer(), screen.model()).trimmed();
    const QRect visible = screen.availableGeometry();
    return {screen.name(),
            model.isEmpty() ? screen.name() : model,
            double(screen.geometry().width()),
            double(screen.geometry().height()),
            double(visible.x()),
            double(visible.y())};
}

} // namespace

QList<DisplayInfo> ScreenDisplays::all() const
{
    QList<DisplayInfo> displays;
    for (const QScreen *screen : QGuiApplication::screens()) {
        displays.append(infoOf(*screen));
    }
    return displays;
}

DisplayInfo ScreenDisplays::primary() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        throw AppException(QStringLiteral("No display is attached"));
    }
    return infoOf(*screen);
}
