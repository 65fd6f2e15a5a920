#pragma once

#include "api_reply.h"

class BackofficeDatabase;

// Customer proximity cards, found by the UID a reader sends, by their printed number, or by
// a search over number, UID and holder name. Letter case does not matter.
class CardDirectory
{
public:
    explicit CardDirectory(const BackofficeDatabase &database);

    ApiReply byUid(const QString &uid) const;
    ApiReply byNumber(const QString &number) const;
    ApiReply search(const QString &query) const;

private:
    ApiReply found(const QString &column, const QString &value) const;

    const BackofficeDatabase &m_database;
};
