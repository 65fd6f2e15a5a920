// SPDX-License-Identifier: GPL-3.0-or-later
#include "served_hosts.h"

#include <QHostInfo>

namespace {

// Compared without case, a port or the root's trailing dot.
QString normalName(QString name)
{
    name = name.trimmed().toLower();
    if (name.endsWith(QLatin1Char('.'))) {
        name.chop(1);
    }
    return name;
}

} // namespace

ServedHosts ServedHosts::ofThisMachine(const QStringList &more)
{
    QStringList names{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("::1")};
    const QString machine = QHostInfo::localHostName();
    if (!machine.isEmpty()) {
        names << machine;
        if (!QHostInfo::localDomainName().isEmpty()) {
            names << machine + QLatin1Char('.') + QHostInfo::localDomainName();
        }
    }
    return ServedHosts(names + more);
}

ServedHosts::ServedHosts(const QStringList &names)
{
    // Stored in the same normal form that serves() looks up, so "MyHost." and "myhost" are one
    // entry.
    for (const QString &name : names) {
        m_names.insert(normalName(name));
    }
}

bool ServedHosts::serves(const QByteArray &host) const
{
    QString name = QString::fromLatin1(host).trimmed();
    if (name.startsWith(QLatin1Char('['))) {
        const qsizetype end = name.indexOf(QLatin1Char(']'));
        // After the closing bracket only a port may follow: "[::1]:8080" yields "::1", while
        // "[::1]x" or a missing bracket is refused.
        if (end < 0 || (end + 1 < name.size() && name.at(end + 1) != QLatin1Char(':'))) {
            return false;
        }
        name = name.mid(1, end - 1);
    } else if (name.count(QLatin1Char(':')) == 1) {
        // Exactly one colon means a port follows, so "localhost:8080" becomes "localhost". A bare
        // "::1" has more colons and stays whole.
        name.truncate(name.indexOf(QLatin1Char(':')));
    }
    // A value such as ":8080" is empty by now and is refused.
    return !name.isEmpty() && m_names.contains(normalName(name));
}
