// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/kitchen_ticket_tables.h"

#include "core/iso_time.h"
#include "core/json_text.h"
#include "services/database/database_rows.h"
#include "services/database/database_schema.h"
#include "services/database/database_worker.h"
#include "services/database/replace_jobs.h"

// Keeps one row of kitchen tickets per restaurant table, written, read and deleted by jobs on the
// DatabaseWorker. Because table_id is the primary key and rows are written by replacement, keeping
// new tickets overwrites the earlier ones. The payloads travel as one JSON text and are parsed
// again on the worker when read.
KitchenTicketTables::KitchenTicketTables(DatabaseWorker &worker)
    : m_worker(worker)
{
}

QCoro::Task<> KitchenTicketTables::keepKitchenTickets(qint64 tableId, Json payloads, std::optional<qint64> invoiceId)
{
    Json row = Json::object();
    row["table_id"] = tableId;
    row["payloads_json"] = JsonText::dump(payloads).toStdString();
    row["sent_at"] = isoNow().toStdString();
    // A missing bill is stored as null, which getKitchenTickets reads back as no invoiceId.
    row["invoice_id"] = invoiceId ? Json(*invoiceId) : Json(nullptr);
    return m_worker.run<void>(ReplaceJobs::oneRow(DatabaseTables::KitchenTickets, std::move(row)));
}

QCoro::Task<KitchenTicketTables::Kept> KitchenTicketTables::getKitchenTickets(qint64 tableId)
{
    return m_worker.run<Kept>([tableId](QSqlDatabase &db) {
        const Rows rows = DatabaseRows::select(
            db, QStringLiteral("SELECT payloads_json, invoice_id FROM kitchen_tickets WHERE table_id = ?"), {tableId});
        Kept kept;
        if (rows.empty()) {
            return kept;
        }
        // Parsing without exceptions yields a discarded value for broken text. That is not an
        // array, so the caller gets the empty list, just as for a table without tickets.
        const Json payloads = Json::parse(rows.front().at("payloads_json").get_ref<const std::string &>(), nullptr, false);
        if (payloads.is_array()) {
            kept.payloads = payloads;
        }
        if (const Json &invoice = rows.front().at("invoice_id"); invoice.is_number_integer()) {
            kept.invoiceId = invoice.get<qint64>();
        }
        return kept;
    });
}

QCoro::Task<> KitchenTicketTables::forgetKitchenTickets(qint64 tableId)
{
    return m_worker.run<void>([tableId](QSqlDatabase &db) {
        DatabaseRows::update(db, QStringLiteral("DELETE FROM kitchen_tickets WHERE table_id = ?"), {tableId});
    });
}
