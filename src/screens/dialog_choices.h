#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>

// One entry of a dialog's dropdown: the value sent and the name shown.
struct DialogChoice
{
    const char *value;
    const char *name;
};

template<std::size_t Size>
QStringList namesOf(const std::array<DialogChoice, Size> &choices)
{
    QStringList names;
    for (const DialogChoice &choice : choices) {
        names << QString::fromLatin1(choice.name);
    }
    return names;
}

template<std::size_t Size>
bool isIndexOf(const std::array<DialogChoice, Size> &choices, int index)
{
    return index >= 0 && index < int(choices.size());
}
