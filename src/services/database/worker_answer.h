// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QFutureWatcher>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

// The callers waiting for the worker's answers. Their wake-ups are posted to the event loop,
// which may never run again once the worker goes (at exit), so the worker resumes them itself.
struct DatabaseCallers
{
    std::vector<std::coroutine_handle<>> waiting;
    bool closed = false;
};

// What a job left on the worker for the caller: its value or its exception.
template<typename T>
struct WorkerSlot
{
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::exception_ptr error;
};

template<typename T>
struct WorkerCall
{
    QFuture<void> future;
    std::shared_ptr<WorkerSlot<T>> slot;
    std::shared_ptr<DatabaseCallers> callers;
};

// Waits for the worker on the caller's thread, through a watcher of the job's future, unless
// the worker goes first and resumes the caller itself.
class WorkerAnswer
{
public:
    WorkerAnswer(QFuture<void> future, std::shared_ptr<DatabaseCallers> callers);
    // Moved only before it waits: the watcher's connection points at this object.
    WorkerAnswer(WorkerAnswer &&) = default;
    WorkerAnswer &operator=(WorkerAnswer &&) = delete;
    ~WorkerAnswer();

    bool await_ready() const { return m_future.isFinished(); }
    void await_suspend(std::coroutine_handle<> caller);
    void await_resume() const {}

    // Resumes the caller on its own thread once the worker is done. The only parameter is a
    // shared_ptr on purpose: GCC 12 mishandles closure and aggregate temporaries that are
    // coroutine arguments inside a co_await expression, so no closure ever crosses into a
    // coroutine here.
    template<typename T>
    static QCoro::Task<T> awaitCall(std::shared_ptr<WorkerCall<T>> call)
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

private:
    void forget();

    QFuture<void> m_future;
    std::shared_ptr<DatabaseCallers> m_callers;
    std::unique_ptr<QFutureWatcher<void>> m_watcher;
    std::coroutine_handle<> m_caller;
};
