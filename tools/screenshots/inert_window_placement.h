// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/window_placement.h"

// Placement of a window whose geometry its owner sets itself (a window rendered on its
// own, for pictures): every request succeeds and changes nothing.
class InertWindowPlacement : public WindowPlacement
{
public:
    QCoro::Task<> waitUntilReady() override { co_return; }
    QCoro::Task<> setSize(QSizeF) override { co_return; }
    QCoro::Task<> center() override { co_return; }
    QCoro::Task<> setFullScreen(bool) override { co_return; }
    QCoro::Task<bool> isFullScreen() override { co_return false; }
    QCoro::Task<> setHasShadow(bool) override { co_return; }
    QCoro::Task<> setBounds(QRectF) override { co_return; }
};
