// SPDX-License-Identifier: GPL-3.0-or-later
// The back office's reading of a request: the body parsed, then every field read the ways the
// handlers read them, in the body and in each element of its lists; and a search query.
#include "api_error.h"
#include "fuzz_target.h"
#include "request_fields.h"

#include <QUrlQuery>

namespace {

constexpr const char *kKeys[] = {"id", "product_id", "quantity", "price", "items", "name", "note", "payment_method",
                                 "discount_value", "tender_amount", "grand_total", "login", "password"};

template<typename Read>
void refusedOrRead(Read read)
{
    try {
        read();
    } catch (const ApiError &) {
    }
}

void readFields(const Json &body, bool withLists)
{
    refusedOrRead([&] {
        const RequestFields fields(body);
        for (const char *key : kKeys) {
            fields.has(key);
            refusedOrRead([&] { fields.integer(key, 0); });
            refusedOrRead([&] { fields.integer(key, 1); });
            refusedOrRead([&] { fields.number(key, 0.0); });
            refusedOrRead([&] { fields.optionalNumber(key, 0.0); });
            refusedOrRead([&] { fields.text(key); });
            refusedOrRead([&] { fields.optionalText(key); });
            refusedOrRead([&] {
                for (const Json &element : fields.list(key)) {
                    if (withLists) {
                        readFields(element, false);
                    }
                }
            });
        }
    });
}

} // namespace

TALLYVANE_FUZZ_TARGET(request_fields)
{
    refusedOrRead([&] { readFields(parseRequestBody(input), true); });
    refusedOrRead([&] {
        searchText(QUrlQuery(QString::fromUtf8(input)).queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded));
    });
}
