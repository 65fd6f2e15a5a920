// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// "Tallyvane POS <version>"
QString versionText();

// What --help or --version print, answered before the application starts, so that they need
// no display. Empty when the arguments (after the program name) ask for neither; the display
// role's arguments never do.
std::optional<QString> commandLineInfo(const QStringList &arguments);
