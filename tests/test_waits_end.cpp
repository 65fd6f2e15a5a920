// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "core/delay.h"
#include "waits.h"
#include "widgets/awaited_dialog_state.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

QCoro::Task<> countAfterWait(std::chrono::milliseconds duration, int &ended)
{
    co_await waitFor(duration);
    ++ended;
}

QCoro::Task<> countAfterDialog(AwaitedDialogState &dialog, int &ended)
{
    co_await dialog.finished();
    ++ended;
}

} // namespace

class TestWaitsEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void waitEndsAfterItsDuration()
    {
        int ended = 0;
        countAfterWait(20ms, ended);
        QCOMPARE(ended, 0);
        QTRY_COMPARE(ended, 1);
    }

    // The dialog's waiter runs from the event loop, never inside the dialog's own destruction.
    void dialogGoingEndsItsWaitLater()
    {
        int ended = 0;
        auto owner = std::make_unique<QObject>();
        auto *dialog = new MessageDialogState(QStringLiteral("Any"), QStringLiteral("Text"), owner.get());
        countAfterDialog(*dialog, ended);
        owner.reset();
        QCOMPARE(ended, 0);
        QTRY_COMPARE(ended, 1);
    }
};

// Waits still pending when the application goes end with it: nothing else would ever resume
// them, and their coroutines would be kept for good.
int main(int argc, char *argv[])
{
    int result = 0;
    int ended = 0;
    {
        QCoreApplication app(argc, argv);
        TestWaitsEnd test;
        result = QTest::qExec(&test, argc, argv);

        countAfterWait(std::chrono::hours(1), ended);
        auto owner = std::make_unique<QObject>();
        countAfterDialog(*new MessageDialogState(QStringLiteral("Any"), QStringLiteral("Text"), owner.get()), ended);
        owner.reset();
        if (ended != 0) {
            std::fprintf(stderr, "FAIL: a wait ended before the application went\n");
            return 1;
        }
    }
    if (ended != 2) {
        std::fprintf(stderr, "FAIL: %d of 2 waits ended when the application went\n", ended);
        return 1;
    }
    return result;
}

#include "test_waits_end.moc"
