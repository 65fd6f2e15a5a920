// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/database_rows.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdint>
#include <limits>

namespace {

// Prepares the statement, binds the arguments in order and executes it.
void run(QSqlQuery &query, const QString &sql, const QVariantList &arguments)
{
    // Preparing compiles the statement, so bad SQL or an unknown table is reported here, before a
    // value is bound.
    if (!query.prepare(sql)) {
        DatabaseRows::fail(query.lastError());
    }
    // Binding is by position: argument 0 fills the first question mark, argument 1 the second, so
    // the list must follow the order of the placeholders in the text.
    for (int i = 0; i < arguments.size(); ++i) {
        query.bindValue(i, arguments.at(i));
    }
    if (!query.exec()) {
        DatabaseRows::fail(query.lastError());
    }
}

} // namespace

namespace DatabaseRows {

// The native code arrives as text and picks the fault only if it parses as a number. With an empty
// or non-numeric code the fault stays Other, while the message is kept either way.
void fail(const QSqlError &error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    throw DatabaseError(error.text(), numeric ? DatabaseError::faultOfSqliteCode(code) : DatabaseError::Fault::Other);
}

void exec(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        fail(query.lastError());
    }
}

QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        fail(query.lastError());
    }
    // Without a row the result is an invalid QVariant, which toInt() turns into 0, so a caller
    // cannot tell the two apart after converting.
    return query.next() ? query.value(0) : QVariant();
}

QVariant toVariant(const Json &value, const TableDef &table, std::string_view column, bool textColumn)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QVariant();
    case Json::value_t::boolean:
        // SQLite has no boolean type, so true is stored as 1 and comes back from toJson as the
        // integer 1.
        return QVariant(qlonglong(value.get<bool>() ? 1 : 0));
    case Json::value_t::number_integer:
        return QVariant(qlonglong(value.get<std::int64_t>()));
    case Json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        // SQLite integers are signed 64-bit: 9223372036854775807 still fits, while
        // 9223372036854775808 leaves the switch and is refused rather than wrapped to a negative
        // number.
        if (number <= std::uint64_t(std::numeric_limits<qint64>::max())) {
            return QVariant(qlonglong(number));
        }
        break;
    }
    case Json::value_t::number_float:
        return QVariant(value.get<double>());
    case Json::value_t::string: {
        const std::string &text = value.get_ref<const std::string &>();
        if (textColumn) {
            return QVariant(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
        }
        return QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    // Arrays and objects have no column form here; they end in the same error as an oversized
    // integer.
    default:
        break;
    }
    throw DatabaseError(QStringLiteral("datatype mismatch: %1.%2 cannot hold the value %3")
                            .arg(table.qname(),
                                 QString::fromUtf8(column.data(), qsizetype(column.size())),
                                 QString::fromStdString(value.dump())));
}

Json toJson(const QSqlQuery &query, int index)
{
    // NULL is tested first because the conversions below would turn it into 0 or an empty string.
    if (query.isNull(index)) {
        return nullptr;
    }
    const QVariant value = query.value(index);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Bool:
        return std::int64_t(value.toLongLong());
    case QMetaType::ULongLong:
        return std::uint64_t(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QByteArray:
        return value.toByteArray().toStdString();
    default:
        return value.toString().toStdString();
    }
}

Rows select(const QSqlDatabase &db, const QString &sql, const QVariantList &arguments)
{
    QSqlQuery query(db);
    // Must be set before the statement runs. The rows are read once from first to last, so Qt need
    // not cache them.
    query.setForwardOnly(true);
    run(query, sql, arguments);
    const QSqlRecord record = query.record();
    std::vector<std::string> names;
    names.reserve(std::size_t(record.count()));
    for (int i = 0; i < record.count(); ++i) {
        names.push_back(record.fieldName(i).toStdString());
    }
    Rows rows;
    while (query.next()) {
        Json row = Json::object();
        // The row is keyed by column name, so if a query yields two columns of the same name, the
        // later one overwrites the earlier.
        for (int i = 0; i < int(names.size()); ++i) {
            row[names[std::size_t(i)]] = toJson(query, i);
        }
        rows.push_back(std::move(row));
    }
    // next() returns false both at the end of the rows and on a read error; without this check a
    // broken read would pass for a shorter result.
    if (query.lastError().isValid()) {
        fail(query.lastError());
    }
    return rows;
}

// Succeeds even when no row matches, and does not report how many rows were changed.
void update(const QSqlDatabase &db, const QString &sql, const QVariantList &arguments)
{
    QSqlQuery query(db);
    run(query, sql, arguments);
}

} // namespace DatabaseRows
