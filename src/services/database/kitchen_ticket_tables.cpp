// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/kitchen_ticket_tables.h"

#include "core/iso_time.h"
#include "core/json_text.h"
#include "services/database/database_rows.h"
#include "services/database/database_schema.h"
#include "services/database/database_worker.h"
#include "services/database/replace_jobs.h"

KitchenTicketTables::KitchenTicketTables(DatabaseWorker &worker)
    : m_worker(worker)
{
}

QCoro::Task<> KitchenTicketTables::keepKitchenTickets(qint64 tableId, Json payloads)
{
    Json row = Json::object();
    row["table_id"] = tableId;
    row["payloads_json"] = JsonText::dump(payloads).toStdString();
    row["sent_at"] = isoNow().toStdString();
    return m_worker.run<void>(ReplaceJobs::oneRow(DatabaseTables::KitchenTickets, std::move(row)));
}

QCoro::Task<Json> KitchenTicketTables::getKitchenTickets(qint64 tableId)
{
    return m_worker.run<Json>([tableId](QSqlDatabase &db) {
        const Rows rows = DatabaseRows::select(
            db, QStringLiteral("SELECT payloads_json FROM kitchen_tickets WHERE table_id = ?"), {tableId});
        if (rows.empty()) {
            return Json::array();
        }
        const Json payloads = Json::parse(rows.front().at("payloads_json").get_ref<const std::string &>(), nullptr, false);
        return payloads.is_array() ? payloads : Json::array();
    });
}

QCoro::Task<> KitchenTicketTables::forgetKitchenTickets(qint64 tableId)
{
    return m_worker.run<void>([tableId](QSqlDatabase &db) {
        DatabaseRows::update(db, QStringLiteral("DELETE FROM kitchen_tickets WHERE table_id = ?"), {tableId});
    });
}
