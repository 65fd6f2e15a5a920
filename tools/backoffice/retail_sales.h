// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_reply.h"
#include "staff_user.h"

class Catalogue;
class InvoiceLedger;

// A till's retail sale: the lines carry only product and quantity, so the catalogue prices
// them; the sale becomes a paid invoice.
class RetailSales
{
public:
    RetailSales(const Catalogue &catalogue, InvoiceLedger &ledger);

    ApiReply checkout(const StaffUser &user, const Json &body);

private:
    const Catalogue &m_catalogue;
    InvoiceLedger &m_ledger;
};
