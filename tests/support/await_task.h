// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once


#include "waits.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs a task to its end inside a test and hands back its result or rethrows its exception.
// (QCoro::waitFor never returns when the task throws.) Bounded, so a hung task fails the test.
namespace TestAwait {

namespace detail {

template<typename T>
struct Outcome
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            outcome->value.emplace(co_await task);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace detail

// Starts a task and hands back where its outcome will be written, for a test that ends it from
// outside.
template<typename T>
std::shared_ptr<detail::Outcome<T>> start(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<detail::Outcome<T>>();
    detail::runInto(std::move(task), outcome);
    return outcome;
}

template<typename T>
T result(QCoro::Task<T> task, int timeoutMs = TestWaits::BoundMs)
{
    // Shared, so that a task still running after a time-out writes into live memory.
    auto outcome = std::make_shared<detail::Outcome<T>>();
    auto runner = detail::runInto(std::move(task), outcome);
    if (!QTest::qWaitFor([&] { return outcome->done; }, timeoutMs)) {
        throw std::runtime_error("the task did not finish in time");
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    }
}

} // namespace TestAwait
