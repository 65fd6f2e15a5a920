// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo_records.h"

namespace {

// Holds the sample records behind the back-office lists as JSON text and parses the requested list
// on each call. demoRecords() picks the list by its kind; clients and suppliers go through
// contacts(), invoices have a function of their own, and the rest is parsed in place. Nothing is
// cached or shared, so a caller may change what it gets without affecting the next call. The
// records deliberately differ in which fields are null, empty or absent, so the lists are shown
// with gaps as well as with full rows.
Json contacts(const char *text)
{
    return Json::parse(text);
}

// Invoices run from the newest to the oldest, each with a different status, and "overdue" is in
// lower case unlike the others. Some have a null client, 1040 and 1038 have no payment_method, and
// 1039 has no items. The grand total is the total less the discount: 186.4 - 18.64 = 167.76 for
// 1041, whose four items also add up to 186.4. Keep that relation when changing an amount.
Json invoices()
{
    return Json::parse(R"json([
      {"id": 1041, "invoice_number": "INV-01041", "invoice_date": "2026-12-15 13:42", "status": "Paid",
       "client": {"name": "Syarikat Maju Jaya"}, "total_amount": 186.4, "discount_value": 18.64,
       "grand_total": 167.76, "payment_method": "card",
       "items": [{"id": 9001, "product_name": "Nasi Lemak Rendang", "quantity": 4, "total": 71.6},
                 {"id": 9002, "product_name": "Teh Tarik", "quantity": 6, "total": 27.0},
                 {"id": 9003, "product_name": "Ayam Goreng Berempah", "quantity": 3, "total": 56.7},
                 {"id": 9004, "description": "Service charge", "quantity": 1, "total": 31.1}]},
      {"id": 1040, "invoice_number": "INV-01040", "invoice_date": "2026-12-15 12:18", "status": "Pending",
       "client": null, "total_amount": 42.5, "discount_value": 0, "grand_total": 42.5,
       "items": [{"id": 8991, "product_name": "Mee Goreng Mamak", "quantity": 2, "total": 25.0},
                 {"id": 8992, "product_name": "Sirap Bandung", "quantity": 2, "total": 17.5}]},
      {"id": 1039, "invoice_number": "INV-01039", "invoice_date": "2026-12-14 20:55", "status": "overdue",
       "client": {"name": "Bayu Events Sdn Bhd"}, "total_amount": 1250.0, "discount_value": 50.0,
       "grand_total": 1200.0, "payment_method": "duitnow", "items": []},
      {"id": 1038, "invoice_number": "INV-01038", "invoice_date": "2026-12-14 19:03", "status": "Cancelled",
       "client": {"name": "Lim Wei Ming"}, "total_amount": 64.3, "discount_value": 0, "grand_total": 64.3,
       "items": [{"id": 8970, "product_name": "Char Kuey Teow", "quantity": 2, "total": 30.0}]},
      {"id": 1037, "invoice_number": "INV-01037", "invoice_date": "2026-12-14 18:40", "status": "Refunded",
       "client": null, "total_amount": 18.9, "discount_value": 0, "grand_total": 18.9, "payment_method": "cash",
       "items": [{"id": 8960, "product_name": "Roti Canai", "quantity": 3, "total": 7.5}]}
    ])json");
}

} // namespace

// The kind must match exactly, including case: "clients" finds a list, "Clients" does not. The
// back office uses the same words as route names and reply keys, so a new kind needs an entry
// there as well as a branch here.
Json demoRecords(const QString &kind)
{
    if (kind == QLatin1String("clients")) {
        // The entries go from complete to nearly bare: 2 and 5 have an empty address, 3 an empty
        // phone, 5 an empty email, and 6 has no name, phone or address key. In the raw string \n
        // stays as two characters, which the JSON parser turns into a line break within the
        // address.
        return contacts(R"json([
          {"id": 1, "name": "Syarikat Maju Jaya", "email": "accounts@majujaya.test", "phone": "+60 3-2111 0001",
           "address": "8 Jalan Ampang\n50450 Kuala Lumpur"},
          {"id": 2, "name": "Lim Wei Ming", "email": "weiming@example.test", "phone": "+60 12-345 6789", "address": ""},
          {"id": 3, "name": "Siti Nurhaliza", "email": "siti@example.test", "phone": "", "address": "Petaling Jaya"},
          {"id": 4, "name": "Bayu Events Sdn Bhd", "email": "hello@bayuevents.test", "phone": "+60 3-7788 9900",
           "address": "Level 3, Menara Bayu\nBangsar South"},
          {"id": 5, "name": "Tan Mei Ling", "email": "", "phone": "+60 17-555 1212", "address": ""},
          {"id": 6, "email": "walkin@example.test"}
        ])json");
    }
    if (kind == QLatin1String("suppliers")) {
        // Suppliers have the same fields as clients, and the last one has an empty email. Their
        // ids count from 1 again, so an id is unique only within its kind.
        return contacts(R"json([
          {"id": 1, "name": "Pasar Borong Supplies", "email": "orders@pasarborong.test", "phone": "+60 3-9000 1111",
           "address": "Selayang Wholesale Market"},
          {"id": 2, "name": "Kopi Kampung Roasters", "email": "sales@kopikampung.test", "phone": "+60 5-254 3210",
           "address": "Ipoh, Perak"},
          {"id": 3, "name": "Segar Seafood Trading", "email": "segar@seafood.test", "phone": "+60 4-222 7788",
           "address": "Butterworth, Penang"},
          {"id": 4, "name": "Manis Dessert Ingredients", "email": "", "phone": "+60 3-3344 5566", "address": "Klang"}
        ])json");
    }
    if (kind == QLatin1String("products")) {
        // The json delimiter is needed here: the name of product 502 ends in a bracket followed by
        // a quote, which would end a plain raw string too early. Product 504 has a null sku, no
        // cost price and a stock of 0, while the others range from 7 to 48. These ids are separate
        // from those of the restaurant menu, where 501 is another product.
        return Json::parse(R"json([
          {"id": 501, "name": "Mineral Water 1.5L", "sku": "MW-150", "price": 2.2, "stock_quantity": 48, "cost_price": 1.1},
          {"id": 502, "name": "Teh Tarik 3-in-1 (15 sachets)", "sku": "TT-315", "price": 12.9, "stock_quantity": 7,
           "cost_price": 9.4},
          {"id": 503, "name": "Milo Tin 1.5kg", "sku": "ML-1500", "price": 42.5, "stock_quantity": 10, "cost_price": 35.0},
          {"id": 504, "name": "Beras Wangi 5kg", "sku": null, "price": 26.0, "stock_quantity": 0},
          {"id": 505, "name": "Kopi O Kaw Premix", "sku": "KO-20", "price": 9.9, "stock_quantity": 23, "cost_price": 6.2},
          {"id": 506, "name": "Gula Pasir 1kg", "sku": "GP-1", "price": 2.85, "stock_quantity": 9, "cost_price": 2.1}
        ])json");
    }
    if (kind == QLatin1String("quotes")) {
        // Client ids and names repeat those of the clients list, so a change there belongs here
        // too. Quote 4 has a null client.
        return Json::parse(R"json([
          {"id": 5, "quote_number": "QT-00005", "client": {"id": 4, "name": "Bayu Events Sdn Bhd"},
           "total_amount": 4850.0, "status": "Pending"},
          {"id": 4, "quote_number": "QT-00004", "client": null, "total_amount": 320.0, "status": "Accepted"},
          {"id": 3, "quote_number": "QT-00003", "client": {"id": 1, "name": "Syarikat Maju Jaya"},
           "total_amount": 1275.5, "status": "Sent"}
        ])json");
    }
    if (kind == QLatin1String("invoices")) {
        return invoices();
    }
    // Becomes a JSON null and not an empty array, so a caller can tell an unknown kind from a list
    // without entries.
    return nullptr;
}
