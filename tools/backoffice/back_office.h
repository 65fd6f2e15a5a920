// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_server.h"
#include "auth_service.h"
#include "backoffice_database.h"
#include "business_profile.h"
#include "card_directory.h"
#include "catalogue.h"
#include "idempotency_store.h"
#include "invoice_ledger.h"
#include "password_hasher.h"
#include "record_service.h"
#include "restaurant_service.h"
#include "retail_sales.h"
#include "shift_service.h"
#include "table_orders.h"
#include "ticket_composer.h"
#include "virtual_printers.h"

#include <QString>

// The whole stand-in back office over one data folder: the database "backoffice.db" (made
// from the seed file on first start), the virtual printers writing to "printed/", and the
// HTTP server. Throws std::runtime_error when the folder, database or seed cannot be used.
class BackOffice
{
public:
    BackOffice(const QString &dataDirectory, const QString &seedFile, ApiServer::Routes routes,
               std::chrono::seconds kitchenClaim = RestaurantService::DefaultKitchenClaim,
               ServedHosts hosts = ServedHosts::ofThisMachine());

    // Opens the printers (with the faults set on them so far), then starts the server on
    // 127.0.0.1 (port 0: a free one). False when a port cannot be had.
    bool start(quint16 port, ConnectionLimits::Settings limits = {});
    QString apiUrl() const { return m_server.apiUrl(); }
    VirtualPrinters &printers() { return m_printers; }

private:
    static BackofficeDatabase &prepared(BackofficeDatabase &database, const QString &seedFile,
                                        const PasswordHasher &hasher);

    PasswordHasher m_hasher;
    BackofficeDatabase m_database;
    BusinessProfile m_business;
    Catalogue m_catalogue;
    VirtualPrinters m_printers;
    AuthService m_auth;
    IdempotencyStore m_idempotency;
    RecordService m_records;
    ShiftService m_shifts;
    InvoiceLedger m_invoices;
    RetailSales m_sales;
    TableOrders m_tableOrders;
    TicketComposer m_tickets;
    RestaurantService m_restaurant;
    CardDirectory m_cards;
    ApiServer m_server;
};
