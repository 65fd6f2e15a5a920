#pragma once

#include "backoffice_database.h"
#include "staff_user.h"

#include <optional>
#include <vector>

// The open order of each table: an invoice that is not issued yet, at most one per table.
// Its lines are unsent until the kitchen has them. A table with order lines is occupied;
// otherwise it shows its own status (available, reserved).
class TableOrders
{
public:
    struct NewLine
    {
        qint64 productId = 0;
        QString name;
        qint64 quantity = 0;
        double price = 0.0;
        std::optional<QString> note;
    };

    explicit TableOrders(BackofficeDatabase &database);

    // Every table as the floor shows it: id, name, capacity, status, floor_id, card_number,
    // card_uid and grand_total (null without an open order).
    Rows floor() const;
    // One table of the floor; refuses an unknown table with 404.
    Json table(qint64 tableId) const;

    std::optional<qint64> openOrder(qint64 tableId) const;
    qint64 openOrderOrNew(qint64 tableId, const StaffUser &user);
    // Newest first: invoice_item_id, product_id, name, price, quantity, sent (0 or 1), note.
    Rows lines(qint64 orderId) const;
    double total(qint64 orderId) const;

    // The unsent lines become exactly these (kept in the given order, newest first).
    void replaceUnsentLines(qint64 orderId, const std::vector<NewLine> &lines);
    void markSent(qint64 orderId);
    void bindCard(qint64 orderId, const QString &cardNumber);

    void moveUnits(qint64 lineId, qint64 quantity, qint64 targetOrderId);
    void moveAllLines(qint64 fromOrderId, qint64 toOrderId);
    void moveOrder(qint64 orderId, qint64 targetTableId);
    // An open order without lines is dropped and its table is available again.
    void closeIfEmpty(qint64 orderId);
    void markAvailable(qint64 tableId);

private:
    BackofficeDatabase &m_database;
};
