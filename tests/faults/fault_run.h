// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "await_task.h"
#include "core/iso_time.h"
#include "core/json.h"
#include "database_file.h"
#include "providers/pos_provider.h"
#include "services/database_helper.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include <random>

// What the fault tests share: the seed of a run, the demo cashier, and the sales the back office
// booked. A test's sales carry their number as the customer's phone, "F<number>", its kitchen
// sends as the line's note, "K<number>".
namespace FaultRun {

// TALLYVANE_FAULT_SEED when set, so that a failing run can be replayed; a fresh one otherwise.
inline quint32 seed()
{
    bool ok = false;
    const quint32 given = qEnvironmentVariable("TALLYVANE_FAULT_SEED").toUInt(&ok);
    return ok ? given : std::random_device{}();
}

inline QString cashierLogin(const Json &seed)
{
    for (const Json &user : seed.at("users")) {
        if (user.at("role") == "cashier") {
            return QString::fromStdString(user.at("staff_id").get<std::string>());
        }
    }
    return {};
}

inline QString saleTag(int number)
{
    return QStringLiteral("F%1").arg(number);
}

// A kitchen send's line carries its number as its note.
inline QString sendTag(int number)
{
    return QStringLiteral("K%1").arg(number);
}

// What the numbered operation of a till sharing a table does: each adds a line with its tag,
// then holds it, sends it to the kitchen, or also gives one of the till's earlier held lines one
// unit more and holds. The same for the driver and for the test that checks the outcome.
enum class TableOperation { Hold, Send, EditAndHold };

inline TableOperation tableOperation(quint32 seed, int number)
{
    std::mt19937 random(seed ^ static_cast<quint32>(number) * 2654435761u);
    return static_cast<TableOperation>(std::uniform_int_distribution<int>(0, 2)(random));
}

// A line of one of several tills sharing a table carries the till's letter and the number.
inline QString tillTag(const QString &till, int number)
{
    return till + QString::number(number);
}

struct Dish
{
    qint64 id = 0;
    QString name;
    double price = 0;
};

// The first product of a category of this kitchen department (none: a shop shelf).
inline Dish firstProductOf(const Json &seed, const std::optional<QString> &department)
{
    for (const Json &category : seed.at("categories")) {
        const bool matches = category.contains("department")
                                 ? department && category.at("department") == department->toStdString()
                                 : !department;
        if (!matches) {
            continue;
        }
        for (const Json &product : seed.at("products")) {
            if (product.at("category_id") == category.at("id")) {
                return {product.at("id").get<qint64>(), QString::fromStdString(product.at("name").get<std::string>()),
                        product.at("price").get<double>()};
            }
        }
    }
    return {};
}

// One unit of product paid in cash, stored on the till as the counter's checkout stores it, then
// queued for delivery.
inline void queueSale(DatabaseHelper &database, int number, const Dish &product)
{
    Json order = Json::object();
    order["total"] = product.price;
    order["payment_method"] = "Cash";
    order["tender_amount"] = product.price;
    order["customer_phone"] = saleTag(number).toStdString();
    order["email"] = nullptr;
    order["send_receipt"] = 0;
    order["discount_type"] = "fixed";
    order["discount_value"] = 0;
    order["created_at"] = isoNow().toStdString();
    order["sync_status"] = 0;
    Rows items{{{"product_id", product.id}, {"quantity", 1}, {"price", product.price}}};
    TestAwait::result(database.createOrder(std::move(order), std::move(items)));
}

struct Booked
{
    QHash<int, int> invoicesOfSale; // sale number -> retail invoices naming it
    int invoices = 0;
    int untagged = 0; // retail invoices that name no sale of the test
};

inline QString backofficeDatabase(const QString &backofficeDataDirectory)
{
    return QDir(backofficeDataDirectory).filePath(QStringLiteral("backoffice.db"));
}

// The newest invoice's id: the demo data comes with invoices of its own.
inline qint64 lastInvoiceId(const QString &backofficeDataDirectory)
{
    return inspect(backofficeDatabase(backofficeDataDirectory), QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM invoices"))
        .at(0)
        .at(0)
        .toLongLong();
}

// The retail invoices booked after the one of id afterInvoice.
inline Booked bookedSales(const QString &backofficeDataDirectory, qint64 afterInvoice)
{
    static const QRegularExpression tag(QStringLiteral("^F(\\d+)$"));
    Booked booked;
    const QString sql = QStringLiteral("SELECT phone FROM invoices WHERE source = 'retail' AND id > %1").arg(afterInvoice);
    for (const QVariantList &row : inspect(backofficeDatabase(backofficeDataDirectory), sql)) {
        ++booked.invoices;
        const auto match = tag.match(row.at(0).toString());
        match.hasMatch() ? ++booked.invoicesOfSale[match.captured(1).toInt()] : ++booked.untagged;
    }
    return booked;
}

// A full sync, once no sync step runs: one never starts beside another (a push that a checkout
// or a queued send started may still be running).
inline void syncWhenIdle(PosProvider &pos, int timeoutMs = 120000)
{
    QVERIFY2(QTest::qWaitFor([&pos] { return !pos.syncService().isSyncing(); }, timeoutMs), "a sync step never ended");
    TestAwait::result(pos.forceSync(), timeoutMs);
}

} // namespace FaultRun
