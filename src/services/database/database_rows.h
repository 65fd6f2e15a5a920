// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/database_error.h"
#include "services/database/rows.h"
#include "services/database/table_def.h"

#include <QVariant>
#include <QVariantList>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

// Statements on a connection and the conversion of their rows to and from JSON. Every value is
// bound; a failure is thrown as DatabaseError.
namespace DatabaseRows {

[[noreturn]] void fail(const QSqlError &error);
void exec(const QSqlDatabase &db, const QString &sql);
QVariant scalar(const QSqlDatabase &db, const QString &sql);
Rows select(const QSqlDatabase &db, const QString &sql, const QVariantList &arguments = {});
void update(const QSqlDatabase &db, const QString &sql, const QVariantList &arguments);

// The value to bind for one JSON value. A string for a TEXT column is passed as raw UTF-8 bytes
// without a copy (the statement casts it to TEXT), so it must outlive the statement's exec.
QVariant toVariant(const Json &value, const TableDef &table, std::string_view column, bool textColumn);
Json toJson(const QSqlQuery &query, int index);

} // namespace DatabaseRows
