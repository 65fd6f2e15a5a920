// SPDX-License-Identifier: GPL-3.0-or-later
#include "record_service.h"

#include "backoffice_database.h"
#include "request_fields.h"

namespace {

// Lists, creates, updates and deletes rows for whichever record kind the caller passes, with SQL
// assembled from that kind's table, select and columns. Names from the kind are spliced into the
// SQL text, while request values, ids and search patterns are bound to ? marks. The public
// operations check the user's permission before they touch the database. Create and update turn
// the body into column and value pairs through the same helper, and both answer with the row read
// back by record(), so the reply shows what was stored.
Json presented(const RecordKind &kind, Json row)
{
    return kind.present ? kind.present(std::move(row)) : row;
}

// The search text as a LIKE pattern that matches it anywhere, with % and _ taken literally.
QString containing(QString text)
{
    // The backslash goes first; done later, it would double the backslashes just put before % and
    // _. A search for 50% comes out as %50\%%, where the first and last signs are wildcards.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}

// A required text is refused when blank and stored trimmed, while an optional one may be empty and
// is stored as given. Both number kinds start at zero, so a negative value is refused.
QVariant fieldValue(const RecordField &field, const RequestFields &fields)
{
    switch (field.kind) {
    case RecordField::Kind::Text:
        return field.required ? fields.text(field.key) : fields.optionalText(field.key).value_or(QString());
    case RecordField::Kind::Number:
        return fields.number(field.key, 0.0);
    case RecordField::Kind::WholeNumber:
        return fields.integer(field.key, 0);
    }
    return {};
}

// The fields the body carries, as (column, value); a create must carry every required one.
std::vector<std::pair<QString, QVariant>> writtenFields(const RecordKind &kind, const Json &body, bool creating)
{
    const RequestFields fields(body);
    std::vector<std::pair<QString, QVariant>> written;
    for (const RecordField &field : kind.fields) {
        // An update skips a missing or null field, so its column keeps its value. A create still
        // passes a missing required field on, because reading it is what raises the refusal; a
        // missing optional one is left out of the INSERT.
        if (fields.has(field.key) || (creating && field.required)) {
            written.emplace_back(QString::fromLatin1(field.column), fieldValue(field, fields));
        }
    }
    return written;
}

} // namespace

RecordService::RecordService(BackofficeDatabase &database)
    : m_database(database)
{
}

Json RecordService::record(const RecordKind &kind, qint64 id) const
{
    // The kind's select must give its table the alias r, and must not end in a WHERE of its own.
    auto row = m_database.selectOne(kind.select + QStringLiteral(" WHERE r.id = ?"), {id});
    if (!row) {
        throw ApiError(HttpStatus::NotFound, QStringLiteral("%1 %2 not found.").arg(kind.singular).arg(id));
    }
    return presented(kind, std::move(*row));
}

ApiReply RecordService::list(const RecordKind &kind, const StaffUser &user, const QString &search) const
{
    user.requirePermission(QStringLiteral("view_") + kind.name);
    QString sql = kind.select;
    QVariantList binds;
    // A blank search adds no condition and lists the whole table.
    if (!search.trimmed().isEmpty()) {
        QStringList matches;
        for (const QString &column : kind.searchColumns) {
            // Names the backslash as the escape sign that containing() writes. Each column adds
            // one ? and one bind in the same pass, so the two counts stay equal.
            matches << column + QStringLiteral(" LIKE ? ESCAPE '\\'");
            binds << containing(search.trimmed());
        }
        sql += QStringLiteral(" WHERE ") + matches.join(QStringLiteral(" OR "));
    }
    Json records = Json::array();
    for (Json &row : m_database.select(sql + QStringLiteral(" ORDER BY r.id"), binds)) {
        records.push_back(presented(kind, std::move(row)));
    }
    Json body = {{"success", true}, {kind.name.toStdString(), records}};
    for (const QString &key : kind.alsoListedUnder) {
        body[key.toStdString()] = records;
    }
    return {HttpStatus::Ok, std::move(body)};
}

ApiReply RecordService::create(const RecordKind &kind, const StaffUser &user, const Json &body)
{
    user.requirePermission(QStringLiteral("create_") + kind.name);
    QStringList columns;
    QVariantList values;
    for (auto &[column, value] : writtenFields(kind, body, true)) {
        columns << column;
        values << value;
    }
    // One ? per column: three columns give "?, ?, ?". Columns and values were filled in step, so
    // position decides which value goes where.
    const QString placeholders = QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    const qint64 id = m_database.insert(
        QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(kind.table, columns.join(QStringLiteral(", ")), placeholders),
        values);
    return successReply(QStringLiteral("%1 created.").arg(kind.singular), {{"data", record(kind, id)}},
                        HttpStatus::Created);
}

ApiReply RecordService::update(const RecordKind &kind, const StaffUser &user, qint64 id, const Json &body)
{
    user.requirePermission(QStringLiteral("edit_") + kind.name);
    // Called for its 404 alone: an UPDATE of an unknown id would match no row and pass unnoticed.
    record(kind, id);
    const auto written = writtenFields(kind, body, false);
    // With no fields the SET list would be empty, which is not valid SQL. The request still
    // succeeds and returns the unchanged record.
    if (!written.empty()) {
        QStringList assignments;
        QVariantList values;
        for (const auto &[column, value] : written) {
            assignments << column + QStringLiteral(" = ?");
            values << value;
        }
        // The id is bound last because its ? stands in the WHERE, after those of the assignments.
        values << id;
        m_database.execute(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                               .arg(kind.table, assignments.join(QStringLiteral(", "))),
                           values);
    }
    return successReply(QStringLiteral("%1 updated.").arg(kind.singular), {{"data", record(kind, id)}});
}

ApiReply RecordService::remove(const RecordKind &kind, const StaffUser &user, qint64 id)
{
    user.requirePermission(QStringLiteral("delete_") + kind.name);
    // Turns an unknown id into a 404 before the DELETE, which would otherwise report success for a
    // row that was not there.
    record(kind, id);
    m_database.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(kind.table), {id});
    return successReply(QStringLiteral("%1 deleted.").arg(kind.singular));
}
