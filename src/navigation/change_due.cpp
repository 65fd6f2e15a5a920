// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/change_due.h"

// Keeps the latest change in place: a second show overwrites it, and dismissing while hidden emits
// nothing.
void ChangeDue::show(const QString &heading, const QString &changeText)
{
    m_shown = true;
    m_heading = heading;
    m_changeText = changeText;
    Q_EMIT changed();
}

void ChangeDue::dismiss()
{
    if (m_shown) {
        m_shown = false;
        Q_EMIT changed();
    }
}
