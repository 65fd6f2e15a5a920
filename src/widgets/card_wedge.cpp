// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/card_wedge.h"

#include <algorithm>
#include <utility>

std::optional<QString> CardWedge::key(bool isRepeat, bool isEnter, const QString &text)
{
    if (isRepeat) {
        return std::nullopt;
    }
    if (isEnter) {
        QString scanned = std::exchange(m_buffer, QString());
        if (scanned.size() < MinLength) {
            return std::nullopt;
        }
        return scanned;
    }
    // Control characters (a shortcut such as Ctrl+A, Backspace) are no part of a card number.
    const bool printable = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
    if (text.trimmed().isEmpty() || !printable) {
        return std::nullopt;
    }
    m_buffer += text;
    if (m_buffer.size() > MaxLength) {
        m_buffer = m_buffer.right(MaxLength);
    }
    return std::nullopt;
}
