// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <span>

// One entry of a dialog's dropdown: the value sent and the name shown.
struct DialogChoice
{
    const char *value;
    const char *name;
};

inline QStringList namesOf(std::span<const DialogChoice> choices)
{
    QStringList names;
    for (const DialogChoice &choice : choices) {
        names << QString::fromLatin1(choice.name);
    }
    return names;
}
