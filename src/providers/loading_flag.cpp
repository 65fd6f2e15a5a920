// SPDX-License-Identifier: GPL-3.0-or-later
#include "providers/loading_flag.h"

// Holds one shared busy state and signals only when its value changes.
LoadingFlag::LoadingFlag(QObject *parent)
    : QObject(parent)
{
}

void LoadingFlag::set(bool loading)
{
    if (loading != m_set) {
        m_set = loading;
        Q_EMIT changed();
    }
}
