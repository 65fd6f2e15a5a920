// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/table_bill_lookup.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/whole_number.h"
#include "services/api_service.h"

QCoro::Task<TableBillLookup::Bill> TableBillLookup::current(ApiService &api, qint64 tableId)
{
    try {
        auto asking = api.getRestaurantTableDetails(tableId);
        const HttpReply reply = co_await std::move(asking);
        const Json &data = jsonMember(reply.body, "data");
        if (reply.status != 200 || !reply.succeeded() || !data.is_object()) {
            co_return Bill{};
        }
        if (!data.contains("invoice_id")) {
            co_return Bill{Bill::Answer::NotSaid, std::nullopt};
        }
        const std::optional<qint64> invoice = invoiceIdOf(data);
        co_return invoice ? Bill{Bill::Answer::Open, invoice} : Bill{Bill::Answer::NoBill, std::nullopt};
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Table's bill not read: ") + Errors::userText(error));
    }
    co_return Bill{};
}

std::optional<qint64> TableBillLookup::invoiceIdOf(const Json &details)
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
