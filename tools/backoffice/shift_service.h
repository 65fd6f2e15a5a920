// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_reply.h"
#include "staff_user.h"
#include "z_report.h"

#include <optional>

class BackofficeDatabase;

// The trading day. One shift is open at a time. A cashier (settle_restaurant_pos) or a
// supervisor (is_admin) opens it with the cash float; its owner or a supervisor closes it
// with the counted cash, which keeps its Z-report.
class ShiftService
{
public:
    explicit ShiftService(BackofficeDatabase &database);

    std::optional<qint64> openSessionId() const;

    ApiReply status(const StaffUser &user) const;
    ApiReply open(const StaffUser &user, const Json &body);
    ApiReply close(const StaffUser &user, const Json &body);

private:
    std::optional<Json> session(std::optional<qint64> id) const; // the open one without an id
    static Json sessionJson(const Json &row);

    BackofficeDatabase &m_database;
    ZReport m_report;
};
