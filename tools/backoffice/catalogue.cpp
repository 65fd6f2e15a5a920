// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue.h"

#include "backoffice_database.h"

// Reads the menu, its products and the kitchen departments, with a fresh query on each call and
// nothing cached. The private list helpers apply the shelf filter, so categories, menuProducts and
// menu agree on what is on the menu. Only the methods that take a user check permissions.
Catalogue::Catalogue(const BackofficeDatabase &database)
    : m_database(database)
{
}

Json Catalogue::categoryList() const
{
    Json categories = Json::array();
    for (Json &row : m_database.select(
             QStringLiteral("SELECT id, name FROM categories WHERE department_id IS NOT NULL ORDER BY id"))) {
        categories.push_back(std::move(row));
    }
    return categories;
}

void Catalogue::requireMenuReader(const StaffUser &user)
{
    // view_products alone is enough; for anyone else requirePermission decides, so a refusal
    // concerns view_restaurant_pos.
    if (!user.holds(QStringLiteral("view_products"))) {
        user.requirePermission(QStringLiteral("view_restaurant_pos"));
    }
}

ApiReply Catalogue::categories(const StaffUser &user) const
{
    requireMenuReader(user);
    return {HttpStatus::Ok, Json{{"success", true}, {"data", categoryList()}}};
}

Json Catalogue::productList() const
{
    Json products = Json::array();
    // The LEFT JOIN keeps a product with no category, or whose category row is gone: c.id is then
    // null. An inner join would drop it from the menu.
    for (Json &row : m_database.select(
             QStringLiteral("SELECT p.id, p.name, p.price, p.product_category_id FROM products p "
                            "LEFT JOIN categories c ON c.id = p.product_category_id "
                            "WHERE c.id IS NULL OR c.department_id IS NOT NULL ORDER BY p.id"))) {
        products.push_back(std::move(row));
    }
    return products;
}

Json Catalogue::menu() const
{
    return {{"categories", categoryList()}, {"products", productList()}};
}

ApiReply Catalogue::menuProducts(const StaffUser &user) const
{
    requireMenuReader(user);
    const Json products = productList();
    return {HttpStatus::Ok, Json{{"success", true}, {"products", products}, {"data", products}}};
}

Catalogue::Product Catalogue::product(qint64 id) const
{
    // No shelf filter here: a product left out of the menu is still found by its id.
    const auto row = m_database.selectOne(QStringLiteral("SELECT id, name, price FROM products WHERE id = ?"), {id});
    if (!row) {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("Product %1 does not exist.").arg(id));
    }
    return {id, qText(row->at("name")), row->at("price").get<double>()};
}

QStringList Catalogue::departments() const
{
    QStringList names;
    for (const Json &row : m_database.select(QStringLiteral("SELECT name FROM departments ORDER BY id"))) {
        names << qText(row.at("name"));
    }
    return names;
}

QString Catalogue::departmentOf(qint64 productId) const
{
    const auto row = m_database.selectOne(
        QStringLiteral("SELECT d.name FROM products p JOIN categories c ON c.id = p.product_category_id "
                       "JOIN departments d ON d.id = c.department_id WHERE p.id = ?"),
        {productId});
    // The inner joins give no row when the product, its category or the department is missing, so
    // a shelf product also gets the department with the lowest id. With no departments at all,
    // value(0) gives an empty string.
    return row ? qText(row->at("name")) : departments().value(0);
}
