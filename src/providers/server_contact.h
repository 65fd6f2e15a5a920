// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// When the server last answered a load of the floor or of a table's menu in this run: what a
// screen showing the till's own copy tells people it may be older than.
class ServerContact
{
public:
    using Clock = std::function<QDateTime()>;

    explicit ServerContact(Clock clock = &QDateTime::currentDateTime);

    // A load just came from the server.
    void answered();
    const std::optional<QDateTime> &lastAnswer() const { return m_lastAnswer; }

    // The banner over a copy of `what` ("floor", "menu") read from the local database.
    QString localCopyText(const QString &what) const;

private:
    Clock m_clock;
    std::optional<QDateTime> m_lastAnswer;
};
