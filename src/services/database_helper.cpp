#include "services/database_helper.h"

#include "core/iso_time.h"
#include "core/json_text.h"
#include "core/private_files.h"

#include <QDir>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QThreadPool>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <array>
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace {

DatabaseHelper *s_instance = nullptr;
std::atomic<quint64> s_connectionCounter{0};

// One table of the schema: its name, its columns in order (the only column names any
// statement is ever built from), which of them are TEXT columns, and its creation statement.
struct TableDef
{
    std::string_view name;
    std::vector<std::string_view> columns;
    std::vector<std::string_view> textColumns;
    const char *ddl;

    int columnIndex(std::string_view key) const
    {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] == key) {
                return int(i);
            }
        }
        return -1;
    }
    bool isText(std::size_t index) const
    {
        return std::find(textColumns.begin(), textColumns.end(), columns[index]) != textColumns.end();
    }
    QString qname() const { return QString::fromLatin1(name.data(), qsizetype(name.size())); }
};

const TableDef kProducts{
    "products",
    {"id", "name", "sku", "price", "image", "category_id", "stock_level", "updated_at"},
    {"name", "sku", "image", "updated_at"},
    "CREATE TABLE products("
    "id INTEGER PRIMARY KEY, name TEXT, sku TEXT, price REAL, image TEXT, "
    "category_id INTEGER, stock_level INTEGER, updated_at TEXT)"};

const TableDef kOrders{
    "orders",
    {"local_id", "total", "payment_method", "tender_amount", "customer_phone", "email",
     "send_receipt", "discount_type", "discount_value", "created_at", "sync_status", "synced_at",
     "idempotency_key"},
    {"payment_method", "customer_phone", "email", "discount_type", "created_at", "synced_at", "idempotency_key"},
    "CREATE TABLE orders("
    "local_id INTEGER PRIMARY KEY AUTOINCREMENT, total REAL, payment_method TEXT, "
    "tender_amount REAL, customer_phone TEXT, email TEXT, send_receipt INTEGER DEFAULT 0, "
    "discount_type TEXT, discount_value REAL, created_at TEXT, sync_status INTEGER DEFAULT 0, "
    "synced_at TEXT, idempotency_key TEXT)"};

const TableDef kOrderItems{
    "order_items",
    {"id", "order_local_id", "product_id", "quantity", "price"},
    {},
    "CREATE TABLE order_items("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, order_local_id INTEGER, product_id INTEGER, "
    "quantity INTEGER, price REAL, "
    "FOREIGN KEY (order_local_id) REFERENCES orders (local_id) ON DELETE CASCADE)"};

const TableDef kShifts{
    "shifts",
    {"local_id", "opening_cash", "closing_cash", "status", "opened_at", "closed_at", "note",
     "sync_status"},
    {"status", "opened_at", "closed_at", "note"},
    "CREATE TABLE shifts("
    "local_id INTEGER PRIMARY KEY AUTOINCREMENT, opening_cash REAL, closing_cash REAL, "
    "status TEXT, opened_at TEXT, closed_at TEXT, note TEXT, sync_status INTEGER DEFAULT 0)"};

const TableDef kCategories{
    "categories",
    {"id", "name"},
    {"name"},
    "CREATE TABLE categories(id INTEGER PRIMARY KEY, name TEXT)"};

const TableDef kRestaurantTables{
    "restaurant_tables",
    {"id", "name", "capacity", "status", "floor_id", "card_number", "card_uid", "grand_total"},
    {"name", "status", "card_number", "card_uid"},
    "CREATE TABLE restaurant_tables("
    "id INTEGER PRIMARY KEY, name TEXT, capacity INTEGER, status TEXT, floor_id INTEGER, "
    "card_number TEXT, card_uid TEXT, grand_total REAL)"};

const TableDef kFloors{
    "floors",
    {"id", "name"},
    {"name"},
    "CREATE TABLE floors(id INTEGER PRIMARY KEY, name TEXT)"};

const TableDef kPendingRestaurantOrders{
    "pending_restaurant_orders",
    {"id", "table_id", "items_json", "card_number", "action", "created_at", "sync_status", "idempotency_key",
     "refusal", "table_version", "merge_json"},
    {"items_json", "card_number", "action", "created_at", "idempotency_key", "refusal", "table_version", "merge_json"},
    "CREATE TABLE pending_restaurant_orders("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, table_id INTEGER, items_json TEXT, "
    "card_number TEXT, action TEXT, created_at TEXT, sync_status INTEGER DEFAULT 0, "
    "idempotency_key TEXT, refusal TEXT, table_version TEXT, merge_json TEXT)"};

// The last kitchen tickets of each table, for a reprint, until the table is settled.
const TableDef kKitchenTickets{
    "kitchen_tickets",
    {"table_id", "payloads_json", "sent_at"},
    {"payloads_json", "sent_at"},
    "CREATE TABLE kitchen_tickets(table_id INTEGER PRIMARY KEY, payloads_json TEXT, sent_at TEXT)"};

// Creation order of the schema.
const std::array<const TableDef *, 8> kSchema{&kProducts,   &kOrders,           &kOrderItems,
                                              &kShifts,     &kCategories,       &kRestaurantTables,
                                              &kFloors,     &kPendingRestaurantOrders};

// Tables that came after the first files were written; a file without one gains it on open.
const std::array<const TableDef *, 1> kAddedTables{&kKitchenTickets};

// Columns that came after the first files were written; a file without one gains it on open.
struct AddedColumn
{
    const TableDef &table;
    const char *name;
    const char *type;
};
const std::array<AddedColumn, 5> kAddedColumns{{{kOrders, "idempotency_key", "TEXT"},
                                                {kPendingRestaurantOrders, "idempotency_key", "TEXT"},
                                                {kPendingRestaurantOrders, "refusal", "TEXT"},
                                                {kPendingRestaurantOrders, "table_version", "TEXT"},
                                                {kPendingRestaurantOrders, "merge_json", "TEXT"}}};


// A row about to be queued gets a key of its own (one that is not an object is refused by the
// insert), unless it brings one: the key its online attempt already sent, so that the replay
// of a step the server did take is recognised as that step.
void giveIdempotencyKey(Json &row)
{
    if (row.is_object() && !jsonMember(row, "idempotency_key").is_string()) {
        row["idempotency_key"] = DatabaseHelper::newIdempotencyKey().toStdString();
    }
}

// The keys an item map of createOrder may carry.
constexpr std::array<std::string_view, 3> kItemKeys{"product_id", "quantity", "price"};

[[noreturn]] void fail(const QSqlError &error)
{
    throw DatabaseError(error.text());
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
    return query.next() ? query.value(0) : QVariant();
}

// The value to bind for one JSON value. A string for a TEXT column is passed as raw UTF-8 bytes
// without a copy (the statement casts it to TEXT), so it must outlive the statement's exec.
QVariant toVariant(const Json &value, const TableDef &table, std::string_view column, bool textColumn)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QVariant();
    case Json::value_t::boolean:
        return QVariant(qlonglong(value.get<bool>() ? 1 : 0));
    case Json::value_t::number_integer:
        return QVariant(qlonglong(value.get<std::int64_t>()));
    case Json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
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

Rows select(const QSqlDatabase &db, const QString &sql, const QVariantList &arguments = {})
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        fail(query.lastError());
    }
    for (int i = 0; i < arguments.size(); ++i) {
        query.bindValue(i, arguments.at(i));
    }
    if (!query.exec()) {
        fail(query.lastError());
    }
    const QSqlRecord record = query.record();
    std::vector<std::string> names;
    names.reserve(std::size_t(record.count()));
    for (int i = 0; i < record.count(); ++i) {
        names.push_back(record.fieldName(i).toStdString());
    }
    Rows rows;
    while (query.next()) {
        Json row = Json::object();
        for (int i = 0; i < int(names.size()); ++i) {
            row[names[std::size_t(i)]] = toJson(query, i);
        }
        rows.push_back(std::move(row));
    }
    if (query.lastError().isValid()) {
        fail(query.lastError());
    }
    return rows;
}

void update(const QSqlDatabase &db, const QString &sql, const QVariantList &arguments)
{
    QSqlQuery query(db);
    if (!query.prepare(sql)) {
        fail(query.lastError());
    }
    for (int i = 0; i < arguments.size(); ++i) {
        query.bindValue(i, arguments.at(i));
    }
    if (!query.exec()) {
        fail(query.lastError());
    }
}

// A batch of rows handed over by the caller. Its memory was allocated on the caller's thread;
// freeing it all at once from the worker holds the allocator's lock of that thread's arena long
// enough to stall the caller's own allocations (measured: tens of ms for 100,000 rows), so the
// destructor, which runs on the worker after the caller has been released, frees it a slice at
// a time and lets other threads in between.
class Batch
{
public:
    explicit Batch(Rows rows)
        : m_rows(std::move(rows))
    {
    }
    Batch(Batch &&) noexcept = default;
    Batch &operator=(Batch &&) noexcept = default;
    ~Batch()
    {
        constexpr std::size_t slice = 1000;
        while (m_rows.size() > slice) {
            m_rows.erase(m_rows.end() - std::ptrdiff_t(slice), m_rows.end());
            QThread::yieldCurrentThread();
        }
    }

    const Rows &rows() const { return m_rows; }

private:
    Rows m_rows;
};

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase &db)
        : m_db(db)
    {
        if (!m_db.transaction()) {
            fail(m_db.lastError());
        }
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction()
    {
        if (!m_done) {
            m_db.rollback();
        }
    }
    void commit()
    {
        if (!m_db.commit()) {
            fail(m_db.lastError());
        }
        m_done = true;
    }

private:
    QSqlDatabase &m_db;
    bool m_done = false;
};

// Inserts rows into one table through prepared statements built only from the table's own
// column names. A statement is prepared once per set of keys (and rows per statement) and
// reused. Batches go through add() and flush(): consecutive rows with the same keys are sent
// BatchRows at a time in one multi-row INSERT, which divides the per-statement cost of the
// database layer; the rows are still inserted in list order.
//
// Text for a TEXT column is bound as its UTF-8 bytes under CAST(? AS TEXT), which stores exactly
// what binding it as text would store (and NULL, numbers as TEXT affinity would) but saves two
// conversions per value. The bytes are not copied: a row must stay alive until it has been
// executed (insert() returns, or the next flush()).
class Inserter
{
public:
    enum class Conflict { Fail, Replace };
    static constexpr int BatchRows = 32;

    Inserter(const QSqlDatabase &db, const TableDef &table, Conflict conflict)
        : m_db(db)
        , m_table(table)
        , m_conflict(conflict)
        , m_row(table.columns.size())
    {
        Q_ASSERT(table.columns.size() <= 32);
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (table.isText(i)) {
                m_textMask |= quint32(1) << i;
            }
        }
    }

    // Inserts one row now; returns its row id.
    qint64 insert(const Json &row)
    {
        const quint32 mask = convert(row);
        QSqlQuery &query = statement(mask, 1);
        int position = 0;
        for (std::size_t i = 0; i < m_row.size(); ++i) {
            if (mask & (quint32(1) << i)) {
                query.bindValue(position++, std::exchange(m_row[i], QVariant()));
            }
        }
        if (!query.exec()) {
            fail(query.lastError());
        }
        return query.lastInsertId().toLongLong();
    }

    // Queues one row of a batch; the caller ends the batch with flush().
    void add(const Json &row)
    {
        const quint32 mask = convert(row);
        if (m_pendingRows > 0 && mask != m_pendingMask) {
            flush();
        }
        if (mask == 0) {
            exec(statement(0, 1));
            return;
        }
        m_pendingMask = mask;
        for (std::size_t i = 0; i < m_row.size(); ++i) {
            if (mask & (quint32(1) << i)) {
                m_pending.push_back(std::exchange(m_row[i], QVariant()));
            }
        }
        if (++m_pendingRows == BatchRows) {
            flush();
        }
    }

    void flush()
    {
        if (m_pendingRows == 0) {
            return;
        }
        QSqlQuery &query = statement(m_pendingMask, m_pendingRows);
        for (int i = 0; i < int(m_pending.size()); ++i) {
            query.bindValue(i, std::move(m_pending[std::size_t(i)]));
        }
        m_pending.clear();
        m_pendingRows = 0;
        exec(query);
    }

private:
    static void exec(QSqlQuery &query)
    {
        if (!query.exec()) {
            fail(query.lastError());
        }
    }

    // Checks the row's keys against the table's columns and converts its values into m_row
    // (indexed by column); returns the set of columns present as a bit mask.
    quint32 convert(const Json &row)
    {
        if (!row.is_object()) {
            throw DatabaseError(QStringLiteral("a row of %1 must be a JSON object, not %2")
                                    .arg(m_table.qname(), QString::fromStdString(row.dump())));
        }
        quint32 mask = 0;
        for (auto it = row.begin(); it != row.end(); ++it) {
            const int index = m_table.columnIndex(it.key());
            if (index < 0) {
                throw DatabaseError(QStringLiteral("table %1 has no column named %2")
                                        .arg(m_table.qname(), QString::fromStdString(it.key())));
            }
            const quint32 bit = quint32(1) << index;
            mask |= bit;
            m_row[std::size_t(index)] =
                toVariant(it.value(), m_table, m_table.columns[std::size_t(index)], (m_textMask & bit) != 0);
        }
        return mask;
    }

    QSqlQuery &statement(quint32 mask, int rows)
    {
        for (auto &cached : m_statements) {
            if (cached.mask == mask && cached.rows == rows) {
                return cached.query;
            }
        }
        QString sql = m_conflict == Conflict::Replace ? QStringLiteral("INSERT OR REPLACE INTO ")
                                                       : QStringLiteral("INSERT INTO ");
        sql += m_table.qname();
        if (mask == 0) {
            // A row without keys: every column takes its default. (Never batched together,
            // as DEFAULT VALUES has no multi-row form.)
            sql += QStringLiteral(" DEFAULT VALUES");
            rows = 1;
        } else {
            QString names;
            QString marks;
            for (std::size_t i = 0; i < m_table.columns.size(); ++i) {
                if (mask & (quint32(1) << i)) {
                    if (!names.isEmpty()) {
                        names += QStringLiteral(", ");
                        marks += QLatin1Char(',');
                    }
                    names += QString::fromLatin1(m_table.columns[i].data(), qsizetype(m_table.columns[i].size()));
                    marks += (m_textMask & (quint32(1) << i)) ? QStringLiteral("CAST(? AS TEXT)") : QStringLiteral("?");
                }
            }
            sql += QStringLiteral(" (") + names + QStringLiteral(") VALUES ");
            for (int row = 0; row < rows; ++row) {
                if (row > 0) {
                    sql += QLatin1Char(',');
                }
                sql += QLatin1Char('(') + marks + QLatin1Char(')');
            }
        }
        QSqlQuery query(m_db);
        if (!query.prepare(sql)) {
            fail(query.lastError());
        }
        m_statements.push_back(Statement{mask, rows, std::move(query)});
        return m_statements.back().query;
    }

    struct Statement
    {
        quint32 mask;
        int rows;
        QSqlQuery query;
    };

    QSqlDatabase m_db;
    const TableDef &m_table;
    Conflict m_conflict;
    quint32 m_textMask = 0;
    std::vector<QVariant> m_row;     // the values of the row being converted, by column
    std::vector<QVariant> m_pending; // the queued rows' values, in statement order
    quint32 m_pendingMask = 0;
    int m_pendingRows = 0;
    std::deque<Statement> m_statements; // deque: references stay valid as it grows
};

// Many rows into one table, replacing rows with the same key; the caller holds the transaction.
void insertAll(QSqlDatabase &db, const TableDef &table, const Rows &rows)
{
    Inserter inserter(db, table, Inserter::Conflict::Replace);
    for (const Json &row : rows) {
        inserter.add(row);
    }
    inserter.flush();
}

// Jobs for the worker: one row, or many rows in one transaction, replacing rows with the same key.
auto replaceRowJob(const TableDef &table, Json row)
{
    return [&table, row = std::move(row)](QSqlDatabase &db) { Inserter(db, table, Inserter::Conflict::Replace).insert(row); };
}

auto replaceRowsJob(const TableDef &table, Rows rows)
{
    return [&table, batch = Batch(std::move(rows))](QSqlDatabase &db) {
        Transaction transaction(db);
        insertAll(db, table, batch.rows());
        transaction.commit();
    };
}

bool hasTable(const QSqlDatabase &db, const TableDef &table)
{
    return !select(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"), {table.qname()})
                .empty();
}

bool hasColumn(const QSqlDatabase &db, const TableDef &table, std::string_view column)
{
    const Rows columns = select(db, QStringLiteral("PRAGMA table_info(%1)").arg(table.qname()));
    return std::any_of(columns.begin(), columns.end(),
                       [column](const Json &row) { return row.at("name").get_ref<const std::string &>() == column; });
}

// The pending rows of a queue, each with its idempotency key. A row queued before rows carried
// keys gets one here, stored before the row is handed out to be sent, so every later replay
// sends the same key.
Rows pendingRows(QSqlDatabase &db, const TableDef &table, const QString &idColumn)
{
    const QString name = table.qname();
    const Rows unkeyed = select(db, QStringLiteral("SELECT %1 FROM %2 WHERE sync_status = ? AND idempotency_key IS NULL")
                                        .arg(idColumn, name),
                                {SyncStatus::Pending});
    if (!unkeyed.empty()) {
        Transaction transaction(db);
        for (const Json &row : unkeyed) {
            update(db, QStringLiteral("UPDATE %1 SET idempotency_key = ? WHERE %2 = ?").arg(name, idColumn),
                   {DatabaseHelper::newIdempotencyKey(), qlonglong(row.at(idColumn.toStdString()).get<qint64>())});
        }
        transaction.commit();
    }
    // In the order they were queued: replays of one table must not overtake each other.
    return select(db, QStringLiteral("SELECT * FROM %1 WHERE sync_status = ? ORDER BY %2").arg(name, idColumn),
                  {SyncStatus::Pending});
}

} // namespace

DatabaseError::DatabaseError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}

// The connection and everything tied to it; touched only on the worker thread.
struct DatabaseHelper::Worker
{
    QString directory;
    QString path;
    QString connectionName;
    QSqlDatabase db;
    bool isOpen = false;

    // The open connection; opens it (and creates the schema of a new file) on first use.
    QSqlDatabase &connection()
    {
        if (isOpen) {
            return db;
        }
        if (!PrivateFiles::ensureFolder(directory)) {
            throw DatabaseError(QStringLiteral("unable to create the directory %1").arg(directory));
        }
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        try {
            // SQLite gives its journal the database file's permissions.
            if (!db.open() || !PrivateFiles::restrict(path)) {
                fail(db.lastError());
            }
            // Durability: a commit that returned is on the disk.
            exec(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
            exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
            const int version = scalar(db, QStringLiteral("PRAGMA user_version")).toInt();
            if (version == 0) {
                onCreate();
            } else {
                addMissingColumns();
            }
        } catch (...) {
            close();
            throw;
        }
        isOpen = true;
        return db;
    }

    // Creation of a new file: the eight tables in their fixed order, then the version.
    void onCreate()
    {
        Transaction transaction(db);
        for (const TableDef *table : kSchema) {
            exec(db, QString::fromLatin1(table->ddl));
        }
        for (const TableDef *table : kAddedTables) {
            exec(db, QString::fromLatin1(table->ddl));
        }
        exec(db, QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
        transaction.commit();
    }

    // A file written before a table or column was added gains it (null in the rows it holds);
    // no table or column is renamed, so the file keeps its meaning for older builds too.
    void addMissingColumns()
    {
        Transaction transaction(db);
        for (const TableDef *table : kAddedTables) {
            if (!hasTable(db, *table)) {
                exec(db, QString::fromLatin1(table->ddl));
            }
        }
        for (const AddedColumn &added : kAddedColumns) {
            if (!hasColumn(db, added.table, added.name)) {
                exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                             .arg(added.table.qname(), QLatin1String(added.name), QLatin1String(added.type)));
            }
        }
        transaction.commit();
    }

    void close()
    {
        isOpen = false;
        if (db.isValid()) {
            db.close();
        }
        db = QSqlDatabase();
        if (QSqlDatabase::contains(connectionName)) {
            QSqlDatabase::removeDatabase(connectionName);
        }
    }
};

// The callers waiting for the worker's answers. Their wake-ups are posted to the event loop,
// which may never run again once the helper goes (at exit), so the helper resumes them itself.
struct DatabaseCallers
{
    std::vector<std::coroutine_handle<>> waiting;
    bool closed = false;
};

DatabaseHelper::DatabaseHelper(QString directory, QObject *parent)
    : QObject(parent)
    , m_filePath(QDir(directory).filePath(QString::fromLatin1(FileName)))
    , m_callers(std::make_shared<DatabaseCallers>())
    , m_worker(std::make_shared<Worker>())
    , m_pool(std::make_unique<QThreadPool>())
{
    m_worker->directory = std::move(directory);
    m_worker->path = m_filePath;
    m_worker->connectionName = QStringLiteral("tallyvane_pos_offline_%1").arg(++s_connectionCounter);
    // One thread that never expires: a QSqlDatabase connection belongs to the thread that
    // opened it, and the statements run one at a time in call order.
    m_pool->setMaxThreadCount(1);
    m_pool->setExpiryTimeout(-1);
    m_pool->setObjectName(QStringLiteral("DatabaseHelper"));
}

DatabaseHelper::~DatabaseHelper()
{
    if (s_instance == this) {
        s_instance = nullptr;
    }
    m_callers->closed = true;
    m_pool->start([worker = m_worker] { worker->close(); });
    m_pool->waitForDone();
    // Every job has run, so each waiting caller's answer is ready.
    for (const std::coroutine_handle<> caller : std::exchange(m_callers->waiting, {})) {
        caller.resume();
    }
}

DatabaseHelper &DatabaseHelper::instance()
{
    Q_ASSERT(s_instance);
    return *s_instance;
}

void DatabaseHelper::setInstance(DatabaseHelper *helper)
{
    s_instance = helper;
}

void DatabaseHelper::postToWorkerForTesting(std::function<void()> job)
{
    m_pool->start(std::move(job));
}

namespace {

// What a job left on the worker for the caller: its value or its exception.
template<typename T>
struct Slot
{
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::exception_ptr error;
};

template<typename T>
struct PendingCall
{
    QFuture<void> future;
    std::shared_ptr<Slot<T>> slot;
    std::shared_ptr<DatabaseCallers> callers;
};

// Waits for the worker on the caller's thread, through a watcher of the job's future, unless
// the helper goes first and resumes the caller itself.
class WorkerAnswer
{
public:
    WorkerAnswer(QFuture<void> future, std::shared_ptr<DatabaseCallers> callers)
        : m_future(std::move(future))
        , m_callers(std::move(callers))
    {
    }
    // Moved only before it waits: the watcher's connection points at this object.
    WorkerAnswer(WorkerAnswer &&) = default;
    WorkerAnswer &operator=(WorkerAnswer &&) = delete;
    ~WorkerAnswer() { forget(); }

    bool await_ready() const { return m_future.isFinished(); }
    void await_suspend(std::coroutine_handle<> caller)
    {
        m_caller = caller;
        m_callers->waiting.push_back(caller);
        m_watcher = std::make_unique<QFutureWatcher<void>>();
        QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, m_watcher.get(), [this] {
            const std::coroutine_handle<> waiting = m_caller;
            forget();
            // Not deleted inside its own signal.
            m_watcher.release()->deleteLater();
            waiting.resume();
        });
        m_watcher->setFuture(m_future);
    }
    void await_resume() const {}

private:
    void forget()
    {
        if (m_caller) {
            std::erase(m_callers->waiting, m_caller);
            m_caller = {};
        }
    }

    QFuture<void> m_future;
    std::shared_ptr<DatabaseCallers> m_callers;
    std::unique_ptr<QFutureWatcher<void>> m_watcher;
    std::coroutine_handle<> m_caller;
};

// Resumes the caller on its own thread once the worker is done. The only parameter is a
// shared_ptr on purpose: GCC 12 mishandles closure and aggregate temporaries that are coroutine
// arguments inside a co_await expression, so no closure ever crosses into a coroutine here.
template<typename T>
QCoro::Task<T> awaitCall(std::shared_ptr<PendingCall<T>> call)
{
    WorkerAnswer answer(call->future, call->callers);
    co_await std::move(answer);
    if (call->slot->error) {
        std::rethrow_exception(call->slot->error);
    }
    if constexpr (!std::is_void_v<T>) {
        co_return std::move(*call->slot->value);
    }
}

} // namespace

// Queues job(QSqlDatabase &) on the worker (which opens the connection first) and returns a
// task that resumes the caller on its own thread with the result, or rethrows the exception
// there. Not a coroutine: the job is queued right away, so jobs run in call order. The job,
// and whatever it holds (such as a batch of rows), is destroyed on the worker after the caller
// has been released.
template<typename T, typename Job>
QCoro::Task<T> DatabaseHelper::run(Job job)
{
    auto call = std::make_shared<PendingCall<T>>();
    auto slot = std::make_shared<Slot<T>>();
    auto promise = std::make_shared<QPromise<void>>();
    auto heldJob = std::make_shared<std::optional<Job>>(std::move(job));
    call->slot = slot;
    call->future = promise->future();
    call->callers = m_callers;
    promise->start();
    if (m_callers->closed) {
        // Asked by a caller that the closing helper has just resumed.
        slot->error = std::make_exception_ptr(DatabaseError(QStringLiteral("The local database is closed.")));
        promise->finish();
        return awaitCall<T>(std::move(call));
    }
    m_pool->start([worker = m_worker, slot, promise, heldJob]() {
        try {
            QSqlDatabase &db = worker->connection();
            if constexpr (std::is_void_v<T>) {
                (**heldJob)(db);
                slot->value.emplace();
            } else {
                slot->value.emplace((**heldJob)(db));
            }
        } catch (...) {
            slot->error = std::current_exception();
        }
        promise->finish();
        heldJob->reset();
    });
    return awaitCall<T>(std::move(call));
}

QCoro::Task<> DatabaseHelper::database()
{
    return run<void>([](QSqlDatabase &) {});
}

QCoro::Task<Rows> DatabaseHelper::getProducts()
{
    return run<Rows>([](QSqlDatabase &db) { return select(db, QStringLiteral("SELECT * FROM products")); });
}

QCoro::Task<> DatabaseHelper::insertProduct(Json row)
{
    ++m_productWrites;
    return run<void>(replaceRowJob(kProducts, std::move(row)));
}

QCoro::Task<> DatabaseHelper::insertProducts(Rows rows)
{
    ++m_productWrites;
    return run<void>(replaceRowsJob(kProducts, std::move(rows)));
}

QCoro::Task<Rows> DatabaseHelper::getCategories()
{
    return run<Rows>([](QSqlDatabase &db) { return select(db, QStringLiteral("SELECT * FROM categories")); });
}

QCoro::Task<> DatabaseHelper::insertCategory(Json row)
{
    return run<void>(replaceRowJob(kCategories, std::move(row)));
}

QCoro::Task<> DatabaseHelper::insertCategories(Rows rows)
{
    return run<void>(replaceRowsJob(kCategories, std::move(rows)));
}

QCoro::Task<Rows> DatabaseHelper::getTables()
{
    return run<Rows>([](QSqlDatabase &db) {
        return select(db, QStringLiteral("SELECT * FROM restaurant_tables"));
    });
}

QCoro::Task<> DatabaseHelper::insertTable(Json row)
{
    return run<void>(replaceRowJob(kRestaurantTables, std::move(row)));
}

QCoro::Task<> DatabaseHelper::clearTables()
{
    return run<void>([](QSqlDatabase &db) {
        Transaction transaction(db);
        exec(db, QStringLiteral("DELETE FROM restaurant_tables"));
        exec(db, QStringLiteral("DELETE FROM floors"));
        transaction.commit();
    });
}

QCoro::Task<> DatabaseHelper::replaceTables(Rows rows)
{
    return run<void>([batch = Batch(std::move(rows))](QSqlDatabase &db) {
        Transaction transaction(db);
        exec(db, QStringLiteral("DELETE FROM restaurant_tables"));
        exec(db, QStringLiteral("DELETE FROM floors"));
        insertAll(db, kRestaurantTables, batch.rows());
        transaction.commit();
    });
}

QCoro::Task<qint64> DatabaseHelper::createOrder(Json order, Rows items)
{
    giveIdempotencyKey(order);
    return run<qint64>([order = std::move(order), items = std::move(items)](QSqlDatabase &db) {
        Transaction transaction(db);
        const qint64 localId = Inserter(db, kOrders, Inserter::Conflict::Fail).insert(order);
        Rows itemRows;
        itemRows.reserve(items.size());
        for (const Json &item : items) {
            if (!item.is_object()) {
                throw DatabaseError(QStringLiteral("an order item must be a JSON object, not %1")
                                        .arg(QString::fromStdString(item.dump())));
            }
            Json row = Json::object();
            row["order_local_id"] = localId;
            for (const std::string_view key : kItemKeys) {
                row[std::string(key)] = nullptr;
            }
            for (auto it = item.begin(); it != item.end(); ++it) {
                if (std::find(kItemKeys.begin(), kItemKeys.end(), it.key()) == kItemKeys.end()) {
                    throw DatabaseError(QStringLiteral("order item key %1 is not a column of order_items "
                                                       "(product_id, quantity, price)")
                                            .arg(QString::fromStdString(it.key())));
                }
                row[it.key()] = it.value();
            }
            itemRows.push_back(std::move(row));
        }
        Inserter itemInserter(db, kOrderItems, Inserter::Conflict::Fail);
        for (const Json &row : itemRows) {
            itemInserter.add(row);
        }
        itemInserter.flush();
        transaction.commit();
        return localId;
    });
}

QCoro::Task<Rows> DatabaseHelper::getPendingOrders()
{
    return run<Rows>([](QSqlDatabase &db) { return pendingRows(db, kOrders, QStringLiteral("local_id")); });
}

QCoro::Task<Rows> DatabaseHelper::getOrderItems(qint64 localId)
{
    return run<Rows>([localId](QSqlDatabase &db) {
        return select(db, QStringLiteral("SELECT * FROM order_items WHERE order_local_id = ?"), {localId});
    });
}

QCoro::Task<std::map<qint64, Rows>> DatabaseHelper::getPendingOrderItems()
{
    return run<std::map<qint64, Rows>>([](QSqlDatabase &db) {
        std::map<qint64, Rows> lines;
        const Rows rows = select(db, QStringLiteral("SELECT * FROM order_items WHERE order_local_id IN "
                                                    "(SELECT local_id FROM orders WHERE sync_status = ?) ORDER BY id"),
                                 {SyncStatus::Pending});
        for (const Json &row : rows) {
            lines[row.at("order_local_id").get<qint64>()].push_back(row);
        }
        return lines;
    });
}

QCoro::Task<> DatabaseHelper::markOrdersSynced(std::vector<qint64> localIds)
{
    const QString now = isoNow();
    return run<void>([localIds = std::move(localIds), now](QSqlDatabase &db) {
        Transaction transaction(db);
        for (const qint64 localId : localIds) {
            update(db, QStringLiteral("UPDATE orders SET sync_status = ?, synced_at = ? WHERE local_id = ?"),
                   {SyncStatus::Delivered, now, localId});
        }
        transaction.commit();
    });
}

QCoro::Task<qint64> DatabaseHelper::createPendingRestaurantOrder(Json row)
{
    giveIdempotencyKey(row);
    return run<qint64>([row = std::move(row)](QSqlDatabase &db) {
        return Inserter(db, kPendingRestaurantOrders, Inserter::Conflict::Fail).insert(row);
    });
}

QCoro::Task<Rows> DatabaseHelper::getPendingRestaurantOrders()
{
    return run<Rows>([](QSqlDatabase &db) { return pendingRows(db, kPendingRestaurantOrders, QStringLiteral("id")); });
}

QCoro::Task<> DatabaseHelper::markPendingRestaurantOrderSynced(qint64 id)
{
    return run<void>([id](QSqlDatabase &db) {
        update(db, QStringLiteral("UPDATE pending_restaurant_orders SET sync_status = ? WHERE id = ?"),
               {SyncStatus::Delivered, id});
    });
}

QCoro::Task<> DatabaseHelper::markPendingRestaurantOrderSaved(qint64 id, QByteArray version)
{
    return run<void>([id, version](QSqlDatabase &db) {
        update(db, QStringLiteral("UPDATE pending_restaurant_orders SET action = ?, table_version = ? WHERE id = ?"),
               {QString::fromLatin1(PendingAction::KitchenOnly), QString::fromLatin1(version), id});
    });
}

QCoro::Task<> DatabaseHelper::rewritePendingRestaurantOrder(qint64 id, Json save)
{
    return run<void>([id, save = std::move(save)](QSqlDatabase &db) {
        update(db,
               QStringLiteral("UPDATE pending_restaurant_orders SET items_json = ?, idempotency_key = ?, "
                              "table_version = ?, merge_json = ? WHERE id = ?"),
               {QString::fromStdString(save.at("items_json").get<std::string>()),
                QString::fromStdString(save.at("idempotency_key").get<std::string>()),
                save.at("table_version").is_string() ? QVariant(QString::fromStdString(save.at("table_version").get<std::string>()))
                                                     : QVariant(),
                QString::fromStdString(save.at("merge_json").get<std::string>()), id});
    });
}

QCoro::Task<> DatabaseHelper::markPendingRestaurantOrderRefused(qint64 id, QString reason)
{
    return run<void>([id, reason](QSqlDatabase &db) {
        update(db, QStringLiteral("UPDATE pending_restaurant_orders SET sync_status = ?, refusal = ? WHERE id = ?"),
               {SyncStatus::Refused, reason, id});
    });
}

QCoro::Task<Rows> DatabaseHelper::getRefusedRestaurantOrders()
{
    return run<Rows>([](QSqlDatabase &db) {
        return select(db, QStringLiteral("SELECT * FROM pending_restaurant_orders WHERE sync_status = ? ORDER BY id"),
                      {SyncStatus::Refused});
    });
}

QCoro::Task<> DatabaseHelper::requeueRefusedRestaurantOrder(qint64 id, QString itemsJson)
{
    return run<void>([id, itemsJson](QSqlDatabase &db) {
        update(db,
               QStringLiteral("UPDATE pending_restaurant_orders SET sync_status = ?, refusal = NULL, items_json = ?, "
                              "table_version = NULL, merge_json = NULL WHERE id = ? AND sync_status = ?"),
               {SyncStatus::Pending, itemsJson, id, SyncStatus::Refused});
    });
}

QCoro::Task<> DatabaseHelper::discardRefusedRestaurantOrder(qint64 id)
{
    return run<void>([id](QSqlDatabase &db) {
        update(db, QStringLiteral("UPDATE pending_restaurant_orders SET sync_status = ? WHERE id = ? AND sync_status = ?"),
               {SyncStatus::Discarded, id, SyncStatus::Refused});
    });
}

QCoro::Task<> DatabaseHelper::keepKitchenTickets(qint64 tableId, Json payloads)
{
    Json row = Json::object();
    row["table_id"] = tableId;
    row["payloads_json"] = JsonText::dump(payloads).toStdString();
    row["sent_at"] = isoNow().toStdString();
    return run<void>(replaceRowJob(kKitchenTickets, std::move(row)));
}

QCoro::Task<Json> DatabaseHelper::getKitchenTickets(qint64 tableId)
{
    return run<Json>([tableId](QSqlDatabase &db) {
        const Rows rows = select(db, QStringLiteral("SELECT payloads_json FROM kitchen_tickets WHERE table_id = ?"), {tableId});
        if (rows.empty()) {
            return Json::array();
        }
        const Json payloads = Json::parse(rows.front().at("payloads_json").get_ref<const std::string &>(), nullptr, false);
        return payloads.is_array() ? payloads : Json::array();
    });
}

QCoro::Task<> DatabaseHelper::forgetKitchenTickets(qint64 tableId)
{
    return run<void>([tableId](QSqlDatabase &db) {
        update(db, QStringLiteral("DELETE FROM kitchen_tickets WHERE table_id = ?"), {tableId});
    });
}

// Names one queued row, and so one sale or order, for ever: the server recognises a replay by it.
QString DatabaseHelper::newIdempotencyKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
