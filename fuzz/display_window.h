// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/window_controller.h"
#include "platform/window_placement.h"
#include "screens/display/customer_display_screen_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

// The display window's surroundings for fuzzing its state: no window and no waiting, but
// bounds and sizes turned into whole pixels the way QtWindowPlacement hands them to the window.
namespace DisplayWindow {

class Controller : public WindowController
{
public:
    QString windowId() const override { return QStringLiteral("1"); }
    void setMethodCallHandler(MethodCallHandler handler) override { m_handler = std::move(handler); }
    QCoro::Task<> show() override { co_return; }

    void deliver(const QString &name, const Json &argument)
    {
        if (m_handler) {
            m_handler(name, argument);
        }
    }

private:
    MethodCallHandler m_handler;
};

class Placement : public WindowPlacement
{
public:
    QCoro::Task<> waitUntilReady() override { co_return; }
    QCoro::Task<> setSize(QSizeF size) override
    {
        m_pixels = QRect(m_pixels.topLeft(), size.toSize());
        co_return;
    }
    QCoro::Task<> center() override { co_return; }
    QCoro::Task<> setFullScreen(bool on) override
    {
        m_fullScreen = on;
        co_return;
    }
    QCoro::Task<bool> isFullScreen() override { co_return m_fullScreen; }
    QCoro::Task<> setHasShadow(bool) override { co_return; }
    QCoro::Task<> setBounds(QRectF bounds) override
    {
        m_pixels = bounds.toRect();
        co_return;
    }

private:
    QRect m_pixels;
    bool m_fullScreen = false;
};

inline QCoro::Task<> noWait(std::chrono::milliseconds)
{
    co_return;
}

// The debug log goes to /dev/null: fuzzed inputs would otherwise grow the file by gigabytes.
inline void discardDebugLog()
{
    static QTemporaryDir folder;
    static const bool linked = [] {
        QFile::link(QStringLiteral("/dev/null"), QDir(folder.path()).filePath(QStringLiteral("cfd_debug.txt")));
        qputenv("TALLYVANE_DATA_DIR", folder.path().toUtf8());
        return true;
    }();
    Q_UNUSED(linked);
}

} // namespace DisplayWindow
