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

    static BusinessProfile load(const BackofficeDatabase &database);
};
