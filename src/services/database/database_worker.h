// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/database_error.h"
#include "services/database/worker_answer.h"

#include <QCoroTask>
#include <QPromise>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DatabaseConnection;
class QThreadPool;

// The one thread the local database's connection lives on. Jobs are queued when they are
// asked for and run one at a time in that order; each caller resumes on its own thread.
class DatabaseWorker
{
public:
    DatabaseWorker(QString directory, QString path);
    // Closes, unless close() was called.
    ~DatabaseWorker();

    // Finishes the queued work and closes the connection on the worker (blocks until then),
    // then hands the callers still waiting their answers; a job asked for from then on is refused.
    // An owner whose callers may call it again when resumed closes before its parts go.
    void close();

    DatabaseWorker(const DatabaseWorker &) = delete;
    DatabaseWorker &operator=(const DatabaseWorker &) = delete;

    // Queues job(QSqlDatabase &) on the worker (which opens the connection first) and returns a
    // task that resumes the caller on its own thread with the result, or rethrows the exception
    // there. Not a coroutine: the job is queued right away, so jobs run in call order. The job,
    // and whatever it holds (such as a batch of rows), is destroyed on the worker after the
    // caller has been released.
    template<typename T, typename Job>
    QCoro::Task<T> run(Job job)
    {
        auto call = std::make_shared<WorkerCall<T>>();
        auto slot = std::make_shared<WorkerSlot<T>>();
        auto promise = std::make_shared<QPromise<void>>();
        auto heldJob = std::make_shared<std::optional<Job>>(std::move(job));
        call->slot = slot;
        call->future = promise->future();
        call->callers = m_callers;
        promise->start();
        if (m_callers->closed) {
            // Asked by a caller that the closing worker has just resumed.
            slot->error = std::make_exception_ptr(DatabaseError(QStringLiteral("The local database is closed.")));
            promise->finish();
            return WorkerAnswer::awaitCall<T>(std::move(call));
        }
        post([connection = m_connection, slot, promise, heldJob]() {
            try {
                QSqlDatabase &db = open(*connection);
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
        return WorkerAnswer::awaitCall<T>(std::move(call));
    }

    // Queues a bare job behind the ones already asked for.
    void post(std::function<void()> job);

private:
    static QSqlDatabase &open(DatabaseConnection &connection);

    std::shared_ptr<DatabaseCallers> m_callers;
    std::shared_ptr<DatabaseConnection> m_connection;
    std::unique_ptr<QThreadPool> m_pool;
};
