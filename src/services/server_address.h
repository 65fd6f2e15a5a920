// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The addresses the till sends to: the business's server and the client-code resolver.
namespace ServerAddress {

// The server's API root as typed or handed out, ending in "api/".
QString normalised(QString url);
// The resolver hands out server addresses: HTTPS only (or a stand-in on this machine); throws
// InsecureServerAddress naming the setting, also for an address that is not a web address.
void requireTrustedResolver(const QString &resolverBaseUrl);
// Passwords and the token go to the business's address: HTTPS only (or a stand-in on this
// machine); an address without a host sends nothing and passes. requireTrusted throws
// InsecureServerAddress.
bool trusted(const QString &baseUrl);
void requireTrusted(const QString &baseUrl);

} // namespace ServerAddress
