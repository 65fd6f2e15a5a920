// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

// The host names the back office answers to. A web page that has had its own name pointed at
// this machine (DNS rebinding) still sends that name in Host, so a request naming any other
// host is refused before it is read. Loopback is always served.
class ServedHosts
{
public:
    // Loopback, this machine's names and the names given.
    static ServedHosts ofThisMachine(const QStringList &more = {});
    explicit ServedHosts(const QStringList &names);

    // A Host header's value: a name or address, with or without a port.
    bool serves(const QByteArray &host) const;

private:
    QSet<QString> m_names;
};
