// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// One screen: its name and the area windows may use.
struct ScreenArea
{
    QString id;
    QRect available;
};

// The area the till's window fills: the free area of the screen it is on, unless that is the
// customer display's monitor; then the first other screen's. Screens in the platform's order.
QRect mainWindowArea(const QList<ScreenArea> &screens, const QString &onScreen,
                     const std::optional<QString> &customerDisplay);

// The screens attached now.
QList<ScreenArea> attachedScreens();
