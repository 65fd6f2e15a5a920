// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// Looking at (and writing) a database file through a connection of the test's own.

// The rows a statement gives (none for one that gives no rows); a failing statement ends the test run.
inline std::vector<QVariantList> inspect(const QString &path, const QString &sql)
{
    std::vector<QVariantList> result;
    const QString name = QStringLiteral("inspect");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            qFatal("cannot open %s", qPrintable(path));
        }
        QSqlQuery query(db);
        if (!query.exec(sql)) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        }
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i) {
                row << query.value(i);
            }
            result.push_back(row);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// The first value of the first row, or null when there is none.
inline QVariant inspectValue(const QString &path, const QString &sql)
{
    const auto rows = inspect(path, sql);
    return rows.empty() ? QVariant() : rows.front().value(0);
}

// pos_offline.db as terminals wrote it before queued rows carried an idempotency key, with
// one pending retail order (local id 1, one line) and one pending restaurant row (id 1,
// table 4, "save").
inline void writeLegacyDatabase(const QString &path)
{
    static const QStringList statements{
        "CREATE TABLE products(id INTEGER PRIMARY KEY, name TEXT, sku TEXT, price REAL, image TEXT, "
        "category_id INTEGER, stock_level INTEGER, updated_at TEXT)",
        "CREATE TABLE orders(local_id INTEGER PRIMARY KEY AUTOINCREMENT, total REAL, payment_method TEXT, "
        "tender_amount REAL, customer_phone TEXT, email TEXT, send_receipt INTEGER DEFAULT 0, "
        "discount_type TEXT, discount_value REAL, created_at TEXT, sync_status INTEGER DEFAULT 0, "
        "synced_at TEXT)",
        "CREATE TABLE order_items(id INTEGER PRIMARY KEY AUTOINCREMENT, order_local_id INTEGER, "
        "product_id INTEGER, quantity INTEGER, price REAL, "
        "FOREIGN KEY (order_local_id) REFERENCES orders (local_id) ON DELETE CASCADE)",
        "CREATE TABLE shifts(local_id INTEGER PRIMARY KEY AUTOINCREMENT, opening_cash REAL, closing_cash REAL, "
        "status TEXT, opened_at TEXT, closed_at TEXT, note TEXT, sync_status INTEGER DEFAULT 0)",
        "CREATE TABLE categories(id INTEGER PRIMARY KEY, name TEXT)",
        "CREATE TABLE restaurant_tables(id INTEGER PRIMARY KEY, name TEXT, capacity INTEGER, status TEXT, "
        "floor_id INTEGER, card_number TEXT, card_uid TEXT, grand_total REAL)",
        "CREATE TABLE floors(id INTEGER PRIMARY KEY, name TEXT)",
        "CREATE TABLE pending_restaurant_orders(id INTEGER PRIMARY KEY AUTOINCREMENT, table_id INTEGER, "
        "items_json TEXT, card_number TEXT, action TEXT, created_at TEXT, sync_status INTEGER DEFAULT 0)",
        "PRAGMA user_version = 1",
        "INSERT INTO orders(total, payment_method, tender_amount, send_receipt, created_at, sync_status) "
        "VALUES (7.0, 'cash', 10.0, 0, '2026-11-30T18:00:00.000', 0)",
        "INSERT INTO order_items(order_local_id, product_id, quantity, price) VALUES (1, 9, 2, 3.5)",
        "INSERT INTO pending_restaurant_orders(table_id, items_json, card_number, action, created_at, sync_status) "
        "VALUES (4, '[{\"product_id\":7,\"quantity\":1,\"price\":12.5}]', NULL, 'save', "
        "'2026-11-30T18:05:00.000', 0)",
    };
    for (const QString &sql : statements) {
        inspect(path, sql);
    }
}

// The kitchen_tickets table as terminals wrote it before the tickets carried their bill, with
// the tickets of table 9; on a file writeLegacyDatabase wrote.
inline void writeKitchenTicketsWithoutBills(const QString &path)
{
    inspect(path, QStringLiteral("CREATE TABLE kitchen_tickets(table_id INTEGER PRIMARY KEY, payloads_json TEXT, sent_at TEXT)"));
    inspect(path, QStringLiteral("INSERT INTO kitchen_tickets(table_id, payloads_json, sent_at) VALUES "
                                 "(9, '[{\"department\":\"Kitchen\",\"data_base64\":\"Sw==\"}]', "
                                 "'2026-12-01T12:00:00.000')"));
}
