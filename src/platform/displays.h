// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <optional>

// One monitor as the desktop reports it.
struct DisplayInfo
{
    QString id;
    QString name;
    double width = 0;
    double height = 0;
    // Origin of the area windows may use; absent when the platform does not say.
    std::optional<double> visibleX;
    std::optional<double> visibleY;
};

// The monitors attached to the terminal. Both operations may throw AppException.
class Displays
{
public:
    virtual ~Displays() = default;

    // In the platform's enumeration order.
    virtual QList<DisplayInfo> all() const = 0;
    virtual DisplayInfo primary() const = 0;
};
