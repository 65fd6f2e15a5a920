// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// The records of the table order screen, each built from a server object (or a cached menu
// row) by its fromJson. A required number that is missing or not a number, or an optional
// number that is present but not a number, throws AppException: the whole load fails.
// Texts take the value's text form; decimals the text form of a number or numeric string,
// 0 when it does not parse.

struct WaiterCategory
{
    qint64 id = 0;
    QString name;

    static WaiterCategory fromJson(const Json &json);
    // The tile's text: the name, or "Category <id>" when it is blank.
    QString shownName() const;

    bool operator==(const WaiterCategory &) const = default;
};

struct WaiterProduct
{
    qint64 id = 0;
    QString name;
    double price = 0.0;
    std::optional<qint64> productCategoryId;

    static WaiterProduct fromJson(const Json &json);

    bool operator==(const WaiterProduct &) const = default;
};

// Another table, offered when splitting, merging or transferring.
struct RestaurantTableLite
{
    qint64 id = 0;
    QString name;
    QString status;

    static RestaurantTableLite fromJson(const Json &json);

    bool operator==(const RestaurantTableLite &) const = default;
};

// One order line. lineKey is this terminal's own: it names the line for as long as the line
// is shown, so that an edit never lands on another line after the cart changed under it.
// lineUuid names it everywhere, for its whole life: made here when the line is first added,
// kept by a server that keeps keys (empty from one that does not).
struct WaiterCartItem
{
    std::optional<qint64> invoiceItemId; // set only for lines the server has saved
    qint64 productId = 0;
    QString name;
    double price = 0.0;
    int quantity = 0;
    bool sent = false;
    std::optional<QString> note;
    qint64 lineKey = 0;
    QString lineUuid;
    // Waits in this terminal's queue for the server; shown, but neither edited nor handed over.
    bool queued = false;
    // Saved on the server, but not read back yet (so without its id): not handed over again.
    bool held = false;

    // Its quantity, comment and removal are this screen's to change.
    bool isEditable() const { return !sent && !queued && !held; }

    // What the back office takes for one line.
    static constexpr int MaxQuantity = 9999;
    static constexpr qsizetype MaxNoteLength = 1000;
    // The most lines one table's bill holds, sent or not.
    static constexpr std::size_t MaxLinesPerBill = 500;

    static WaiterCartItem fromJson(const Json &json);
    // A new line's key.
    static QString newLineUuid();
    // The line as the server's details list it, which fromJson reads back.
    Json toCartLine() const;
    static Json toCartLines(const std::vector<WaiterCartItem> &lines);
    static std::vector<WaiterCartItem> fromCartLines(const Json &lines);
    // {"product_id", "quantity", "price", "note"} in that order, a missing note as null.
    Json toOrderLine() const;
    // The order lines of a save, in the lines' order.
    static Json toOrderLines(const std::vector<WaiterCartItem> &lines);
    // The lines of a save's body as a queue row kept it before rows held them whole: dish,
    // quantity, price and note; an element without a dish or quantity is left out.
    static std::vector<WaiterCartItem> fromOrderLines(const Json &items);
    // The note when it is not blank, trimmed.
    std::optional<QString> shownNote() const;
    // Merges take it: unsent and without a comment.
    bool isPlainUnsent() const;

    bool operator==(const WaiterCartItem &) const = default;
};
