// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class DatabaseHelper;

// One counter sale the server refused for good, as stored.
struct RefusedSale
{
    qint64 localId = 0;
    QString createdAt;
    QString refusal;
    Json items; // [{"product_id", "quantity", "price"}]
};

// The counter sales the server refused: listed, put back in the queue (Retry) or set aside
// for good, the sale written to the log (Discard). The sync engine marks them; this only reads
// and acts on them.
class RefusedSales : public QObject
{
    Q_OBJECT

public:
    // deliver starts a push of the queued sales without waiting.
    RefusedSales(DatabaseHelper &database, std::function<void()> deliver, QObject *parent = nullptr);

    int count() const { return m_count; }

    // Oldest first; throws what the database throws.
    QCoro::Task<std::vector<RefusedSale>> list();
    // Each throws what the database throws.
    QCoro::Task<> retry(qint64 localId);
    QCoro::Task<> discard(qint64 localId, QString description);
    // Reads the count again. Never throws.
    QCoro::Task<> recount();

Q_SIGNALS:
    void countChanged();

private:
    void setCount(int count);

    DatabaseHelper &m_database;
    std::function<void()> m_deliver;
    int m_count = 0;
};
