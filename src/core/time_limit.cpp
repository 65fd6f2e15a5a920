// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/time_limit.h"

#include <QCoroSignal>

#include <memory>

namespace {

// Fire and forget: outlives a caller that stopped waiting, so it holds its own signal object.
QCoro::Task<> runToEnd(QCoro::Task<> task, std::shared_ptr<CompletionSignal> signal)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
    signal->done = true;
    Q_EMIT signal->completed();
}

} // namespace

QCoro::Task<bool> completesWithin(QCoro::Task<> task, std::chrono::milliseconds limit)
{
    auto signal = std::make_shared<CompletionSignal>();
    runToEnd(std::move(task), signal);
    if (!signal->done) {
        auto waiting = qCoro(signal.get(), &CompletionSignal::completed, limit);
        co_await std::move(waiting);
    }
    co_return signal->done;
}
