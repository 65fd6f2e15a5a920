// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/window_placement.h"

#include <QRect>

class QWindow;

// Places a Qt window through QWindow: geometry, window states and flags.
class QtWindowPlacement : public WindowPlacement
{
public:
    explicit QtWindowPlacement(QWindow &window);

    QCoro::Task<> waitUntilReady() override;
    QCoro::Task<> setSize(QSizeF size) override;
    QCoro::Task<> center() override;
    QCoro::Task<> setFullScreen(bool on) override;
    QCoro::Task<bool> isFullScreen() override;
    QCoro::Task<> setHasShadow(bool on) override;
    QCoro::Task<> setBounds(QRectF bounds) override;

private:
    QWindow &m_window;
    QRect m_normalGeometry; // to return to when full screen ends
};
