// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/printer_hosts.h"

#include <QCoroFuture>
#include <QHostInfo>
#include <QPromise>
#include <QSettings>
#include <QTimer>

#include <array>
#include <memory>

namespace {

// Where a printer of the premises can be.
const std::array<std::pair<QHostAddress, int>, 8> kLocalNetworks = {{
    {QHostAddress(QStringLiteral("127.0.0.0")), 8},
    {QHostAddress(QStringLiteral("10.0.0.0")), 8},
    {QHostAddress(QStringLiteral("172.16.0.0")), 12},
    {QHostAddress(QStringLiteral("192.168.0.0")), 16},
    {QHostAddress(QStringLiteral("169.254.0.0")), 16},
    {QHostAddress(QStringLiteral("::1")), 128},
    {QHostAddress(QStringLiteral("fe80::")), 10},
    {QHostAddress(QStringLiteral("fc00::")), 7},
}};

// ::ffff:10.0.0.5 is 10.0.0.5: a mapped address reaches the IPv4 host.
QHostAddress unmapped(const QHostAddress &address)
{
    bool isIpv4 = false;
    // Succeeds for a plain IPv4 address as well as a mapped one; other IPv6 addresses stay as they
    // are.
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    QHostAddress plain = isIpv4 ? QHostAddress(ipv4) : address;
    // The scope takes part in comparing addresses: without this, fe80::1%eth0 would not equal a
    // listed fe80::1. Only this copy loses it; check hands out the addresses with their scope.
    plain.setScopeId(QString());
    return plain;
}

bool inAny(const QHostAddress &address, const auto &subnets)
{
    return std::any_of(subnets.begin(), subnets.end(),
                       [&](const auto &subnet) { return address.isInSubnet(subnet.first, subnet.second); });
}

using Lookup = QPromise<std::optional<QHostInfo>>;

// Called by both the lookup and its time-out; the first to come decides, and the later call does
// nothing. The result has to be added before finish, or the waiting coroutine would find none.
void settle(Lookup &lookup, std::optional<QHostInfo> info)
{
    if (!lookup.future().isFinished()) {
        lookup.addResult(std::move(info));
        lookup.finish();
    }
}

// The host's addresses; none when the lookup took longer than limit.
QCoro::Task<std::optional<QHostInfo>> lookUp(QString host, std::chrono::milliseconds limit)
{
    auto lookup = std::make_shared<Lookup>();
    lookup->start();
    QFuture<std::optional<QHostInfo>> found = lookup->future();
    // Going with this frame, it takes the callbacks with it.
    QObject context;
    // The callbacks share ownership of the promise, so it is there for whichever of them runs.
    const int id = QHostInfo::lookupHost(host, &context, [lookup](const QHostInfo &info) { settle(*lookup, info); });
    QTimer::singleShot(limit, &context, [lookup, id] {
        QHostInfo::abortHostLookup(id);
        // Nothing at all stands for the time-out; a lookup that failed in time gives a QHostInfo
        // with its error, and check words the two differently.
        settle(*lookup, std::nullopt);
    });
    co_return co_await found;
}

QString refusedText(const QString &host, const QHostAddress &address)
{
    const QString named = QHostAddress(host).isNull() ? QStringLiteral("%1 (%2)").arg(host, address.toString()) : host;
    return QStringLiteral("Not printed: %1 is not on the local network; a printer elsewhere must be listed under "
                          "%2 in settings.ini.")
        .arg(named, PrinterHosts::SettingsKey);
}

} // namespace

PrinterHosts::PrinterHosts(const QStringList &listed)
{
    for (const QString &entry : listed) {
        const QString text = entry.trimmed();
        // Blank entries come from an empty setting or a doubled comma; kept, they would end up
        // among the names.
        if (text.isEmpty()) {
            continue;
        }
        if (text.contains(QLatin1Char('/'))) {
            const auto subnet = QHostAddress::parseSubnet(text);
            // An entry with a slash that does not parse as a subnet is dropped, not taken for a
            // name.
            if (!subnet.first.isNull()) {
                m_subnets.append({unmapped(subnet.first), subnet.second});
            }
        } else if (const QHostAddress address(text); !address.isNull()) {
            m_addresses.append(unmapped(address));
        } else {
            m_names.append(text.toLower());
        }
    }
}

PrinterHosts PrinterHosts::fromSettingsFile(const QString &settingsFile)
{
    // Without the file or the key the list comes out as one blank entry, which the constructor
    // skips: only local networks are left.
    const QSettings settings(settingsFile, QSettings::IniFormat);
    // An unquoted list with commas reads as a list, a quoted one as one text.
    return PrinterHosts(settings.value(SettingsKey).toStringList().join(QLatin1Char(',')).split(QLatin1Char(',')));
}

bool PrinterHosts::permits(const QHostAddress &address) const
{
    // The listed addresses and subnets were stored unmapped, so the address has to be compared in
    // the same form.
    const QHostAddress plain = unmapped(address);
    return inAny(plain, kLocalNetworks) || m_addresses.contains(plain) || inAny(plain, m_subnets);
}

std::optional<QString> PrinterHosts::refusal(const QString &host, const QList<QHostAddress> &addresses) const
{
    // A listed name is accepted wherever it resolves to, so its addresses are not looked at. The
    // names are stored trimmed and in lower case, hence the same treatment of host.
    if (QHostAddress(host).isNull() && m_names.contains(host.trimmed().toLower())) {
        return std::nullopt;
    }
    for (const QHostAddress &address : addresses) {
        if (!permits(address)) {
            return refusedText(host, address);
        }
    }
    return std::nullopt;
}

// Fills either addresses or refusal; the caller tells them apart by whether addresses is empty.
QCoro::Task<PrinterHosts::Checked> PrinterHosts::check(QString host, std::chrono::milliseconds limit) const
{
    QList<QHostAddress> addresses{QHostAddress(host)};
    // Null means that host is not an address but a name; an address needs no lookup.
    if (addresses.first().isNull()) {
        auto looking = lookUp(host, limit);
        const std::optional<QHostInfo> info = co_await std::move(looking);
        if (!info) {
            co_return Checked{.refusal = QStringLiteral("The printer's name %1 was not found within %2 s.")
                                             .arg(host)
                                             .arg(limit.count() / 1000.0)};
        }
        // A lookup without an error but also without addresses counts as not found: refusal would
        // have nothing to object to in an empty list.
        if (info->error() != QHostInfo::NoError || info->addresses().isEmpty()) {
            co_return Checked{.refusal = QStringLiteral("The printer's name %1 was not found: %2")
                                             .arg(host, info->errorString())};
        }
        addresses = info->addresses();
    }
    if (std::optional<QString> refused = refusal(host, addresses)) {
        co_return Checked{.refusal = std::move(*refused)};
    }
    co_return Checked{.addresses = std::move(addresses)};
}
