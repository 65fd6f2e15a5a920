// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/catalogue_reader.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_text.h"

#include <array>
#include <string_view>

namespace CatalogueReader {

namespace {

// Received key -> column, in the table's column order.
enum Field { Id, Name, Sku, Price, Image, CategoryId, FieldCount, Unmapped = FieldCount };
// Both arrays are indexed by Field, so their entries must stay in the enum's order; a key added
// out of step would put its values in another column.
constexpr std::array<std::string_view, FieldCount> kReceivedKeys = {"id", "name", "sku", "price", "image",
                                                                    "product_category_id"};
constexpr std::array<const char *, FieldCount> kColumns = {"id", "name", "sku", "price", "image", "category_id"};

// Gives the key's place in kReceivedKeys, so "sku" gives 2. Unmapped makes value() and
// structuredValue() drop what follows the key.
Field fieldOf(std::string_view key)
{
    for (int field = 0; field < FieldCount; ++field) {
        if (kReceivedKeys[field] == key) {
            return static_cast<Field>(field);
        }
    }
    return Unmapped;
}

// Text is parsed as it stands and other values through their text form, so "12.50" and 12.5 give
// the same price. What cannot be parsed becomes 0.0 instead of stopping the read.
double priceOf(const Json &received)
{
    if (received.is_string()) {
        return parseDecimal(std::string_view(received.get_ref<const std::string &>())).value_or(0.0);
    }
    return parseDecimal(JsonText::text(received)).value_or(0.0);
}

Json rowOf(std::array<Json, FieldCount> &values, const std::string &updatedAt)
{
    Json::object_t row;
    // One more than the columns, for updated_at.
    row.reserve(FieldCount + 1);
    for (int field = 0; field < FieldCount; ++field) {
        if (field == Price) {
            row.emplace_back(kColumns[field], priceOf(values[field]));
        } else {
            // A column whose key never came is null here.
            row.emplace_back(kColumns[field], std::move(values[field]));
        }
    }
    row.emplace_back("updated_at", updatedAt);
    return Json(std::move(row));
}

// Event handler of nlohmann's streaming parser. Depth 1 is the reply object, 2 the "data"
// list, 3 a product; what lies deeper is skipped.
class Handler
{
public:
    explicit Handler(std::string updatedAt)
        : m_updatedAt(std::move(updatedAt))
    {
    }

    // Moves the collected parts out, so it is good for one call, after parsing. An empty list
    // still gives an empty "data"; "success" is null when none was received.
    Json result()
    {
        Json reply = Json::object();
        reply["success"] = std::move(m_success);
        if (m_dataIsList) {
            reply["data"] = Json(std::move(m_rows));
        }
        return reply;
    }

    bool null() { return value(Json()); }
    bool boolean(bool v) { return value(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return value(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t &) { return value(Json(v)); }
    bool string(Json::string_t &v) { return value(Json(std::move(v))); }
    bool binary(Json::binary_t &) { return value(Json()); }

    // For {"data": [{"id": 5}]} the depth goes to 1 at the reply, 2 at the list and 3 at the
    // product, where 5 is stored under Id. The product's end brings it back to 2 and adds the row.
    bool start_object(std::size_t)
    {
        if (inProducts()) {
            // Without this reset, a product lacking a price would take over the previous one's, as
            // rowOf() reads the price without moving it out.
            m_values = {};
        } else {
            structuredValue();
        }
        ++m_depth;
        return true;
    }
    bool end_object()
    {
        // Lowered before the test, so a product's end is seen at depth 2. An object nested in a
        // product ends at 3 or deeper and adds no row.
        --m_depth;
        if (inProducts()) {
            // Tested before adding: a list of exactly MaxProducts is accepted, and the next
            // product throws.
            if (m_rows.size() == MaxProducts) {
                throw AppException(
                    QStringLiteral("The catalogue has more than %1 products; it was not read.").arg(MaxProducts));
            }
            m_rows.push_back(rowOf(m_values, m_updatedAt));
        }
        return true;
    }
    bool start_array(std::size_t)
    {
        if (m_depth == 1 && m_topKey == "data") {
            m_inData = true;
            m_dataIsList = true;
        } else if (inProducts()) {
            notAProduct();
        } else {
            structuredValue();
        }
        ++m_depth;
        return true;
    }
    bool end_array()
    {
        --m_depth;
        // Back at depth 1 the list under "data" has closed; a list inside a product ends deeper
        // and leaves m_inData set.
        if (m_depth == 1) {
            m_inData = false;
        }
        return true;
    }
    bool key(Json::string_t &k)
    {
        if (m_depth == 1) {
            m_topKey = k;
        } else if (inProduct()) {
            // Keys of nested objects come at depth 4 or more and do not reach this, so an "id"
            // inside a nested object cannot replace the product's own.
            m_field = fieldOf(k);
        }
        return true;
    }
    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &error)
    {
        // Throwing ends the parse, so read() need not look at what sax_parse returns.
        throw AppException(QStringLiteral("The catalogue is not JSON (at byte %1): %2")
                               .arg(position)
                               .arg(QString::fromUtf8(error.what())));
    }

private:
    bool inProducts() const { return m_inData && m_depth == 2; }
    bool inProduct() const { return m_inData && m_depth == 3; }

    bool value(Json v)
    {
        if (m_depth == 1 && m_topKey == "success") {
            m_success = std::move(v);
        } else if (inProducts()) {
            // A bare value directly in the list, such as 5 or null.
            notAProduct();
        } else if (inProduct() && m_field != Unmapped) {
            // When a product repeats a key, the last value wins.
            m_values[m_field] = std::move(v);
        }
        return true;
    }

    [[noreturn]] static void notAProduct()
    {
        throw AppException(QStringLiteral("A product of the catalogue is not an object."));
    }

    // An object or list as a product's value: its content is skipped. The price then counts as
    // no number; any other column cannot hold it.
    void structuredValue()
    {
        if (!inProduct() || m_field == Unmapped) {
            return;
        }
        if (m_field != Price) {
            throw AppException(QStringLiteral("A product of the catalogue has a structured \"%1\".")
                                   .arg(QLatin1String(kReceivedKeys[m_field])));
        }
        // Also drops a price already taken from an earlier, repeated key.
        m_values[Price] = nullptr;
    }

    std::string m_updatedAt;
    int m_depth = 0;
    std::string m_topKey;
    bool m_inData = false;
    bool m_dataIsList = false;
    Field m_field = Unmapped;
    Json m_success;
    std::array<Json, FieldCount> m_values;
    Json::array_t m_rows;
};

} // namespace

Json read(const QByteArray &bytes, const QString &updatedAt)
{
    Handler handler(updatedAt.toStdString());
    Json::sax_parse(bytes.constData(), bytes.constData() + bytes.size(), &handler);
    return handler.result();
}

} // namespace CatalogueReader
