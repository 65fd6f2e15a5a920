// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/refused_sales.h"

#include "core/diagnostics.h"
#include "core/json_text.h"
#include "services/database_helper.h"

#include <QPointer>

// Lists the refused counter sales, lets staff requeue or discard one, and keeps a count that
// signals when it changes. The retry and discard coroutines change the row first and then call
// recount, which goes through list, the one caller of setCount. The object may be destroyed while
// a database job is awaited, so each coroutine that uses members after a wait checks a QPointer
// first.
RefusedSales::RefusedSales(DatabaseHelper &database, std::function<void()> deliver, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_deliver(std::move(deliver))
{
}

QCoro::Task<std::vector<RefusedSale>> RefusedSales::list()
{
    const QPointer<RefusedSales> alive(this);
    DatabaseHelper &database = m_database;
    auto reading = database.getRefusedOrders();
    const Rows rows = co_await std::move(reading);
    std::vector<RefusedSale> sales;
    sales.reserve(rows.size());
    for (const Json &row : rows) {
        sales.push_back({row.at("local_id").get<qint64>(), JsonText::text(jsonMember(row, "created_at")),
                         JsonText::text(jsonMember(row, "refusal")), jsonMember(row, "items")});
    }
    // The sales are returned even when this object is gone; just the count is skipped.
    if (alive) {
        setCount(int(sales.size()));
    }
    co_return sales;
}

QCoro::Task<> RefusedSales::retry(qint64 localId)
{
    const QPointer<RefusedSales> alive(this);
    auto requeueing = m_database.requeueRefusedOrder(localId);
    co_await std::move(requeueing);
    if (!alive) {
        co_return;
    }
    m_deliver();
    auto counting = recount();
    co_await std::move(counting);
}

QCoro::Task<> RefusedSales::discard(qint64 localId, QString description)
{
    const QPointer<RefusedSales> alive(this);
    auto discarding = m_database.discardRefusedOrder(localId);
    co_await std::move(discarding);
    // Kept in the log as well as in the database: what was sold and never booked.
    Diagnostics::print(QStringLiteral("Refused sale %1 discarded by staff: %2").arg(localId).arg(description));
    // The log line above needs no such check: it uses the parameters alone, so it is written even
    // when this object is gone.
    if (!alive) {
        co_return;
    }
    auto counting = recount();
    co_await std::move(counting);
}

QCoro::Task<> RefusedSales::recount()
{
    // A failed read ends here before setCount is reached, so the count keeps its last value.
    try {
        auto listing = list();
        co_await std::move(listing);
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Refused sales could not be read: ") + QString::fromUtf8(error.what()));
    }
}

void RefusedSales::setCount(int count)
{
    if (count != m_count) {
        m_count = count;
        Q_EMIT countChanged();
    }
}
