// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/displays.h"

// The monitors as Qt's screens report them.
class ScreenDisplays : public Displays
{
public:
    QList<DisplayInfo> all() const override;
    DisplayInfo primary() const override;
};
