// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_error.h"
#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// A signed-in member of staff: the permission list sent at login, and the permission map
// sent with the shift replies (settle_restaurant_pos, edit_invoices, is_admin, ...).
struct StaffUser
{
    qint64 id = 0;
    QString name;
    std::optional<QString> email;
    std::optional<QString> staffId;
    QString role;
    QStringList permissions;
    Json shiftPermissions = Json::object();

    bool holds(const QString &permission) const { return permissions.contains(permission); }
    bool may(const char *shiftPermission) const { return jsonMember(shiftPermissions, shiftPermission) == true; }

    void requirePermission(const QString &permission) const
    {
        if (!holds(permission)) {
            throw ApiError(HttpStatus::Forbidden, QStringLiteral("You do not have the permission %1.").arg(permission));
        }
    }
    void requireShiftPermission(const char *shiftPermission) const
    {
        if (!may(shiftPermission)) {
            throw ApiError(HttpStatus::Forbidden,
                           QStringLiteral("You do not have the permission %1.").arg(QLatin1String(shiftPermission)));
        }
    }
};
