// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class BackofficeDatabase;

// The business this back office serves: its setup code for the resolver and what its
// receipts carry.
struct BusinessProfile
{
    QString clientCode;
    QString name;
    QString address;
    QString phone;
    // The largest discount, in percent of the bill, staff give without a manager.
    double discountLimitPercent = 20.0;

    static BusinessProfile load(const BackofficeDatabase &database);
};
