// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/database_worker.h"

#include "services/database/database_connection.h"

#include <QThreadPool>

#include <atomic>
#include <utility>

namespace {
std::atomic<quint64> s_connectionCounter{0};
} // namespace

DatabaseWorker::DatabaseWorker(QString directory, QString path)
    : m_callers(std::make_shared<DatabaseCallers>())
    , m_connection(std::make_shared<DatabaseConnection>(
          std::move(directory), std::move(path),
          QStringLiteral("tallyvane_pos_offline_%1").arg(++s_connectionCounter)))
    , m_pool(std::make_unique<QThreadPool>())
{
    // One thread that never expires: a QSqlDatabase connection belongs to the thread that
    // opened it, and the statements run one at a time in call order.
    m_pool->setMaxThreadCount(1);
    m_pool->setExpiryTimeout(-1);
    m_pool->setObjectName(QStringLiteral("DatabaseHelper"));
}

DatabaseWorker::~DatabaseWorker()
{
    close();
}

void DatabaseWorker::close()
{
    if (m_callers->closed) {
        return;
    }
    m_callers->closed = true;
    m_pool->start([connection = m_connection] { connection->close(); });
    m_pool->waitForDone();
    // Every job has run, so each waiting caller's answer is ready.
    for (const std::coroutine_handle<> caller : std::exchange(m_callers->waiting, {})) {
        caller.resume();
    }
}

void DatabaseWorker::post(std::function<void()> job)
{
    m_pool->start(std::move(job));
}

QSqlDatabase &DatabaseWorker::open(DatabaseConnection &connection)
{
    return connection.connection();
}
