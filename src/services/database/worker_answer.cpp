// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/worker_answer.h"

#include <algorithm>
#include <utility>

// Suspends a coroutine until the future of a worker job finishes and resumes it from a watcher's
// signal; meanwhile its handle stands in the shared waiting list, from which forget() removes it.
WorkerAnswer::WorkerAnswer(QFuture<void> future, std::shared_ptr<DatabaseCallers> callers)
    : m_future(std::move(future))
    , m_callers(std::move(callers))
{
}

WorkerAnswer::~WorkerAnswer()
{
    forget();
}

void WorkerAnswer::await_suspend(std::coroutine_handle<> caller)
{
    m_caller = caller;
    m_callers->waiting.push_back(caller);
    m_watcher = std::make_unique<QFutureWatcher<void>>();
    QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, m_watcher.get(), [this] {
        // Copied because forget() clears m_caller, and resuming may destroy this object.
        const std::coroutine_handle<> waiting = m_caller;
        forget();
        // Not deleted inside its own signal.
        m_watcher.release()->deleteLater();
        waiting.resume();
    });
    // Set after connecting, so that no finish is missed.
    m_watcher->setFuture(m_future);
}

void WorkerAnswer::forget()
{
    if (m_caller) {
        std::erase(m_callers->waiting, m_caller);
        m_caller = {};
    }
}
