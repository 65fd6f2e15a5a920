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
        QString lineUuid; // empty: the line has no key
    };

    // What became of an open order dropped without being issued.
    enum class Outcome { Emptied, Merged, Split };
    struct Closed
    {
        qint64 tableId = 0;
        Outcome outcome = Outcome::Emptied;
        std::optional<qint64> targetTableId; // where its lines went
    };

    explicit TableOrders(BackofficeDatabase &database);

    // The most lines one table's bill holds: more could not be settled in one request.
    static constexpr std::size_t MaxLines = 500;

    // The version of the table's order as an ETag, and the version it names (none when the
    // tag is not one of ours).
    QByteArray etag(qint64 tableId) const;
    static std::optional<qint64> versionOf(const QByteArray &etag);
    // A write based on another version of the table is refused with 412; none (or "*") passes.
    void requireVersion(qint64 tableId, const std::optional<QByteArray> &ifMatch) const;
    // A write that replaces the unsent lines or acts on the whole bill (settle, split, merge,
    // transfer) must name the version it read (428): made blind, it would undo or take what
    // another terminal holds there unseen.
    static void requireVersionNamed(const std::optional<QByteArray> &ifMatch);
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
    // A new order never takes the id of one dropped before: terminals may still name that one.
    qint64 openOrderOrNew(qint64 tableId, const StaffUser &user);
    // The order (open or issued) as id, issued (0 or 1) and table_id; none when there is none.
    std::optional<Json> order(qint64 orderId) const;
    // Newest first: invoice_item_id, product_id, name, price, quantity, sent (0 or 1), note,
    // added_version, possibly_printed (0 or 1), line_uuid.
    Rows lines(qint64 orderId) const;
    // The line of that key on any order, with the columns of lines() and invoice_id.
    std::optional<Json> lineByKey(const QString &lineUuid) const;
    double total(qint64 orderId) const;

    // The unsent lines become exactly these (newest first). An unsent line equal to one of them
    // stays as it is, with its id and version; one of the same dish and comment otherwise is
    // changed to it under that version; the rest are added under it.
    void replaceUnsentLines(qint64 orderId, const std::vector<NewLine> &lines, qint64 version);
    // An unsent line added under that version.
    void addLine(qint64 orderId, const NewLine &line, qint64 version);
    // The line's quantity, price and note; its version only when given.
    void changeLine(qint64 lineId, const NewLine &line, std::optional<qint64> version);
    void removeLine(qint64 lineId);
    // The unsent lines added at or before that version (all without one) are sent.
    void markSent(qint64 orderId, std::optional<qint64> upToVersion);
    void bindCard(qint64 orderId, const QString &cardNumber);

    // Units moved off a line become a line of their own with a new key; the units that stay
    // keep the line's.
    void moveUnits(qint64 lineId, qint64 quantity, qint64 targetOrderId);
    void moveAllLines(qint64 fromOrderId, qint64 toOrderId);
    void moveOrder(qint64 orderId, qint64 targetTableId);
    // An open order without lines is dropped, with what became of it, and its table is
    // available again.
    void closeIfEmpty(qint64 orderId, Outcome outcome, std::optional<qint64> targetTableId = std::nullopt);
    std::optional<Closed> closed(qint64 orderId) const;
    // A new line key, in the form terminals make them.
    static QString newLineUuid();
    void markAvailable(qint64 tableId);

private:
    BackofficeDatabase &m_database;
};
