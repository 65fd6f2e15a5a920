// SPDX-License-Identifier: GPL-3.0-or-later
#include "ordered_line.h"

#include "amounts.h"
#include "catalogue.h"
#include "request_fields.h"

TableOrders::NewLine orderedLine(const Catalogue &catalogue, const Json &item)
{
    const RequestFields line(item);
    const Catalogue::Product product = catalogue.product(line.integer("product_id", 1));
    // A typed price is kept to the sen, so the bill adds up to what its lines print.
    const double price = product.price > 0 ? product.price : roundMoney(line.number("price", 0.0));
    return {product.id, product.name, line.quantity("quantity"), price, line.optionalText("note"), QString()};
}
