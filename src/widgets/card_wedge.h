// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The buffer of a keyboard-emulating card reader, which types a card's UID and presses Enter.
// Shared by the screens that take cards: each feeds it the key-downs it sees.
class CardWedge
{
public:
    // Shorter than this, what came before Enter was typed by a person, not the reader.
    static constexpr int MinLength = 6;
    // Only the last characters count: whatever was typed before the reader's burst is dropped.
    static constexpr int MaxLength = 20;

    // One key event: whether it repeats a held key, whether it is Enter (Return or keypad
    // Enter), and its character. The UID when it completes one.
    std::optional<QString> key(bool isRepeat, bool isEnter, const QString &text);

    const QString &buffer() const { return m_buffer; }

private:
    QString m_buffer;
};
