// SPDX-License-Identifier: GPL-3.0-or-later
#include "providers/server_contact.h"

#include <QLocale>

// Remembers when the server last answered and words the banner shown over local data. answered()
// overwrites the stamp, and localCopyText() compares its date with the same clock's to pick the
// wording.
ServerContact::ServerContact(Clock clock)
    : m_clock(std::move(clock))
{
}

void ServerContact::answered()
{
    m_lastAnswer = m_clock();
}

QString ServerContact::localCopyText(const QString &what) const
{
    const QString shown = QStringLiteral("The server is not answering: this is the %1 saved on this till.").arg(what);
    if (!m_lastAnswer) {
        return shown + QStringLiteral(" No answer from the server since the till started.");
    }
    // The day only when it is not today: a till left on overnight.
    const bool today = m_lastAnswer->date() == m_clock().date();
    // An answer at 14:05 reads "02:05 PM" today, with the date in front from another day.
    const QString when = QLocale(QLocale::English)
                             .toString(*m_lastAnswer, today ? QStringLiteral("hh:mm AP")
                                                            : QStringLiteral("dd MMM yyyy, hh:mm AP"));
    return shown + QStringLiteral(" Last answer from the server at %1.").arg(when);
}
