// SPDX-License-Identifier: GPL-3.0-or-later
#include "backoffice_database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

// Each member of staff has keys of their own: one user's key never answers for another's request.
constexpr const char *kIdempotencyKeys =
    "CREATE TABLE idempotency_keys(user_id INTEGER NOT NULL, key TEXT NOT NULL, fingerprint TEXT NOT NULL, "
    "status INTEGER NOT NULL, reply TEXT NOT NULL, created_at TEXT NOT NULL, etag TEXT, PRIMARY KEY(user_id, key))";

// A line's key is the terminals' name for it, for the line's whole life; lines stored before
// keys have none.
constexpr const char *kLineKeyIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS invoice_items_line_uuid ON invoice_items(line_uuid) WHERE line_uuid IS NOT NULL";

// What became of each open order dropped without being issued (merged, split, emptied), so that
// a terminal still working on it is told why. Its id is never given to another order.
constexpr const char *kClosedOrders =
    "CREATE TABLE IF NOT EXISTS closed_orders(invoice_id INTEGER PRIMARY KEY, table_id INTEGER, "
    "outcome TEXT NOT NULL, target_table_id INTEGER, closed_at TEXT NOT NULL)";

// Every lookup by invoice, table and shift goes through an index: a month of trading must not
// make the floor, a bill or the Z-report read the whole history.
constexpr std::array kLookupIndexes = {
    "CREATE INDEX IF NOT EXISTS invoice_items_by_invoice ON invoice_items(invoice_id)",
    "CREATE INDEX IF NOT EXISTS invoices_by_table ON invoices(table_id)",
    "CREATE INDEX IF NOT EXISTS invoices_by_session ON invoices(session_id)",
    "CREATE INDEX IF NOT EXISTS payments_by_invoice ON payments(invoice_id)",
    "CREATE INDEX IF NOT EXISTS payments_by_session ON payments(session_id)",
    "CREATE INDEX IF NOT EXISTS invoice_changes_by_invoice ON invoice_changes(invoice_id)",
};

// Invoices hold both issued invoices and the open order of each table (issued = 0, no number
// yet): settling a table issues its open order.
constexpr std::array kSchema = {
    "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE roles(name TEXT PRIMARY KEY, permissions TEXT NOT NULL, shift_permissions TEXT NOT NULL)",
    "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT NOT NULL, email TEXT UNIQUE COLLATE NOCASE, "
    "staff_id TEXT UNIQUE, password_hash TEXT, role TEXT NOT NULL REFERENCES roles(name))",
    "CREATE TABLE tokens(token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id), "
    "created_at TEXT NOT NULL, last_used_at INTEGER)",
    "CREATE TABLE departments(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)",
    "CREATE TABLE floors(id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    // A table's version changes with every write to its order, from one counter for all tables;
    // a line keeps the version that added it, so a kitchen step can take just the lines of the
    // save it follows. While one terminal prints a table's tickets, the table's kitchen is
    // claimed for the version they were made from, by one user on one terminal, until confirmed
    // or released, or for a while at most.
    "CREATE TABLE restaurant_tables(id INTEGER PRIMARY KEY, name TEXT NOT NULL, capacity INTEGER NOT NULL, "
    "floor_id INTEGER NOT NULL REFERENCES floors(id), status TEXT NOT NULL DEFAULT 'available', "
    "version INTEGER NOT NULL DEFAULT 0, kitchen_claim INTEGER, kitchen_claim_until INTEGER, "
    "kitchen_claim_terminal TEXT, kitchen_claim_user INTEGER)",
    // A category without a department is a shop shelf: sold at the counter, never on the menu.
    "CREATE TABLE categories(id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
    "department_id INTEGER REFERENCES departments(id))",
    "CREATE TABLE products(id INTEGER PRIMARY KEY, name TEXT NOT NULL, sku TEXT, price REAL NOT NULL, "
    "cost_price REAL NOT NULL DEFAULT 0, stock_quantity INTEGER NOT NULL DEFAULT 0, image TEXT, "
    "product_category_id INTEGER REFERENCES categories(id) ON DELETE SET NULL)",
    "CREATE TABLE proximity_cards(id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, "
    "custom_number TEXT NOT NULL UNIQUE, holder_name TEXT)",
    "CREATE TABLE clients(id INTEGER PRIMARY KEY, name TEXT NOT NULL, email TEXT NOT NULL DEFAULT '', "
    "phone TEXT NOT NULL DEFAULT '', address TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE suppliers(id INTEGER PRIMARY KEY, name TEXT NOT NULL, email TEXT NOT NULL DEFAULT '', "
    "phone TEXT NOT NULL DEFAULT '', address TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE quotes(id INTEGER PRIMARY KEY, client_id INTEGER REFERENCES clients(id) ON DELETE SET NULL, "
    "status TEXT NOT NULL, total_amount REAL NOT NULL)",
    "CREATE TABLE shift_sessions(id INTEGER PRIMARY KEY, opened_by INTEGER NOT NULL REFERENCES users(id), "
    "opened_at TEXT NOT NULL, opening_cash REAL NOT NULL, closed_by INTEGER REFERENCES users(id), "
    "closed_at TEXT, closing_cash REAL, note TEXT, summary TEXT)",
    "CREATE TABLE invoices(id INTEGER PRIMARY KEY, issued INTEGER NOT NULL DEFAULT 0, number INTEGER UNIQUE, "
    "invoice_date TEXT, status TEXT NOT NULL, source TEXT NOT NULL, "
    "table_id INTEGER REFERENCES restaurant_tables(id), card_number TEXT, "
    "client_id INTEGER REFERENCES clients(id) ON DELETE SET NULL, client_name TEXT, phone TEXT, email TEXT, "
    "send_receipt INTEGER NOT NULL DEFAULT 0, total_amount REAL NOT NULL DEFAULT 0, discount_type TEXT, "
    "discount_input REAL, discount_value REAL NOT NULL DEFAULT 0, grand_total REAL NOT NULL DEFAULT 0, "
    "payment_method TEXT, tender_amount REAL, change_amount REAL, "
    "session_id INTEGER REFERENCES shift_sessions(id), created_by INTEGER REFERENCES users(id), "
    "created_at TEXT NOT NULL, deleted_at TEXT, deleted_by INTEGER REFERENCES users(id), delete_reason TEXT, "
    "settled_by INTEGER REFERENCES users(id))",
    "CREATE UNIQUE INDEX one_open_order_per_table ON invoices(table_id) WHERE issued = 0",
    "CREATE TABLE invoice_items(id INTEGER PRIMARY KEY, "
    "invoice_id INTEGER NOT NULL REFERENCES invoices(id) ON DELETE CASCADE, product_id INTEGER, "
    "product_name TEXT NOT NULL, quantity INTEGER NOT NULL, price REAL NOT NULL, note TEXT, "
    "sent INTEGER NOT NULL DEFAULT 0, added_version INTEGER NOT NULL DEFAULT 0, "
    "possibly_printed INTEGER NOT NULL DEFAULT 0, line_uuid TEXT)",
    kLineKeyIndex,
    kClosedOrders,
    "CREATE TABLE invoice_changes(id INTEGER PRIMARY KEY, invoice_id INTEGER NOT NULL REFERENCES invoices(id), "
    "action TEXT NOT NULL, reason TEXT NOT NULL, changed_by INTEGER REFERENCES users(id), "
    "changed_at TEXT NOT NULL, before TEXT NOT NULL)",
    "CREATE TABLE payments(id INTEGER PRIMARY KEY, invoice_id INTEGER NOT NULL REFERENCES invoices(id), "
    "session_id INTEGER REFERENCES shift_sessions(id), method TEXT NOT NULL, amount REAL NOT NULL, "
    "created_at TEXT NOT NULL, user_id INTEGER REFERENCES users(id), reason TEXT)",
    kIdempotencyKeys,
};

// Columns added since the first databases were made, as (table, column, definition).
constexpr std::array<std::array<const char *, 3>, 13> kAddedColumns = {{
    {"tokens", "last_used_at", "INTEGER"},
    {"invoices", "settled_by", "INTEGER REFERENCES users(id)"},
    {"payments", "user_id", "INTEGER REFERENCES users(id)"},
    {"restaurant_tables", "version", "INTEGER NOT NULL DEFAULT 0"},
    {"invoice_items", "added_version", "INTEGER NOT NULL DEFAULT 0"},
    {"idempotency_keys", "etag", "TEXT"},
    {"restaurant_tables", "kitchen_claim", "INTEGER"},
    {"restaurant_tables", "kitchen_claim_until", "INTEGER"},
    {"restaurant_tables", "kitchen_claim_terminal", "TEXT"},
    {"restaurant_tables", "kitchen_claim_user", "INTEGER"},
    {"invoice_items", "possibly_printed", "INTEGER NOT NULL DEFAULT 0"},
    {"invoice_items", "line_uuid", "TEXT"},
    {"payments", "reason", "TEXT"},
}};

// Tables and indexes added since, each made only where it is missing.
constexpr std::array kAddedObjects = {kLineKeyIndex, kClosedOrders};

[[noreturn]] void fail(const QSqlError &error)
{
    throw std::runtime_error(error.text().toStdString());
}

// The JSON type follows what SQLite stored: 5 in a REAL column comes back as 5.0, a count as the
// integer 5, and a date or stored JSON as plain text.
Json jsonOf(const QVariant &value)
{
    if (value.isNull()) {
        return nullptr;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.toString().toStdString();
    }
}

QSqlQuery run(const QString &connectionName, const QString &sql, const QVariantList &binds)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    if (!query.prepare(sql)) {
        fail(query.lastError());
    }
    for (const QVariant &bind : binds) {
        query.addBindValue(bind);
    }
    if (!query.exec()) {
        fail(query.lastError());
    }
    return query;
}

} // namespace

// Qt keeps connections in one process-wide registry, where adding a name again replaces the
// earlier connection; a random name lets several databases be open at once.
BackofficeDatabase::BackofficeDatabase(const QString &filePath)
    : m_connectionName(QUuid::createUuid().toString())
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    database.setDatabaseName(filePath);
    if (!database.open()) {
        fail(database.lastError());
    }
    // SQLite normally starts each connection with foreign keys off. Without this, ON DELETE
    // CASCADE and SET NULL would do nothing and REFERENCES would not be enforced.
    execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    // Every write request is one transaction; the write-ahead log keeps each commit cheap.
    execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    // In WAL mode this syncs at checkpoints rather than at each commit: a power cut may lose the
    // latest commits but does not corrupt the file.
    execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

BackofficeDatabase::~BackofficeDatabase()
{
    // The temporary handle is gone when this statement ends, as removeDatabase needs no handle to
    // the connection left in use.
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool BackofficeDatabase::hasSchema() const
{
    return QSqlDatabase::database(m_connectionName, false).tables().contains(QStringLiteral("settings"));
}

void BackofficeDatabase::createSchema()
{
    for (const char *statement : kSchema) {
        execute(QString::fromLatin1(statement));
    }
    for (const char *statement : kLookupIndexes) {
        execute(QString::fromLatin1(statement));
    }
}

bool BackofficeDatabase::hasColumn(const QString &table, const QString &column) const
{
    const Rows columns = select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    return std::any_of(columns.begin(), columns.end(),
                       [&](const Json &row) { return row.at("name") == column.toStdString(); });
}

void BackofficeDatabase::upgradeSchema()
{
    Transaction transaction(*this);
    for (const auto &[table, column, definition] : kAddedColumns) {
        if (!hasColumn(QString::fromLatin1(table), QString::fromLatin1(column))) {
            execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(QLatin1String(table), QLatin1String(column),
                                                                         QLatin1String(definition)));
        }
    }
    for (const char *statement : kAddedObjects) {
        execute(QString::fromLatin1(statement));
    }
    for (const char *statement : kLookupIndexes) {
        execute(QString::fromLatin1(statement));
    }
    // Keys kept before they were per user cannot be told apart by user, so they go.
    if (!hasColumn(QStringLiteral("idempotency_keys"), QStringLiteral("user_id"))) {
        execute(QStringLiteral("DROP TABLE idempotency_keys"));
        execute(QString::fromLatin1(kIdempotencyKeys));
    }
    transaction.commit();
}

// Copies every row before returning, so the query is finished and callers may write to the same
// tables while looping over the result.
Rows BackofficeDatabase::select(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery query = run(m_connectionName, sql, binds);
    Rows rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        Json row = Json::object();
        for (int column = 0; column < record.count(); ++column) {
            // Two result columns of the same name share one key and the later one wins, so joins
            // need aliases.
            row[record.fieldName(column).toStdString()] = jsonOf(query.value(column));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Reads all matching rows and keeps the first, so the SQL must pin down one row or give an order.
std::optional<Json> BackofficeDatabase::selectOne(const QString &sql, const QVariantList &binds) const
{
    Rows rows = select(sql, binds);
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::move(rows.front());
}

// The id is the connection's last inserted one, so it has meaning only after an INSERT that really
// added a row.
qint64 BackofficeDatabase::insert(const QString &sql, const QVariantList &binds)
{
    return run(m_connectionName, sql, binds).lastInsertId().toLongLong();
}

// Matching no rows is not an error: an UPDATE whose WHERE fits nothing returns 0, and the caller
// has to check.
int BackofficeDatabase::execute(const QString &sql, const QVariantList &binds)
{
    return run(m_connectionName, sql, binds).numRowsAffected();
}

QVariant BackofficeDatabase::variantOf(const Json &value)
{
    if (value.is_null()) {
        return QVariant();
    }
    // SQLite has no boolean type, so true is stored as 1 and reads back as a number.
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    // Tested before is_number(), which is true for integers too; as doubles, whole numbers above
    // 2^53 could lose digits.
    if (value.is_number_integer()) {
        return QVariant::fromValue(value.get<qint64>());
    }
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    // Arrays and objects are stored as their JSON text; select() returns that as a string, which
    // the reader must parse.
    return QString::fromStdString(value.dump());
}

// Transactions do not nest: SQLite refuses a BEGIN inside another, so a second one throws here.
// Its destructor then does not run, which leaves the outer transaction open and untouched.
BackofficeDatabase::Transaction::Transaction(BackofficeDatabase &database)
    : m_database(database)
{
    if (!QSqlDatabase::database(m_database.m_connectionName, false).transaction()) {
        fail(QSqlDatabase::database(m_database.m_connectionName, false).lastError());
    }
}

BackofficeDatabase::Transaction::~Transaction()
{
    // Reached when an exception or early return skips commit(). The rollback's result is ignored,
    // since throwing during unwinding would end the program.
    if (!m_done) {
        QSqlDatabase::database(m_database.m_connectionName, false).rollback();
    }
}

void BackofficeDatabase::Transaction::commit()
{
    QSqlDatabase database = QSqlDatabase::database(m_database.m_connectionName, false);
    if (!database.commit()) {
        fail(database.lastError());
    }
    // Set only after success: a failed commit throws first, and the destructor then rolls back.
    m_done = true;
}
