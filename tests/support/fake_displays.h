// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors.h"
#include "platform/displays.h"

// Monitors a test lays out by hand; fail makes enumeration throw.
class FakeDisplays : public Displays
{
public:
    QList<DisplayInfo> all() const override
    {
        // Checked at every call, so a test can switch the failure on or off between two
        // enumerations.
        if (fail) {
            throw AppException(QStringLiteral("no display server"));
        }
        return displays;
    }
    DisplayInfo primary() const override
    {
        if (fail) {
            throw AppException(QStringLiteral("no display server"));
        }
        // An index outside the list gives a default-constructed DisplayInfo, for example index 1
        // with the single monitor below.
        return displays.value(primaryIndex);
    }

    QList<DisplayInfo> displays{{QStringLiteral("HDMI-1"), QStringLiteral("Counter"), 1920, 1080, 0.0, 0.0}};
    qsizetype primaryIndex = 0;
    bool fail = false;
};
