// SPDX-License-Identifier: GPL-3.0-or-later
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

    // The version of the table's order as an ETag, and the version it names (none when the
    // tag is not one of ours).
    QByteArray etag(qint64 tableId) const;
    static std::optional<qint64> versionOf(const QByteArray &etag);
    // A write based on another version of the table is refused with 412; none (or "*") passes.
    void requireVersion(qint64 tableId, const std::optional<QByteArray> &ifMatch) const;
    // The table's order changed: its version moves past every version so far. Returns it.
    qint64 changed(qint64 tableId);

    // A claim on the table's kitchen: the tickets of that version are being printed by that
    // user on that terminal until `until` (seconds since the epoch).
    struct KitchenClaim
    {
        qint64 version = 0;
        QString terminal;
        qint64 userId = 0;
        qint64 until = 0;
    };
    // The claim as stored, live or lapsed; none when the table has none.
    std::optional<KitchenClaim> kitchenClaim(qint64 tableId) const;
    void claimKitchen(qint64 tableId, const KitchenClaim &claim);
    void releaseKitchen(qint64 tableId);
    // The unsent lines of the order added at or before that version went to a printer whose
    // confirmation never came: the kitchen may have them already.
    void markPossiblyPrinted(qint64 orderId, qint64 upToVersion);

    // Every table as the floor shows it: id, name, capacity, status, floor_id, card_number,
    // card_uid and grand_total (null without an open order).
    Rows floor() const;
    // One table of the floor; refuses an unknown table with 404.
    Json table(qint64 tableId) const;

    std::optional<qint64> openOrder(qint64 tableId) const;
    qint64 openOrderOrNew(qint64 tableId, const StaffUser &user);
    // Newest first: invoice_item_id, product_id, name, price, quantity, sent (0 or 1), note,
    // added_version, possibly_printed (0 or 1).
    Rows lines(qint64 orderId) const;
    double total(qint64 orderId) const;

    // The unsent lines become exactly these (newest first). An unsent line equal to one of them
    // stays as it is, with its id and version; one of the same dish and comment otherwise is
    // changed to it under that version; the rest are added under it.
    void replaceUnsentLines(qint64 orderId, const std::vector<NewLine> &lines, qint64 version);
    // The unsent lines added at or before that version (all without one) are sent.
    void markSent(qint64 orderId, std::optional<qint64> upToVersion);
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
