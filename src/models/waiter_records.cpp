// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/waiter_records.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/whole_number.h"

#include <QUuid>

#include <algorithm>
#include <limits>

namespace {

// Builds the order screen's records from JSON and writes order lines back in two shapes. Ids and
// quantities pass through requiredNumber or optionalNumber, which throw by way of reject, while
// textOf and decimalOf fall back to a default. The cart line shape carries ids, sent state and
// line key and is read back by fromJson; the order line shape carries just product, quantity,
// price and note.
[[noreturn]] void reject(const char *record, std::string_view key, const char *expected, const Json &value)
{
    throw AppException(QStringLiteral("%1 \"%2\" must be %3, not %4")
                           .arg(QLatin1String(record), QLatin1String(key), QLatin1String(expected), JsonText::dump(value)));
}

// A whole number from a JSON number, cut towards zero; fractions are dropped as the server's
// integers sometimes arrive as 3.0.
qint64 truncated(const char *record, std::string_view key, const Json &value)
{
    // Integers skip the double below, which cannot hold each one above 2^53 exactly.
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    // Callers have checked that value is a number, which get<double> needs.
    const std::optional<qint64> number = truncatedToInteger(value.get<double>());
    if (!number) {
        reject(record, key, "a number that fits an integer", value);
    }
    return *number;
}

qint64 requiredNumber(const char *record, const Json &json, std::string_view key)
{
    const Json &value = jsonMember(json, key);
    if (!value.is_number()) {
        reject(record, key, "a number", value);
    }
    return truncated(record, key, value);
}

// Only null counts as absent; a text such as "3" throws, so a malformed value is not mistaken for
// a missing one.
std::optional<qint64> optionalNumber(const char *record, const Json &json, std::string_view key)
{
    const Json &value = jsonMember(json, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_number()) {
        reject(record, key, "a number or null", value);
    }
    return truncated(record, key, value);
}

// whenMissing replaces null only; an empty text stays empty.
QString textOf(const Json &json, std::string_view key, const QString &whenMissing = QString())
{
    const Json &value = jsonMember(json, key);
    return value.is_null() ? whenMissing : JsonText::text(value);
}

// An unreadable price becomes 0 where an unreadable id would fail the load.
double decimalOf(const Json &json, std::string_view key)
{
    const Json &value = jsonMember(json, key);
    if (!value.is_number() && !value.is_string()) {
        return 0.0;
    }
    return parseDecimal(JsonText::text(value)).value_or(0.0);
}

} // namespace

WaiterCategory WaiterCategory::fromJson(const Json &json)
{
    return {requiredNumber("Category", json, "id"), textOf(json, "name")};
}

QString WaiterCategory::shownName() const
{
    // Trimming serves the test only: a name of spaces with id 7 gives "Category 7", while " Tea "
    // is returned with its spaces.
    return name.trimmed().isEmpty() ? QStringLiteral("Category %1").arg(id) : name;
}

WaiterProduct WaiterProduct::fromJson(const Json &json)
{
    // The values follow the order of the struct's fields, so reordering those means reordering
    // these.
    return {requiredNumber("Product", json, "id"), textOf(json, "name"), decimalOf(json, "price"),
            optionalNumber("Product", json, "product_category_id")};
}

RestaurantTableLite RestaurantTableLite::fromJson(const Json &json)
{
    return {requiredNumber("Table", json, "id"), textOf(json, "name"),
            textOf(json, "status", QStringLiteral("available"))};
}

// lineKey, queued and held are not read and keep their defaults; whoever needs them must set them
// afterwards.
WaiterCartItem WaiterCartItem::fromJson(const Json &json)
{
    WaiterCartItem line;
    line.invoiceItemId = optionalNumber("Order line", json, "invoice_item_id");
    // A line without a product id gets 0, whereas a missing invoice item id stays absent.
    line.productId = optionalNumber("Order line", json, "id").value_or(0);
    line.name = textOf(json, "name");
    line.price = decimalOf(json, "price");
    const qint64 quantity = optionalNumber("Order line", json, "quantity").value_or(0);
    // Clamped before the cast, so 3000000000 becomes 2147483647 instead of wrapping. MaxQuantity
    // is not applied here.
    line.quantity = int(std::clamp<qint64>(quantity, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    line.sent = JsonText::isTrue(jsonMember(json, "sent"));
    const Json &note = jsonMember(json, "note");
    if (!note.is_null()) {
        line.note = JsonText::text(note);
    }
    const Json &uuid = jsonMember(json, "line_uuid");
    // A key that is not a text counts as none and leaves lineUuid empty, which toCartLine writes
    // as null.
    if (uuid.is_string()) {
        line.lineUuid = JsonText::text(uuid);
    }
    return line;
}

QString WaiterCartItem::newLineUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Json WaiterCartItem::toCartLine() const
{
    // Both branches are wrapped in Json because the conditional operator needs one common type.
    return {{"invoice_item_id", invoiceItemId ? Json(*invoiceItemId) : Json(nullptr)},
            {"id", productId},
            {"name", name.toStdString()},
            {"price", price},
            {"quantity", quantity},
            {"sent", sent},
            {"note", note ? Json(note->toStdString()) : Json(nullptr)},
            {"line_uuid", lineUuid.isEmpty() ? Json(nullptr) : Json(lineUuid.toStdString())}};
}

Json WaiterCartItem::toCartLines(const std::vector<WaiterCartItem> &lines)
{
    // Starting from an array makes an empty list come out as [] and not as null.
    Json list = Json::array();
    for (const WaiterCartItem &line : lines) {
        list.push_back(line.toCartLine());
    }
    return list;
}

// A value that is not an array gives no lines, but a single line that fromJson refuses fails the
// whole list.
std::vector<WaiterCartItem> WaiterCartItem::fromCartLines(const Json &lines)
{
    std::vector<WaiterCartItem> items;
    if (lines.is_array()) {
        for (const Json &line : lines) {
            items.push_back(fromJson(line));
        }
    }
    return items;
}

Json WaiterCartItem::toOrderLine() const
{
    Json line = Json::object();
    line["product_id"] = productId;
    line["quantity"] = quantity;
    line["price"] = price;
    line["note"] = note ? Json(note->toStdString()) : Json(nullptr);
    return line;
}

// " no ice " gives "no ice"; the stored note keeps its spaces.
std::optional<QString> WaiterCartItem::shownNote() const
{
    const QString trimmed = note.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The note is not trimmed here, so a note of spaces keeps a line from being plain although
// shownNote gives nothing for it.
bool WaiterCartItem::isPlainUnsent() const
{
    return !sent && note.value_or(QString()).isEmpty();
}

// Nothing is filtered, sent lines included, so the caller chooses which lines to pass.
Json WaiterCartItem::toOrderLines(const std::vector<WaiterCartItem> &lines)
{
    Json items = Json::array();
    for (const WaiterCartItem &line : lines) {
        items.push_back(line.toOrderLine());
    }
    return items;
}

// Unusable elements are skipped one by one, where fromCartLines would throw for a wrong type.
std::vector<WaiterCartItem> WaiterCartItem::fromOrderLines(const Json &items)
{
    std::vector<WaiterCartItem> lines;
    // The conditional makes a temporary array that lives as long as the loop, so the references
    // taken from item stay valid.
    for (const Json &item : items.is_array() ? items : Json::array()) {
        const Json &product = jsonMember(item, "product_id");
        const Json &quantity = jsonMember(item, "quantity");
        // Only JSON integers pass: a quantity of 2.0 is skipped here, though fromJson would cut it
        // to 2.
        if (!product.is_number_integer() || !quantity.is_number_integer()) {
            continue;
        }
        WaiterCartItem line;
        line.productId = product.get<qint64>();
        // 12000 becomes 9999, and -3 becomes 0, which the test below drops.
        line.quantity = int(std::clamp<qint64>(quantity.get<qint64>(), 0, MaxQuantity));
        line.price = decimalOf(item, "price");
        const Json &note = jsonMember(item, "note");
        if (!note.is_null()) {
            line.note = JsonText::text(note);
        }
        if (line.productId > 0 && line.quantity > 0) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}
