// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

class BackofficeDatabase;

// The Z-report figures of one shift, from the payments taken while it was open (payments
// of deleted invoices do not count).
class ZReport
{
public:
    explicit ZReport(const BackofficeDatabase &database);

    // session: a shift_sessions row with opened_by_name.
    Json summary(const Json &session) const;

private:
    const BackofficeDatabase &m_database;
};
