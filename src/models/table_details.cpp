// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/table_details.h"

#include "core/errors.h"
#include "core/whole_number.h"

std::optional<qint64> TableDetails::invoiceIdOf(const Json &details)
{
    const Json &invoice = jsonMember(details, "invoice_id");
    if (invoice.is_null()) {
        return std::nullopt;
    }
    if (invoice.is_number_integer()) {
        return invoice.get<qint64>();
    }
    // A server's integers sometimes arrive as 3.0; one past a qint64 names no bill of ours.
    const std::optional<qint64> whole = invoice.is_number() ? truncatedToInteger(invoice.get<double>()) : std::nullopt;
    if (!whole) {
        throw AppException(QStringLiteral("The table's \"invoice_id\" is not a number."));
    }
    return whole;
}

bool TableDetails::keepsLineKeys(const Json &details)
{
    return jsonMember(details, "keyed_lines") == true;
}
