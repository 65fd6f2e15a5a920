// SPDX-License-Identifier: GPL-3.0-or-later
#include "business_profile.h"

#include "api_reply.h"
#include "backoffice_database.h"

// Fills a profile from the key and value rows of the settings table. Unknown keys are skipped, and
// a missing key leaves its field at the struct's default.
BusinessProfile BusinessProfile::load(const BackofficeDatabase &database)
{
    BusinessProfile profile;
    for (const Json &row : database.select(QStringLiteral("SELECT key, value FROM settings"))) {
        const std::string key = row.at("key").get<std::string>();
        const QString value = qText(row.at("value"));
        if (key == "client_code") {
            profile.clientCode = value;
        } else if (key == "name") {
            profile.name = value;
        } else if (key == "address") {
            profile.address = value;
        } else if (key == "phone") {
            profile.phone = value;
        } else if (key == "discount_limit_percent") {
            bool isNumber = false;
            const double limit = value.toDouble(&isNumber);
            // "0" and "12.5" are taken as they stand; "-5" or "abc" keeps the limit already there,
            // 20 unless an earlier row set another.
            profile.discountLimitPercent = isNumber && limit >= 0.0 ? limit : profile.discountLimitPercent;
        }
    }
    return profile;
}
