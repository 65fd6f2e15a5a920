// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/server_address.h"

#include "core/errors.h"

#include <QHostAddress>
#include <QUrl>

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// HTTPS, or plain HTTP to a server on this machine (a stand-in), where nothing crosses a network.
bool encryptedOrLocal(const QUrl &url)
{
    const bool https = url.scheme() == QLatin1String("https");
    const bool localHttp = url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
    return url.isValid() && !url.host().isEmpty() && (https || localHttp);
}

} // namespace

namespace ServerAddress {

QString normalised(QString url)
{
    if (url.endsWith(QLatin1String("/api")) || url.endsWith(QLatin1String("/api/"))) {
        if (!url.endsWith(QLatin1Char('/'))) {
            url += QLatin1Char('/');
        }
    } else if (url.endsWith(QLatin1Char('/'))) {
        url += QLatin1String("api/");
    } else {
        url += QLatin1String("/api/");
    }
    return url;
}

// The resolver hands out server addresses, so it is only trusted over HTTPS.
void requireTrustedResolver(const QString &resolverBaseUrl)
{
    // Named by its setting: the person at the counter can only pass it on to the installer.
    const QString setting = QStringLiteral("Correct the setting api/resolver_base_url in the settings file "
                                           "(or TALLYVANE_RESOLVER_URL).");
    const QUrl url(resolverBaseUrl, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    if (!url.isValid() || !web || url.host().isEmpty()) {
        throw InsecureServerAddress(
            QStringLiteral("The client-code resolver address \"%1\" is not a web address. ").arg(resolverBaseUrl)
            + setting);
    }
    if (!encryptedOrLocal(url)) {
        throw InsecureServerAddress(
            QStringLiteral("The client-code resolver address must use HTTPS: %1. ").arg(resolverBaseUrl) + setting);
    }
}

// Passwords and the token go to the business's address, so it is only taken over HTTPS. An
// address without a host sends nothing anywhere and is left as it is.
bool trusted(const QString &baseUrl)
{
    const QUrl url(baseUrl);
    return url.host().isEmpty() || encryptedOrLocal(url);
}

void requireTrusted(const QString &baseUrl)
{
    if (!trusted(baseUrl)) {
        const QUrl url(baseUrl);
        throw InsecureServerAddress(
            QStringLiteral("The business's server address must use HTTPS; %1 would send passwords unencrypted.")
                .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    }
}

} // namespace ServerAddress
