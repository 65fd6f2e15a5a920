// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>

// Where print jobs may go. The server names each job's printer, so a server taken over (or
// anything posing as it) could make the till send bytes to any host it likes: only printers on
// this machine or the local networks (loopback, private, link-local, unique-local) are printed
// to, and others only when the settings file lists them under printers/allowed_hosts
// (comma-separated host names, addresses or subnets such as 203.0.113.0/24).
class PrinterHosts
{
public:
    static inline const QString SettingsKey = QStringLiteral("printers/allowed_hosts");

    // The addresses to try, in order, or why the printer is not printed to.
    struct Checked
    {
        QList<QHostAddress> addresses;
        QString refusal;
    };

    // Local networks only.
    PrinterHosts() = default;
    explicit PrinterHosts(const QStringList &listed);
    static PrinterHosts fromSettingsFile(const QString &settingsFile);

    // Why the printer a payload names as host, found at addresses, is not printed to; none when
    // the name is listed or every address is on a local network or listed by address or subnet.
    std::optional<QString> refusal(const QString &host, const QList<QHostAddress> &addresses) const;
    // A host name resolves first, then its addresses are checked: the ones connected to are then
    // those checked, not a second answer of the name server. The limit bounds the lookup.
    QCoro::Task<Checked> check(QString host, std::chrono::milliseconds limit) const;

private:
    bool permits(const QHostAddress &address) const;

    QStringList m_names; // lower case
    QList<QHostAddress> m_addresses;
    QList<std::pair<QHostAddress, int>> m_subnets;
};
