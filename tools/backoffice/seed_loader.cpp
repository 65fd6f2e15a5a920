// SPDX-License-Identifier: GPL-3.0-or-later
#include "seed_loader.h"

#include "amounts.h"
#include "api_reply.h"
#include "backoffice_database.h"
#include "password_hasher.h"


#include <stdexcept>

namespace {

// Writes the seed's JSON sections into the database tables within one transaction. The order of
// the sections matters where later rows look up earlier ones: categories find their department by
// name, quotes and invoices find their client by name, and invoice lines copy name and price from
// the products already loaded. A department or client name that is not found throws, which leaves
// the load before its commit.
QVariant value(const Json &object, const char *key)
{
    return BackofficeDatabase::variantOf(jsonMember(object, key));
}

} // namespace

SeedLoader::SeedLoader(BackofficeDatabase &database, const PasswordHasher &hasher)
    : m_database(database)
    , m_hasher(hasher)
{
}

void SeedLoader::load(const Json &seed)
{
    // Checked before the transaction begins, so a seed that is an array or a bare value is refused
    // without touching the database.
    if (!seed.is_object()) {
        throw std::runtime_error("the seed file holds no JSON object");
    }
    BackofficeDatabase::Transaction transaction(m_database);
    m_database.createSchema();
    // at() throws on a missing key, so each section has to be present, if only as an empty list: a
    // seed without quotes still needs an empty "quotes" array.
    loadBusiness(seed.at("business"));
    loadStaff(seed.at("roles"), seed.at("users"));
    loadRestaurant(seed.at("departments"), seed.at("floors"), seed.at("categories"));
    loadProducts(seed.at("products"));
    loadCards(seed.at("cards"));
    // Clients have to go in before quotes and invoices, which look them up by name; loaded later,
    // the first quote that names a client would throw.
    loadContacts("clients", seed.at("clients"));
    loadContacts("suppliers", seed.at("suppliers"));
    loadQuotes(seed.at("quotes"));
    loadInvoices(seed.at("invoices"));
    transaction.commit();
}

void SeedLoader::loadBusiness(const Json &business)
{
    for (const char *key : {"client_code", "name", "address", "phone"}) {
        m_database.execute(QStringLiteral("INSERT INTO settings(key, value) VALUES(?, ?)"),
                           {QString::fromLatin1(key), qText(business.at(key))});
    }
    // Optional, unlike the four keys above: when it is missing, no row is written. The value is
    // stored as its JSON text, so 12.5 becomes "12.5".
    if (business.contains("discount_limit_percent")) {
        m_database.execute(QStringLiteral("INSERT INTO settings(key, value) VALUES('discount_limit_percent', ?)"),
                           {QString::fromStdString(business.at("discount_limit_percent").dump())});
    }
}

void SeedLoader::loadStaff(const Json &roles, const Json &users)
{
    for (const Json &role : roles) {
        // Both permission members are kept as JSON text in a single column each, and both must be
        // present in the seed.
        m_database.execute(
            QStringLiteral("INSERT INTO roles(name, permissions, shift_permissions) VALUES(?, ?, ?)"),
            {value(role, "name"), QString::fromStdString(role.at("permissions").dump()),
             QString::fromStdString(role.at("shift_permissions").dump())});
    }
    for (const Json &user : users) {
        // A user whose password is not a string gets a NULL hash, not the hash of an empty text.
        const Json &password = jsonMember(user, "password");
        m_database.execute(
            QStringLiteral("INSERT INTO users(name, email, staff_id, password_hash, role) VALUES(?, ?, ?, ?, ?)"),
            {value(user, "name"), value(user, "email"), value(user, "staff_id"),
             password.is_string() ? QVariant(m_hasher.hash(qText(password))) : QVariant(), value(user, "role")});
    }
}

void SeedLoader::loadRestaurant(const Json &departments, const Json &floors, const Json &categories)
{
    for (const Json &department : departments) {
        m_database.execute(QStringLiteral("INSERT INTO departments(name) VALUES(?)"),
                           {BackofficeDatabase::variantOf(department)});
    }
    for (const Json &floor : floors) {
        m_database.execute(QStringLiteral("INSERT INTO floors(id, name) VALUES(?, ?)"),
                           {value(floor, "id"), value(floor, "name")});
        // A table takes its floor from the nesting in the seed, and its own id is left to the
        // database.
        for (const Json &table : floor.at("tables")) {
            // A table without a status text starts as available.
            const Json &status = jsonMember(table, "status");
            m_database.execute(
                QStringLiteral("INSERT INTO restaurant_tables(name, capacity, floor_id, status) VALUES(?, ?, ?, ?)"),
                {value(table, "name"), value(table, "capacity"), value(floor, "id"),
                 status.is_string() ? qText(status) : QStringLiteral("available")});
        }
    }
    // Category ids come from the seed because products refer to them by category_id. Departments
    // have no id in the seed, so their name is turned into the id the database gave them above.
    for (const Json &category : categories) {
        const Json &department = jsonMember(category, "department");
        m_database.execute(QStringLiteral("INSERT INTO categories(id, name, department_id) VALUES(?, ?, ?)"),
                           {value(category, "id"), value(category, "name"),
                            department.is_null() ? QVariant() : QVariant(departmentIdByName(department))});
    }
}

qint64 SeedLoader::departmentIdByName(const Json &name) const
{
    const auto department = m_database.selectOne(QStringLiteral("SELECT id FROM departments WHERE name = ?"),
                                                 {BackofficeDatabase::variantOf(name)});
    // Throwing keeps a misspelt name from ending up as a NULL department, which would turn a menu
    // category into one of the shop's shelves.
    if (!department) {
        throw std::runtime_error("the seed names a department it does not list: " + name.dump());
    }
    return department->at("id").get<qint64>();
}

void SeedLoader::loadProducts(const Json &products)
{
    for (const Json &product : products) {
        m_database.execute(QStringLiteral("INSERT INTO products(id, name, sku, price, cost_price, stock_quantity, "
                                          "product_category_id) VALUES(?, ?, ?, ?, ?, ?, ?)"),
                           {value(product, "id"), value(product, "name"), value(product, "sku"),
                            value(product, "price"), value(product, "cost_price"),
                            value(product, "stock_quantity"), value(product, "category_id")});
    }
}

void SeedLoader::loadCards(const Json &cards)
{
    for (const Json &card : cards) {
        m_database.execute(
            QStringLiteral("INSERT INTO proximity_cards(uid, custom_number, holder_name) VALUES(?, ?, ?)"),
            {value(card, "uid"), value(card, "custom_number"), value(card, "name")});
    }
}

// The table name is put into the SQL text because a name cannot be bound as a parameter, so it
// must come from the code and not from the seed. Any table passed here needs the same four
// columns.
void SeedLoader::loadContacts(const char *table, const Json &contacts)
{
    for (const Json &contact : contacts) {
        m_database.execute(QStringLiteral("INSERT INTO %1(name, email, phone, address) VALUES(?, ?, ?, ?)")
                               .arg(QLatin1String(table)),
                           {value(contact, "name"), value(contact, "email"), value(contact, "phone"),
                            value(contact, "address")});
    }
}

// The name is the seed's only link to a client, since client ids are given on insert. Names should
// therefore be unique among the clients: the query sets no order between two matches.
qint64 SeedLoader::clientIdByName(const Json &name) const
{
    const auto client = m_database.selectOne(QStringLiteral("SELECT id FROM clients WHERE name = ?"),
                                             {BackofficeDatabase::variantOf(name)});
    if (!client) {
        throw std::runtime_error("the seed names a client it does not list: " + name.dump());
    }
    return client->at("id").get<qint64>();
}

void SeedLoader::loadQuotes(const Json &quotes)
{
    for (const Json &quote : quotes) {
        // A quote may have no client and then stores NULL; a client that is named must exist.
        const Json &client = jsonMember(quote, "client");
        m_database.execute(QStringLiteral("INSERT INTO quotes(client_id, status, total_amount) VALUES(?, ?, ?)"),
                           {client.is_null() ? QVariant() : QVariant(clientIdByName(client)), value(quote, "status"),
                            value(quote, "total_amount")});
    }
}

void SeedLoader::loadInvoices(const Json &invoices)
{
    // Invoices are numbered from 1 in the order the seed lists them, so reordering the list
    // renumbers them.
    qint64 number = 0;
    for (const Json &invoice : invoices) {
        const Json &client = jsonMember(invoice, "client");
        const QString date = qText(invoice.at("date"));
        // The discount is of type fixed, so the amount entered and the amount taken off are the
        // same and one seed value fills both columns. The creation time is noon of the invoice
        // date: 2024-03-05 gives 2024-03-05T12:00:00, so the seed's date must carry no time of its
        // own.
        const qint64 id = m_database.insert(
            QStringLiteral("INSERT INTO invoices(issued, number, invoice_date, status, source, client_id, "
                           "payment_method, discount_type, discount_input, discount_value, created_at) "
                           "VALUES(1, ?, ?, ?, 'retail', ?, ?, 'fixed', ?, ?, ?)"),
            {++number, date, value(invoice, "status"),
             client.is_null() ? QVariant() : QVariant(clientIdByName(client)), value(invoice, "payment_method"),
             value(invoice, "discount_value"), value(invoice, "discount_value"), date + QStringLiteral("T12:00:00")});
        for (const Json &line : invoice.at("items")) {
            // Name and price are copied from the product into the line, so a later change to the
            // catalogue leaves the past invoice as it was. The lines are stored as sent already.
            // The parameters bind in the order of the placeholders: invoice, quantity, product.
            m_database.execute(QStringLiteral("INSERT INTO invoice_items(invoice_id, product_id, product_name, "
                                              "quantity, price, sent) "
                                              "SELECT ?, id, name, ?, price, 1 FROM products WHERE id = ?"),
                               {id, value(line, "quantity"), value(line, "product_id")});
        }
        // The totals come from the stored lines, since the prices were filled in by the database.
        // A SUM without GROUP BY yields exactly one row, and COALESCE makes it 0 for an invoice
        // without items, so value() has a row to return.
        const Json totals = m_database.selectOne(
            QStringLiteral("SELECT COALESCE(SUM(quantity * price), 0) AS total FROM invoice_items WHERE invoice_id = ?"),
            {id}).value();
        // Rounded once, on the sum, before the discount comes off. Two at 4.50 and one at 3.00
        // give a total of 12.00; with a discount of 2.00 the grand total is 10.00.
        const double total = roundMoney(totals.at("total").get<double>());
        m_database.execute(QStringLiteral("UPDATE invoices SET total_amount = ?, grand_total = ? - discount_value "
                                          "WHERE id = ?"),
                           {total, total, id});
    }
}
