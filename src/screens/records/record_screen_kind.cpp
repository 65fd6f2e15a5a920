// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/records/record_screen_kind.h"

#include "core/decimal.h"
#include "core/json_text.h"
#include "core/theme.h"
#include "screens/records/record_texts.h"
#include "services/api_service.h"

using namespace RecordTexts;
using Input = RecordFormField::Input;

namespace {

// The first character of a title, in upper case, for its badge.
QString initialOf(const QString &title)
{
    // left(1) of an empty title is empty, so the badge is then empty as well; "pen" gives "P".
    return title.left(1).toUpper();
}

// Throws instead of returning a default, so a mistyped price ends as a notice and is not sent as
// 0.
double priceFrom(const QString &text)
{
    const std::optional<double> price = parseDecimal(text);
    if (!price) {
        throw RecordInputRefusal(QStringLiteral("Price (RM) must be a number"));
    }
    return *price;
}

// The stock may be left empty (none counted yet).
int stockFrom(const QString &text)
{
    // Blank text is settled before parsing, so it means 0, while text such as "abc" is refused
    // below.
    if (text.trimmed().isEmpty()) {
        return 0;
    }
    const std::optional<int> stock = parseWholeNumber(text);
    if (!stock) {
        throw RecordInputRefusal(QStringLiteral("Stock must be a whole number"));
    }
    return *stock;
}

// The quotes' counterpart of priceFrom(), with the label of their own field in the refusal.
double totalFrom(const QString &text)
{
    const std::optional<double> total = parseDecimal(text);
    if (!total) {
        throw RecordInputRefusal(QStringLiteral("Total Amount must be a number"));
    }
    return *total;
}

// Builds what clients and suppliers have in common. fetch, write and remove are left empty and the
// caller must set all three, since calling an empty std::function throws std::bad_function_call.
RecordScreenKind contactKind(const QString &word, const QString &title, const QString &singular)
{
    const QString lower = singular.toLower();
    // Designated initializers must follow the order in which the struct declares its members. With
    // "clients" and "Client" the texts become "No clients found" and "Are you sure you want to
    // delete this client?". deleteKeepsDetailsOpen is not named and stays false.
    RecordScreenKind kind{.word = word,
                          .title = title,
                          .singular = singular,
                          .searchHint = QStringLiteral("Search %1...").arg(word),
                          .emptyText = QStringLiteral("No %1 found").arg(word),
                          .loadErrorPrefix = QStringLiteral("Error loading %1: ").arg(word),
                          .deleteTitle = QStringLiteral("Delete ") + singular,
                          .deleteText = QStringLiteral("Are you sure you want to delete this %1?").arg(lower),
                          .createTitle = QStringLiteral("Create New ") + singular,
                          .editTitle = QStringLiteral("Edit ") + singular,
                          .detailsAsFields = true};
    // Captures singular by value, because the function lives on in the kind long after this call
    // has returned.
    kind.detailsTitle = [singular](const Json &) { return singular + QStringLiteral(" Details"); };
    kind.card = [](const Json &record, std::size_t position) {
        RecordCard card{.key = RecordCard::keyOf(record, position),
                        .title = textOr(record, "name", QStringLiteral("Unknown"))};
        // Taken from the card's title and not from the record, so a record without a name shows
        // "Unknown" with the badge "U".
        card.badge = initialOf(card.title);
        const QString email = textOr(record, "email", QString());
        // A missing, null or empty value adds no line, so a card has between none and two lines,
        // with the mail line first.
        if (!email.isEmpty()) {
            card.lines.push_back({QStringLiteral("mail"), email, Theme::textSecondary()});
        }
        const QString phone = textOr(record, "phone", QString());
        if (!phone.isEmpty()) {
            card.lines.push_back({QStringLiteral("phone"), phone, Theme::textSecondary()});
        }
        return card;
    };
    // Unlike the card, the details keep a row for a missing value and leave its text empty.
    kind.details = [](const Json &record) {
        return std::vector<RecordDetail>{{QStringLiteral("Name"), textOr(record, "name", QString())},
                                         {QStringLiteral("Email"), textOr(record, "email", QString())},
                                         {QStringLiteral("Phone"), textOr(record, "phone", QString())},
                                         {QStringLiteral("Address"), textOr(record, "address", QString()), false, true}};
    };
    kind.form = [](const Json *record) {
        // A null record stands in when creating: each lookup in it falls back to the empty text,
        // so one list of fields serves both forms. It must outlive shown, which may refer to it.
        const Json none;
        const Json &shown = record ? *record : none;
        // The order is a contract with the write functions of clients and suppliers, which read
        // the texts by position: 0 name, 1 email, 2 phone, 3 address. A field moved or inserted
        // here has to be moved there too.
        return std::vector<RecordFormField>{{QStringLiteral("Name"), textOr(shown, "name", QString())},
                                            {QStringLiteral("Email"), textOr(shown, "email", QString())},
                                            {QStringLiteral("Phone"), textOr(shown, "phone", QString())},
                                            {QStringLiteral("Address"), textOr(shown, "address", QString()),
                                             Input::Multiline}};
    };
    return kind;
}

// Adds the client calls to the shared contact kind. The word "clients" is also the key under which
// the reply carries its list.
RecordScreenKind clientsKind()
{
    RecordScreenKind kind = contactKind(QStringLiteral("clients"), QStringLiteral("Clients"), QStringLiteral("Client"));
    kind.fetch = [](ApiService &api, QString search) { return api.getClients(std::move(search)); };
    kind.write = [](ApiService &api, std::optional<Json> id, QStringList texts) {
        // Pads a short list with empty strings and cuts a long one, so that the indexes 0 to 3
        // below exist.
        texts.resize(4);
        // The presence of an id alone decides between update and create.
        return id ? api.updateClient(*id, texts[0], texts[1], texts[2], texts[3])
                  : api.createClient(texts[0], texts[1], texts[2], texts[3]);
    };
    kind.remove = [](ApiService &api, Json id) { return api.deleteClient(std::move(id)); };
    return kind;
}

RecordScreenKind suppliersKind()
{
    RecordScreenKind kind =
        contactKind(QStringLiteral("suppliers"), QStringLiteral("Suppliers"), QStringLiteral("Supplier"));
    // The server lists every supplier: there is nothing to search.
    kind.searchHint.clear();
    // Replaces the "Error loading suppliers: " that contactKind() built.
    kind.loadErrorPrefix = QStringLiteral("Error: ");
    // Takes the search text because all kinds share one signature, and leaves it unused.
    kind.fetch = [](ApiService &api, QString) { return api.getSuppliers(); };
    kind.write = [](ApiService &api, std::optional<Json> id, QStringList texts) {
        texts.resize(4);
        return id ? api.updateSupplier(*id, texts[0], texts[1], texts[2], texts[3])
                  : api.createSupplier(texts[0], texts[1], texts[2], texts[3]);
    };
    kind.remove = [](ApiService &api, Json id) { return api.deleteSupplier(std::move(id)); };
    return kind;
}

// Built without contactKind(), as cards, details and form all differ. detailsAsFields keeps its
// default of false, so the details are label and value pairs, and a confirmation to delete opens
// over them.
RecordScreenKind productsKind()
{
    RecordScreenKind kind{.word = QStringLiteral("products"),
                          .title = QStringLiteral("Products"),
                          .singular = QStringLiteral("Product"),
                          .searchHint = QStringLiteral("Search products..."),
                          .emptyText = QStringLiteral("No products found"),
                          .loadErrorPrefix = QStringLiteral("Error loading products: "),
                          .deleteTitle = QStringLiteral("Delete Product?"),
                          .deleteText = QStringLiteral("Are you sure you want to delete this product?"),
                          .createTitle = QStringLiteral("Create Product"),
                          .editTitle = QStringLiteral("Edit Product"),
                          .deleteKeepsDetailsOpen = true};
    // The product's own name heads its details; "Product" steps in when the name is missing or
    // null.
    kind.detailsTitle = [](const Json &record) { return textOr(record, "name", QStringLiteral("Product")); };
    kind.card = [](const Json &record, std::size_t position) {
        RecordCard card{.key = RecordCard::keyOf(record, position),
                        .title = textOr(record, "name", QStringLiteral("Unknown"))};
        card.badge = initialOf(card.title);
        card.lines.push_back({QString(), QStringLiteral("SKU: ") + textOr(record, "sku", QStringLiteral("N/A")), Theme::textSecondary()});
        // The limit itself is not low: 9 is drawn in the danger colour, 10 in the success colour.
        // A missing quantity counts as 0 and is therefore low, matching the "Stock: 0" of its
        // line.
        const bool low = numberOf(record, "stock_quantity").value_or(0.0) < 10;
        card.lines.push_back({QString(), QStringLiteral("Stock: ") + textOr(record, "stock_quantity", QStringLiteral("0")),
                              low ? Theme::danger() : Theme::success()});
        // A price that is missing or not a number is shown as zero money, not left out.
        card.trailing = moneyOf(record, "price");
        return card;
    };
    // The cost price appears here but has no field in the form, so editing a product does not send
    // it.
    kind.details = [](const Json &record) {
        return std::vector<RecordDetail>{{QStringLiteral("SKU:"), textOr(record, "sku", QStringLiteral("N/A"))},
                                         {QStringLiteral("Price:"), moneyOf(record, "price")},
                                         {QStringLiteral("Stock:"), textOr(record, "stock_quantity", QStringLiteral("0"))},
                                         {QStringLiteral("Cost Price:"), moneyOf(record, "cost_price")}};
    };
    kind.form = [](const Json *record) {
        // A new product starts with blank number fields, where the edit form falls back to "0.0"
        // and "0". Both lists must keep the order name, SKU, price, stock, because write reads the
        // texts by position.
        if (!record) {
            return std::vector<RecordFormField>{{QStringLiteral("Name"), QString()},
                                                {QStringLiteral("SKU"), QString()},
                                                {QStringLiteral("Price (RM)"), QString(), Input::Number},
                                                {QStringLiteral("Stock"), QString(), Input::Number}};
        }
        return std::vector<RecordFormField>{
            {QStringLiteral("Name"), textOr(*record, "name", QString())},
            {QStringLiteral("SKU"), textOr(*record, "sku", QString())},
            {QStringLiteral("Price (RM)"), textOr(*record, "price", QStringLiteral("0.0")), Input::Number},
            {QStringLiteral("Stock"), textOr(*record, "stock_quantity", QStringLiteral("0")), Input::Number}};
    };
    kind.fetch = [](ApiService &api, QString search) { return api.getProducts(std::move(search)); };
    // The SKU field goes out as "description", which the back office keeps as the SKU.
    kind.write = [](ApiService &api, std::optional<Json> id, QStringList texts) {
        // Guarantees the four positions read below, whatever the length of the list handed in.
        texts.resize(4);
        // Checked before the price is parsed, so an empty price on a new product gives this text
        // and not the one about a number. SKU and stock may stay empty. An update skips this
        // check.
        if (!id && (texts[0].isEmpty() || texts[2].isEmpty())) {
            throw RecordInputRefusal(QStringLiteral("Please fill required fields"));
        }
        // Both values are parsed before the API is called, so a refusal leaves no request behind.
        // The price comes first: if both are wrong, the notice names the price. The texts "Pen",
        // "P-1", "2.50" and "" give a price of 2.5 and a stock of 0.
        const double price = priceFrom(texts[2]);
        const int stock = stockFrom(texts[3]);
        return id ? api.updateProduct(*id, texts[0], texts[1], price, stock)
                  : api.createProduct(texts[0], texts[1], price, stock);
    };
    kind.remove = [](ApiService &api, Json id) { return api.deleteProduct(std::move(id)); };
    return kind;
}

// The form has two shapes, two fields to create and three to edit, and write has to bring both to
// the same positions.
RecordScreenKind quotesKind()
{
    RecordScreenKind kind{.word = QStringLiteral("quotes"),
                          .title = QStringLiteral("Quotes"),
                          .singular = QStringLiteral("Quote"),
                          .searchHint = QStringLiteral("Search quotes..."),
                          .emptyText = QStringLiteral("No quotes found"),
                          .loadErrorPrefix = QStringLiteral("Error loading quotes: "),
                          .deleteTitle = QStringLiteral("Delete Quote"),
                          .deleteText = QStringLiteral("Are you sure you want to delete this quote?"),
                          .createTitle = QStringLiteral("Create New Quote"),
                          .editTitle = QStringLiteral("Edit Quote")};
    kind.detailsTitle = [](const Json &) { return QStringLiteral("Quote Details"); };
    kind.card = [](const Json &record, std::size_t position) {
        // Sets an icon as the badge where the other kinds use the title's initial, since the title
        // here is a quote number.
        RecordCard card{.key = RecordCard::keyOf(record, position),
                        .title = textOr(record, "quote_number", QStringLiteral("N/A")),
                        .badgeIcon = QStringLiteral("description")};
        card.lines.push_back({QString(), clientNameOf(record), Theme::textSecondary()});
        card.trailing = moneyOf(record, "total_amount");
        return card;
    };
    kind.details = [](const Json &record) {
        return std::vector<RecordDetail>{
            {QStringLiteral("Quote #:"), textOr(record, "quote_number", QStringLiteral("N/A")), true},
            {QStringLiteral("Client:"), clientNameOf(record)},
            {QStringLiteral("Total:"), moneyOf(record, "total_amount"), true},
            {QStringLiteral("Status:"), textOr(record, "status", QStringLiteral("Pending"))}};
    };
    kind.form = [](const Json *record) {
        // A new quote has no quote number field; its status is prefilled with "Pending" and its
        // total is blank.
        if (!record) {
            return std::vector<RecordFormField>{{QStringLiteral("Status"), QStringLiteral("Pending")},
                                                {QStringLiteral("Total Amount"), QString(), Input::Number}};
        }
        // The read-only number must stay the first field, because write drops the first text
        // whenever there is an id.
        return std::vector<RecordFormField>{
            {QStringLiteral("Quote Number"), textOr(*record, "quote_number", QString()), Input::ReadOnly},
            {QStringLiteral("Status"), textOr(*record, "status", QStringLiteral("Pending"))},
            {QStringLiteral("Total Amount"), textOr(*record, "total_amount", QStringLiteral("0.0")), Input::Number}};
    };
    kind.fetch = [](ApiService &api, QString search) { return api.getQuotes(std::move(search)); };
    // The edit form leads with the read-only quote number.
    kind.write = [](ApiService &api, std::optional<Json> id, QStringList texts) {
        // An edit with "Q-7", "Sent", "120" becomes "Sent", "120", the same shape as a create.
        // Without this step "Q-7" would go out as the status and "Sent" would be refused as a
        // total.
        if (id && !texts.isEmpty()) {
            texts.removeFirst();
        }
        // Has to follow the removal: cutting to two first would lose the total of an edit.
        texts.resize(2);
        // Parsed before either call is made, so a refused total sends nothing.
        const double total = totalFrom(texts[1]);
        return id ? api.updateQuote(*id, texts[0], total) : api.createQuote(texts[0], total);
    };
    kind.remove = [](ApiService &api, Json id) { return api.deleteQuote(std::move(id)); };
    return kind;
}

} // namespace

const std::vector<RecordScreenKind> &RecordScreenKind::all()
{
    // Built once, on the first call, and constant from then on. The pointers that named() hands
    // out therefore stay valid while the program runs; a list that could grow would leave them
    // dangling.
    static const std::vector<RecordScreenKind> kinds{clientsKind(), suppliersKind(), productsKind(), quotesKind()};
    return kinds;
}

const RecordScreenKind *RecordScreenKind::named(const QString &word)
{
    for (const RecordScreenKind &kind : all()) {
        // Compares exactly, including case: "quotes" is found, "Quotes" is not and ends in null.
        if (kind.word == word) {
            return &kind;
        }
    }
    return nullptr;
}
