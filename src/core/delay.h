// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>

// A wait that tests can shorten or record. Real code uses waitFor.
using Delay = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

// Ends after the duration, or while the application goes if it goes first: a wait that never
// ends would keep its callers suspended for good. Callers check that what they work on is still
// there when it ends.
QCoro::Task<> waitFor(std::chrono::milliseconds duration);

// Resumes a suspended coroutine from the main thread's event loop once the duration has passed,
// or while the application goes if it goes first.
void resumeAfter(std::chrono::milliseconds duration, std::coroutine_handle<> waiting);
