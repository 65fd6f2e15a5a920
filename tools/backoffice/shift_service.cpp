// SPDX-License-Identifier: GPL-3.0-or-later
#include "shift_service.h"

#include "amounts.h"
#include "backoffice_database.h"
#include "request_fields.h"

#include <QDateTime>

// Opens, reports and closes the till's shift, kept as rows of shift_sessions. A row whose
// closed_at is NULL is the open shift; opening is refused while there is one, and closing fills in
// the row's remaining columns. The methods read rows through one shared query and shape them alike
// for the reply, while the report object works out the figures.
ShiftService::ShiftService(BackofficeDatabase &database)
    : m_database(database)
    , m_report(database)
{
}

// With an id it finds that session, open or closed; without one, the newest open session, or
// nothing when no shift is open.
std::optional<Json> ShiftService::session(std::optional<qint64> id) const
{
    const QString select = QStringLiteral(
        "SELECT s.id, s.opened_by, u.name AS opened_by_name, s.opened_at, s.opening_cash, s.closed_at, "
        "s.closing_cash, s.note FROM shift_sessions s JOIN users u ON u.id = s.opened_by ");
    if (id) {
        return m_database.selectOne(select + QStringLiteral("WHERE s.id = ?"), {*id});
    }
    return m_database.selectOne(select + QStringLiteral("WHERE s.closed_at IS NULL ORDER BY s.id DESC LIMIT 1"));
}

std::optional<qint64> ShiftService::openSessionId() const
{
    const auto open = session(std::nullopt);
    return open ? std::optional<qint64>(open->at("id").get<qint64>()) : std::nullopt;
}

// The row's opened_by is a user id, but in the reply opened_by is the name and the id moves to
// opened_by_id. The row must come from session(), which joins the name in.
Json ShiftService::sessionJson(const Json &row)
{
    return {{"id", row.at("id")},
            {"opened_by", row.at("opened_by_name")},
            {"opened_by_id", row.at("opened_by")},
            {"opened_at", row.at("opened_at")},
            {"opening_cash", row.at("opening_cash")},
            {"closed_at", row.at("closed_at")},
            {"closing_cash", row.at("closing_cash")},
            {"note", row.at("note")}};
}

bool ShiftService::seesFigures(const StaffUser &user)
{
    return user.holds(QStringLiteral("view_daily_sales_reports"));
}

ApiReply ShiftService::status(const StaffUser &user) const
{
    const auto open = session(std::nullopt);
    Json body = {{"success", true}, {"is_open", open.has_value()}};
    // Without an open shift both flags are false even for a supervisor, and the reply has no
    // session or summary.
    if (!open) {
        body["is_owner"] = false;
        body["can_manage_session"] = false;
    } else {
        const bool owner = open->at("opened_by").get<qint64>() == user.id;
        body["is_owner"] = owner;
        body["can_manage_session"] = owner || user.may("is_admin");
        body["session"] = sessionJson(*open);
        // The summary is left out, not sent empty, for a user who may not see the figures.
        if (seesFigures(user)) {
            body["summary"] = m_report.summary(*open);
        }
    }
    body["permissions"] = user.shiftPermissions;
    return {HttpStatus::Ok, std::move(body)};
}

ApiReply ShiftService::open(const StaffUser &user, const Json &body)
{
    const double openingCash = RequestFields(body).number("opening_cash", 0.0);
    if (!user.may("settle_restaurant_pos") && !user.may("is_admin")) {
        throw ApiError(HttpStatus::Forbidden, QStringLiteral("Only a cashier or a supervisor can open the shift."));
    }
    // This check keeps a single shift open at a time, which the lookup without an id relies on.
    if (openSessionId()) {
        throw ApiError(HttpStatus::Conflict, QStringLiteral("A shift is already open."));
    }
    const qint64 id = m_database.insert(
        QStringLiteral("INSERT INTO shift_sessions(opened_by, opened_at, opening_cash) VALUES(?, ?, ?)"),
        {user.id, QDateTime::currentDateTime().toString(Qt::ISODate), roundMoney(openingCash)});
    // Read back by id because the reply needs the opener's name, which comes from the join with
    // users.
    const Json opened = session(id).value();
    Json reply = {{"session", sessionJson(opened)}};
    if (seesFigures(user)) {
        reply["summary"] = m_report.summary(opened);
    }
    reply["permissions"] = user.shiftPermissions;
    return successReply(QStringLiteral("Shift opened."), reply);
}

ApiReply ShiftService::close(const StaffUser &user, const Json &body)
{
    const RequestFields fields(body);
    const double closingCash = roundMoney(fields.number("closing_cash", 0.0));
    const QString note = fields.optionalText("note").value_or(QString());
    const auto open = session(std::nullopt);
    if (!open) {
        throw ApiError(HttpStatus::Conflict, QStringLiteral("No shift is open."));
    }
    if (open->at("opened_by").get<qint64>() != user.id && !user.may("is_admin")) {
        throw ApiError(HttpStatus::Forbidden,
                       QStringLiteral("Only the owner or a supervisor can close this shift."));
    }
    // Taken from the row as it was before closing, then stored with the session and returned, so
    // the reply and the saved record hold the same figures.
    const Json summary = m_report.summary(*open);
    const qint64 id = open->at("id").get<qint64>();
    m_database.execute(QStringLiteral("UPDATE shift_sessions SET closed_by = ?, closed_at = ?, closing_cash = ?, "
                                      "note = ?, summary = ? WHERE id = ?"),
                       {user.id, QDateTime::currentDateTime().toString(Qt::ISODate), closingCash, note,
                        QString::fromStdString(summary.dump()), id});
    // Counted cash minus expected cash: 480.00 counted against 500.00 expected gives -20.00, so a
    // negative variance means cash is short.
    const double variance = roundMoney(closingCash - summary.at("expected_cash").get<double>());
    // The session is read again here because the row fetched earlier still lacks the closing time,
    // cash and note.
    return successReply(QStringLiteral("Shift closed."), {{"session", sessionJson(session(id).value())},
                                                          {"summary", summary},
                                                          {"variance", variance}});
}
