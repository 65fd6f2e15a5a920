// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class AuthProvider;
class PosProvider;

// Who may see the screens that need a permission. The drawer lists them by the same rules, and
// each screen checks them itself, whatever route it was reached by.
namespace ScreenAccess {

// A back-office list ("clients", "suppliers", "products", "quotes"): its "view_" permission
// from the sign-in.
bool mayViewRecords(const AuthProvider &auth, const QString &word);
// The invoices: the server's permission map, refreshed with every shift reply.
bool mayViewInvoices(const PosProvider &pos);
// The installation's business settings, in the server's key form.
bool mayEditSettings(const AuthProvider &auth);

} // namespace ScreenAccess
