// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screenshot_seam.h"

#include "core/diagnostics.h"

#include <QCoreApplication>
#include <QImage>
#include <QQuickWindow>

void saveScreenshotAfterFirstFrameIfAsked(QQuickWindow &window)
{
    const QString path = qEnvironmentVariable("TALLYVANE_SCREENSHOT");
    if (path.isEmpty()) {
        return;
    }
    // frameSwapped may come from the render thread; queue the grab onto the window's thread.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&window, path] {
            // A failed grab gives a null image, whose save also returns false, so both failures
            // end in exit code 1.
            const bool saved = window.grabWindow().save(path, "PNG");
            if (!saved) {
                Diagnostics::print(QStringLiteral("Could not save the screenshot to ") + path);
            }
            // Being queued, this runs from the event loop, which exit() needs in order to have
            // something to end. The single-shot connection keeps later frames from saving the
            // picture again.
            QCoreApplication::exit(saved ? 0 : 1);
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}
