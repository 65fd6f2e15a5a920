// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>

// Fires once when a watched task has ended (see completesWithin).
class CompletionSignal : public QObject
{
    Q_OBJECT
public:
    bool done = false;
Q_SIGNALS:
    void completed();
};

// Waits for task at most limit: true when it ended in time. A task cut off carries on in
// the background and its failures are swallowed, so hand over only tasks that never fail
// or whose failure nobody needs.
QCoro::Task<bool> completesWithin(QCoro::Task<> task, std::chrono::milliseconds limit);
