// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QRectF>
#include <QSizeF>

// Places the window of this process on the desktop. Every operation may throw AppException.
class WindowPlacement
{
public:
    virtual ~WindowPlacement() = default;

    // Completes once the window exists on the platform and can be placed.
    virtual QCoro::Task<> waitUntilReady() = 0;
    virtual QCoro::Task<> setSize(QSizeF size) = 0;
    // Centres the window on the screen it is on.
    virtual QCoro::Task<> center() = 0;
    virtual QCoro::Task<> setFullScreen(bool on) = 0;
    virtual QCoro::Task<bool> isFullScreen() = 0;
    virtual QCoro::Task<> setHasShadow(bool on) = 0;
    // Left, top, width and height in desktop coordinates.
    virtual QCoro::Task<> setBounds(QRectF bounds) = 0;
};
