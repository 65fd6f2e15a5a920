// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/database_schema.h"

#include "services/database/database_rows.h"
#include "services/database/sql_transaction.h"

#include <QSqlDatabase>

#include <array>

namespace DatabaseTables {

// Describes the tables of the local database and brings a file up to that description when it is
// opened. Each definition holds the table name, its columns, those of them declared TEXT, and the
// CREATE TABLE statement, and these four must agree. prepare() reads user_version: 0 leads to
// create(), which runs the statements, and another value leads to addMissing(), which compares the
// file with the lists of later tables and columns. Both paths work in one transaction. A new
// column therefore belongs in the definition for new files and in kAddedColumns for existing ones.
const TableDef Products{
    "products",
    {"id", "name", "sku", "price", "image", "category_id", "stock_level", "updated_at"},
    {"name", "sku", "image", "updated_at"},
    "CREATE TABLE products("
    "id INTEGER PRIMARY KEY, name TEXT, sku TEXT, price REAL, image TEXT, "
    "category_id INTEGER, stock_level INTEGER, updated_at TEXT)"};

// AUTOINCREMENT keeps SQLite from giving a deleted order's local_id to a later one. An insert that
// leaves out send_receipt or sync_status gets 0 for it; the other omitted columns become null.
const TableDef Orders{
    "orders",
    {"local_id", "total", "payment_method", "tender_amount", "customer_phone", "email",
     "send_receipt", "discount_type", "discount_value", "created_at", "sync_status", "synced_at",
     "idempotency_key", "refusal"},
    {"payment_method", "customer_phone", "email", "discount_type", "created_at", "synced_at", "idempotency_key",
     "refusal"},
    "CREATE TABLE orders("
    "local_id INTEGER PRIMARY KEY AUTOINCREMENT, total REAL, payment_method TEXT, "
    "tender_amount REAL, customer_phone TEXT, email TEXT, send_receipt INTEGER DEFAULT 0, "
    "discount_type TEXT, discount_value REAL, created_at TEXT, sync_status INTEGER DEFAULT 0, "
    "synced_at TEXT, idempotency_key TEXT, refusal TEXT)"};

// Each item points at its order through order_local_id. Deleting the order removes its items only
// on a connection where SQLite's foreign_keys setting is on. The empty list says that no column
// here is TEXT.
const TableDef OrderItems{
    "order_items",
    {"id", "order_local_id", "product_id", "quantity", "price"},
    {},
    "CREATE TABLE order_items("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, order_local_id INTEGER, product_id INTEGER, "
    "quantity INTEGER, price REAL, "
    "FOREIGN KEY (order_local_id) REFERENCES orders (local_id) ON DELETE CASCADE)"};

// Columns without a default are null when an insert leaves them out, so a row can be written
// before closing_cash and closed_at are known.
const TableDef Shifts{
    "shifts",
    {"local_id", "opening_cash", "closing_cash", "status", "opened_at", "closed_at", "note",
     "sync_status"},
    {"status", "opened_at", "closed_at", "note"},
    "CREATE TABLE shifts("
    "local_id INTEGER PRIMARY KEY AUTOINCREMENT, opening_cash REAL, closing_cash REAL, "
    "status TEXT, opened_at TEXT, closed_at TEXT, note TEXT, sync_status INTEGER DEFAULT 0)"};

const TableDef Categories{
    "categories",
    {"id", "name"},
    {"name"},
    "CREATE TABLE categories(id INTEGER PRIMARY KEY, name TEXT)"};

// floor_id is a plain integer without a foreign key, so SQLite accepts a table whose floor has no
// row in floors, and either table can be emptied first.
const TableDef RestaurantTables{
    "restaurant_tables",
    {"id", "name", "capacity", "status", "floor_id", "card_number", "card_uid", "grand_total"},
    {"name", "status", "card_number", "card_uid"},
    "CREATE TABLE restaurant_tables("
    "id INTEGER PRIMARY KEY, name TEXT, capacity INTEGER, status TEXT, floor_id INTEGER, "
    "card_number TEXT, card_uid TEXT, grand_total REAL)"};

const TableDef Floors{
    "floors",
    {"id", "name"},
    {"name"},
    "CREATE TABLE floors(id INTEGER PRIMARY KEY, name TEXT)"};

// The growing id doubles as the queue order, since QueuedRows::pending sorts by the id column it
// is given. The seven columns from idempotency_key to bill_changed are also listed in
// kAddedColumns, and their types and defaults must stay the same in both places.
const TableDef PendingRestaurantOrders{
    "pending_restaurant_orders",
    {"id", "table_id", "items_json", "card_number", "action", "created_at", "sync_status", "idempotency_key",
     "refusal", "table_version", "merge_json", "keyed", "invoice_id", "bill_changed"},
    {"items_json", "card_number", "action", "created_at", "idempotency_key", "refusal", "table_version", "merge_json"},
    "CREATE TABLE pending_restaurant_orders("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, table_id INTEGER, items_json TEXT, "
    "card_number TEXT, action TEXT, created_at TEXT, sync_status INTEGER DEFAULT 0, "
    "idempotency_key TEXT, refusal TEXT, table_version TEXT, merge_json TEXT, "
    "keyed INTEGER DEFAULT 0, invoice_id INTEGER, bill_changed INTEGER DEFAULT 0)"};

// The last kitchen tickets of each table, for a reprint, with the server's bill they were
// printed for (null in rows kept before bills were).
const TableDef KitchenTickets{
    "kitchen_tickets",
    {"table_id", "payloads_json", "sent_at", "invoice_id"},
    {"payloads_json", "sent_at"},
    "CREATE TABLE kitchen_tickets(table_id INTEGER PRIMARY KEY, payloads_json TEXT, sent_at TEXT, invoice_id INTEGER)"};

} // namespace DatabaseTables

namespace {

using namespace DatabaseTables;

// Creation order of the schema.
const std::array<const TableDef *, 8> kSchema{&Products, &Orders, &OrderItems, &Shifts,
                                              &Categories, &RestaurantTables, &Floors, &PendingRestaurantOrders};

// Tables that came after the first files were written; a file without one gains it on open.
const std::array<const TableDef *, 1> kAddedTables{&KitchenTickets};

// Columns that came after the first files were written; a file without one gains it on open.
struct AddedColumn
{
    // A reference to one of the definitions above, which live as long as the program, so nothing
    // is copied.
    const TableDef &table;
    const char *name;
    // Pasted after the column name in ALTER TABLE, so it can carry a default. With "INTEGER
    // DEFAULT 0" the rows already in the file read 0; with a bare type they read null.
    const char *type;
};
const std::array<AddedColumn, 10> kAddedColumns{{{Orders, "idempotency_key", "TEXT"},
                                                 {Orders, "refusal", "TEXT"},
                                                {PendingRestaurantOrders, "idempotency_key", "TEXT"},
                                                {PendingRestaurantOrders, "refusal", "TEXT"},
                                                {PendingRestaurantOrders, "table_version", "TEXT"},
                                                {PendingRestaurantOrders, "merge_json", "TEXT"},
                                                {PendingRestaurantOrders, "keyed", "INTEGER DEFAULT 0"},
                                                {PendingRestaurantOrders, "invoice_id", "INTEGER"},
                                                {PendingRestaurantOrders, "bill_changed", "INTEGER DEFAULT 0"},
                                                {KitchenTickets, "invoice_id", "INTEGER"}}};

bool hasTable(const QSqlDatabase &db, const TableDef &table)
{
    return !DatabaseRows::select(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                 {table.qname()})
                .empty();
}

bool hasColumn(const QSqlDatabase &db, const TableDef &table, std::string_view column)
{
    const Rows columns = DatabaseRows::select(db, QStringLiteral("PRAGMA table_info(%1)").arg(table.qname()));
    return std::any_of(columns.begin(), columns.end(),
                       [column](const Json &row) { return row.at("name").get_ref<const std::string &>() == column; });
}

} // namespace

void DatabaseSchema::prepare(QSqlDatabase &db)
{
    // SQLite reports 0 for a file whose version was never set. A version above the current one
    // also goes to addMissing, so such a file is never created anew.
    const int version = DatabaseRows::scalar(db, QStringLiteral("PRAGMA user_version")).toInt();
    if (version == 0) {
        create(db);
    } else {
        addMissing(db);
    }
}

// Creation of a new file: the eight tables in their fixed order, then the version.
void DatabaseSchema::create(QSqlDatabase &db)
{
    SqlTransaction transaction(db);
    for (const TableDef *table : kSchema) {
        DatabaseRows::exec(db, QString::fromLatin1(table->ddl));
    }
    // New files get the later tables here as well, from definitions that already include the added
    // columns, so they have nothing to catch up on at the next open.
    for (const TableDef *table : kAddedTables) {
        DatabaseRows::exec(db, QString::fromLatin1(table->ddl));
    }
    // The version is written inside the same transaction as the tables. If creation breaks off,
    // the file still says 0 and the next open starts creation again instead of taking a partial
    // schema for a finished one.
    DatabaseRows::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(Version));
    transaction.commit();
}

// A file written before a table or column was added gains it (null in the rows it holds);
// no table or column is renamed, so the file keeps its meaning for older builds too.
void DatabaseSchema::addMissing(QSqlDatabase &db)
{
    SqlTransaction transaction(db);
    // Tables come before columns because kAddedColumns also names kitchen_tickets: altering it
    // would fail in a file that does not have it yet. A table created here already has invoice_id,
    // so the second loop skips that entry.
    for (const TableDef *table : kAddedTables) {
        if (!hasTable(db, *table)) {
            DatabaseRows::exec(db, QString::fromLatin1(table->ddl));
        }
    }
    for (const AddedColumn &added : kAddedColumns) {
        // SQLite refuses to add a column that exists, so the check is what lets this run at every
        // open. On a complete file both loops change nothing.
        if (!hasColumn(db, added.table, added.name)) {
            // For the keyed entry this gives "ALTER TABLE pending_restaurant_orders ADD COLUMN
            // keyed INTEGER DEFAULT 0".
            DatabaseRows::exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                       .arg(added.table.qname(), QLatin1String(added.name), QLatin1String(added.type)));
        }
    }
    transaction.commit();
}
