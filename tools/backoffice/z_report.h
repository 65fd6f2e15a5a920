// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

class BackofficeDatabase;

// The Z-report figures of one shift, from the payments taken while it was open and the
// reversing entries of the corrections made in it, which are also listed one by one (who,
// when, why). A payment once booked is never taken out of its shift's figures.
class ZReport
{
public:
    explicit ZReport(const BackofficeDatabase &database);

    // session: a shift_sessions row with opened_by_name.
    Json summary(const Json &session) const;

private:
    const BackofficeDatabase &m_database;
};
