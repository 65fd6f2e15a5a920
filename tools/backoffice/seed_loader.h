// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QtGlobal>

class BackofficeDatabase;
class PasswordHasher;

// Fills a new database from the seed file (see seed.json): the business, roles and staff
// (passwords are stored hashed), departments, floors and tables, the menu and the shop's shelves
// (categories without a department), the catalogue, cards, clients, suppliers, quotes and past
// invoices. All of it or nothing.
class SeedLoader
{
public:
    SeedLoader(BackofficeDatabase &database, const PasswordHasher &hasher);

    void load(const Json &seed);

private:
    void loadBusiness(const Json &business);
    void loadStaff(const Json &roles, const Json &users);
    void loadRestaurant(const Json &departments, const Json &floors, const Json &categories);
    void loadProducts(const Json &products);
    void loadCards(const Json &cards);
    void loadContacts(const char *table, const Json &contacts);
    void loadQuotes(const Json &quotes);
    void loadInvoices(const Json &invoices);
    qint64 clientIdByName(const Json &name) const;
    qint64 departmentIdByName(const Json &name) const;

    BackofficeDatabase &m_database;
    const PasswordHasher &m_hasher;
};
