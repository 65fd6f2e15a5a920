// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/table_bill_lookup.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "models/table_details.h"
#include "services/api_service.h"

// Asks the server for the table's details and reduces whatever comes back to one answer, with the
// bill's id only when a bill is open. Failures are logged and end as the default NoAnswer.
QCoro::Task<TableBillLookup::Bill> TableBillLookup::current(ApiService &api, qint64 tableId)
{
    try {
        auto asking = api.getRestaurantTableDetails(tableId);
        const HttpReply reply = co_await std::move(asking);
        const Json &data = jsonMember(reply.body, "data");
        if (reply.status != 200 || !reply.succeeded() || !data.is_object()) {
            co_return Bill{};
        }
        // Tested before the id is read: further down an empty id means NoBill, which a details
        // object without the field must not be taken for.
        if (!data.contains("invoice_id")) {
            co_return Bill{Bill::Answer::NotSaid, std::nullopt};
        }
        const std::optional<qint64> invoice = TableDetails::invoiceIdOf(data);
        co_return invoice ? Bill{Bill::Answer::Open, invoice} : Bill{Bill::Answer::NoBill, std::nullopt};
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Table's bill not read: ") + Errors::userText(error));
    }
    co_return Bill{};
}
