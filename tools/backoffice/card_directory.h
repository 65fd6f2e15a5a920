// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_reply.h"
#include "staff_user.h"

class BackofficeDatabase;

// Customer proximity cards, found by the UID a reader sends, by their printed number, or by
// a search over number, UID and holder name. Letter case does not matter. Each needs
// view_restaurant_pos; the holder's name is a customer's, so only staff who may see the
// clients (view_clients) get it or find cards by it.
class CardDirectory
{
public:
    explicit CardDirectory(const BackofficeDatabase &database);

    ApiReply byUid(const StaffUser &user, const QString &uid) const;
    ApiReply byNumber(const StaffUser &user, const QString &number) const;
    ApiReply search(const StaffUser &user, const QString &query) const;

private:
    ApiReply found(const StaffUser &user, const QString &column, const QString &value) const;

    const BackofficeDatabase &m_database;
};
