// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/terminal_home.h"

// Fixes the kind at construction; the home route follows from it and cannot change afterwards.
TerminalHome::TerminalHome(Kind kind, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{
}

QString TerminalHome::route() const
{
    return isRetail() ? QStringLiteral("/pos") : QStringLiteral("/restaurant");
}
