// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_reply.h"
#include "staff_user.h"

#include <QString>
#include <QStringList>

class BackofficeDatabase;

// The menu as the tables see it: the categories a kitchen department prepares, their priced
// products, and the department that prepares each product (its category's; the first department
// for a product without one). The shop's shelves (categories without a department) and their
// products are sold at the counter only, which lists the whole catalogue.
class Catalogue
{
public:
    struct Product
    {
        qint64 id = 0;
        QString name;
        double price = 0.0;
    };

    explicit Catalogue(const BackofficeDatabase &database);

    // The menu's categories; like menuProducts, for staff with view_products or
    // view_restaurant_pos.
    ApiReply categories(const StaffUser &user) const;
    // {"categories": [{id, name}], "products": [{id, name, price, product_category_id}]}: the
    // menu's categories and every product not on a shop shelf.
    Json menu() const;
    // The menu's products for a till that takes orders, in the form of the products list
    // ("data" and "products") but with only what a menu shows: a waiter reads no stock, cost
    // or SKU.
    ApiReply menuProducts(const StaffUser &user) const;
    // Refuses an unknown product with 422.
    Product product(qint64 id) const;
    QStringList departments() const;
    // Also for a product deleted since it was ordered: the first department.
    QString departmentOf(qint64 productId) const;

private:
    // Refuses staff who may neither take orders nor see the products.
    static void requireMenuReader(const StaffUser &user);
    Json categoryList() const;
    Json productList() const;

    const BackofficeDatabase &m_database;
};
