// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_reply.h"
#include "staff_user.h"
#include "z_report.h"

#include <optional>

class BackofficeDatabase;

// The trading day. One shift is open at a time. A cashier (settle_restaurant_pos) or a
// supervisor (is_admin) opens it with the cash float; its owner or a supervisor closes it
// with the counted cash, which keeps its Z-report. The day's figures (sales, expected cash) go
// only to staff who see the daily sales reports; the closer, its owner or a supervisor, is
// always shown the Z.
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
    static bool seesFigures(const StaffUser &user);

    BackofficeDatabase &m_database;
    ZReport m_report;
};
