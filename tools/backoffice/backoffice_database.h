// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

using Rows = std::vector<Json>;

// The back office's own SQLite file. Statements run on the calling thread (the server has
// only one); rows come back as JSON objects keyed by column name. Failures throw
// std::runtime_error with the database's message.
class BackofficeDatabase
{
public:
    explicit BackofficeDatabase(const QString &filePath);
    ~BackofficeDatabase();
    BackofficeDatabase(const BackofficeDatabase &) = delete;
    BackofficeDatabase &operator=(const BackofficeDatabase &) = delete;

    bool hasSchema() const;
    void createSchema();
    // Brings a database made by an earlier version up to the current schema.
    void upgradeSchema();

    Rows select(const QString &sql, const QVariantList &binds = {}) const;
    std::optional<Json> selectOne(const QString &sql, const QVariantList &binds = {}) const;
    // Returns the new row's id.
    qint64 insert(const QString &sql, const QVariantList &binds = {});
    // Returns the number of rows changed.
    int execute(const QString &sql, const QVariantList &binds = {});

    // A JSON value as a bindable value (null, whole numbers, numbers, text).
    static QVariant variantOf(const Json &value);

    // Keeps everything done while it lives, or nothing: rolls back unless committed.
    class Transaction
    {
    public:
        explicit Transaction(BackofficeDatabase &database);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        void commit();

    private:
        BackofficeDatabase &m_database;
        bool m_done = false;
    };

private:
    bool hasColumn(const QString &table, const QString &column) const;

    QString m_connectionName;
};
