// SPDX-License-Identifier: GPL-3.0-or-later
#include "record_kind.h"

namespace {

using Kind = RecordField::Kind;

// Clients and suppliers have the same columns and differ only in their names. The name is pasted
// into the SQL text, not bound as a value, so it must be a fixed table name such as the literals
// passed in all().
RecordKind contactKind(const QString &name, const QString &singular)
{
    return {.name = name,
            .singular = singular,
            .table = name,
            .select = QStringLiteral("SELECT r.id, r.name, r.email, r.phone, r.address FROM %1 r").arg(name),
            .searchColumns = {QStringLiteral("r.name"), QStringLiteral("r.email"), QStringLiteral("r.phone")},
            .fields = {{"name", "name", Kind::Text, true},
                       {"email", "email", Kind::Text, false},
                       {"phone", "phone", Kind::Text, false},
                       {"address", "address", Kind::Text, false}},
            .alsoListedUnder = {},
            .present = {}};
}

// Each field pairs the name in the request with the column it is written to, which is why
// "description" leads to sku. The image and the category are selected but are not among the
// fields.
RecordKind productKind()
{
    // The products screen sends its SKU field as "description"; the stock is written as
    // "quantity" and read as "stock_quantity". The sync engine reads the list under "data".
    return {.name = QStringLiteral("products"),
            .singular = QStringLiteral("Product"),
            .table = QStringLiteral("products"),
            .select = QStringLiteral("SELECT r.id, r.name, r.sku, r.price, r.cost_price, r.stock_quantity, r.image, "
                                     "r.product_category_id FROM products r"),
            .searchColumns = {QStringLiteral("r.name"), QStringLiteral("r.sku")},
            .fields = {{"name", "name", Kind::Text, true},
                       {"description", "sku", Kind::Text, false},
                       {"price", "price", Kind::Number, true},
                       {"quantity", "stock_quantity", Kind::WholeNumber, false}},
            .alsoListedUnder = {QStringLiteral("data")},
            .present = {}};
}

RecordKind quoteKind()
{
    // The quote number is computed from the id and has no column of its own: id 42 gives QT-00042,
    // and ids above 99999 simply get longer. The same expression serves the select and the search
    // columns, so both refer to the same text.
    const QString number = QStringLiteral("printf('QT-%05d', r.id)");
    // The LEFT JOIN keeps quotes without a client in the list, with a null client_name.
    return {.name = QStringLiteral("quotes"),
            .singular = QStringLiteral("Quote"),
            .table = QStringLiteral("quotes"),
            .select = QStringLiteral("SELECT r.id, %1 AS quote_number, r.client_id, c.name AS client_name, "
                                     "r.total_amount, r.status FROM quotes r LEFT JOIN clients c ON c.id = r.client_id")
                          .arg(number),
            .searchColumns = {number, QStringLiteral("c.name"), QStringLiteral("r.status")},
            .fields = {{"status", "status", Kind::Text, true}, {"total_amount", "total_amount", Kind::Number, true}},
            .alsoListedUnder = {},
            .present = [](Json row) {
                // The flat client columns become one nested object, or null when the quote has no
                // client. The test is on client_id, so an id whose client row no longer exists
                // still gives an object, with a null name.
                const Json client = row.at("client_id").is_null()
                    ? Json(nullptr)
                    : Json{{"id", row.at("client_id")}, {"name", row.at("client_name")}};
                return Json{{"id", row.at("id")},
                            {"quote_number", row.at("quote_number")},
                            {"client", client},
                            {"total_amount", row.at("total_amount")},
                            {"status", row.at("status")}};
            }};
}

} // namespace

const std::vector<RecordKind> &RecordKind::all()
{
    // Built on the first call and kept until the program ends, so references into the list stay
    // valid. C++ makes this initialization happen once even if several threads call at the same
    // time.
    static const std::vector<RecordKind> kinds = {contactKind(QStringLiteral("clients"), QStringLiteral("Client")),
                                                  contactKind(QStringLiteral("suppliers"), QStringLiteral("Supplier")),
                                                  productKind(), quoteKind()};
    return kinds;
}
