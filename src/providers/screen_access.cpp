// SPDX-License-Identifier: GPL-3.0-or-later
#include "providers/screen_access.h"

#include "core/json_text.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"

namespace ScreenAccess {

// Decides whether a person may see or use a protected screen. Record lists and business settings
// ask AuthProvider, while invoices read the permission map PosProvider holds; nothing is cached
// here.
bool mayViewRecords(const AuthProvider &auth, const QString &word)
{
    return auth.canView(word);
}

bool mayViewInvoices(const PosProvider &pos)
{
    return JsonText::isTrue(jsonMember(pos.permissions(), "view_invoices"));
}

bool mayEditSettings(const AuthProvider &auth)
{
    return auth.canEdit(QStringLiteral("settings"));
}

} // namespace ScreenAccess
