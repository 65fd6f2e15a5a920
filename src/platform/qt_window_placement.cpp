// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_window_placement.h"

#include "core/errors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

QtWindowPlacement::QtWindowPlacement(QWindow &window)
    : m_window(window)
{
}

QCoro::Task<> QtWindowPlacement::waitUntilReady()
{
    m_window.create();
    if (!m_window.handle()) {
        throw AppException(QStringLiteral("The window could not be created"));
    }
    co_return;
}

QCoro::Task<> QtWindowPlacement::setSize(QSizeF size)
{
    m_window.resize(size.toSize());
    co_return;
}

QCoro::Task<> QtWindowPlacement::center()
{
    const QScreen *screen = m_window.screen();
    if (!screen) {
        throw AppException(QStringLiteral("The window is on no screen"));
    }
    QRect frame(QPoint(), m_window.size());
    frame.moveCenter(screen->availableGeometry().center());
    m_window.setPosition(frame.topLeft());
    co_return;
}

QCoro::Task<> QtWindowPlacement::setFullScreen(bool on)
{
    // Window states, not showFullScreen(): a hidden window must stay hidden until shown.
    Qt::WindowStates states = m_window.windowStates();
    if (states.testFlag(Qt::WindowFullScreen) == on) {
        co_return;
    }
    states.setFlag(Qt::WindowFullScreen, on);
    // The geometry too: a terminal without a window manager ignores the state alone.
    if (on) {
        // The monitor that shows the window's area, not the screen Qt assigned the window to:
        // an area beside a lone monitor (where an unreported second one would be) must not
        // turn into the till's own screen.
        QScreen *screen = QGuiApplication::screenAt(m_window.geometry().center());
        if (!screen) {
            throw AppException(QStringLiteral("No monitor shows the window's area"));
        }
        m_normalGeometry = m_window.geometry();
        m_window.setScreen(screen);
        m_window.setWindowStates(states);
        m_window.setGeometry(screen->geometry());
    } else {
        m_window.setWindowStates(states);
        if (m_normalGeometry.isValid()) {
            m_window.setGeometry(m_normalGeometry);
        }
    }
    co_return;
}

QCoro::Task<bool> QtWindowPlacement::isFullScreen()
{
    co_return m_window.windowStates().testFlag(Qt::WindowFullScreen);
}

QCoro::Task<> QtWindowPlacement::setHasShadow(bool on)
{
    m_window.setFlag(Qt::NoDropShadowWindowHint, !on);
    co_return;
}

QCoro::Task<> QtWindowPlacement::setBounds(QRectF bounds)
{
    m_window.setGeometry(bounds.toRect());
    co_return;
}
