// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One writable field of a record: where it comes from in a create or update body and where
// it is kept.
struct RecordField
{
    enum class Kind { Text, Number, WholeNumber };

    const char *key;
    const char *column;
    Kind kind;
    bool required;
};

// A kind of back-office record that is listed, created, updated and deleted the same way as
// the others (clients, suppliers, products, quotes).
struct RecordKind
{
    QString name;     // path segment, list key and permission word: "clients"
    QString singular; // in messages: "Client"
    QString table;
    QString select;   // the record's keys, from `table` as r
    QStringList searchColumns;
    std::vector<RecordField> fields;
    QStringList alsoListedUnder;          // further list keys of the reply
    std::function<Json(Json row)> present; // reshapes a selected row, when set

    static const std::vector<RecordKind> &all();
};
