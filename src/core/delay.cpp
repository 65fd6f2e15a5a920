// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/delay.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QTimerEvent>

#include <utility>

namespace {

// Suspends a coroutine for a time by keeping its handle in a timer object that is a child of the
// application. waitFor awaits a Waiting, which passes the handle to resumeAfter, which makes the
// PendingResume; its timer event or its destructor then resumes the coroutine, whichever comes
// first. Once the application is closing or gone, no timer is made and the coroutine goes on at
// once.
bool applicationGone()
{
    return QCoreApplication::closingDown() || !QCoreApplication::instance();
}

// Owned by the application, so that its end still resumes what waits.
class PendingResume : public QObject
{
public:
    PendingResume(std::chrono::milliseconds duration, std::coroutine_handle<> waiting)
        : QObject(QCoreApplication::instance())
        , m_waiting(waiting)
    {
        m_timer.start(int(duration.count()), this);
    }
    ~PendingResume() override { resume(); }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != m_timer.timerId()) {
            QObject::timerEvent(event);
            return;
        }
        m_timer.stop();
        // This only queues the deletion, so the object is still there while the resumed code runs
        // inside this event.
        deleteLater();
        resume();
    }

private:
    void resume()
    {
        // The handle is emptied before it is resumed, so the destructor that follows a timer event
        // finds nothing and the coroutine is not resumed twice.
        if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {})) {
            waiting.resume();
        }
    }

    QBasicTimer m_timer;
    std::coroutine_handle<> m_waiting;
};

struct Waiting
{
    std::chrono::milliseconds duration;

    // With no application left there is no event loop to wait in.
    bool await_ready() const noexcept { return applicationGone(); }
    void await_suspend(std::coroutine_handle<> waiting) const { resumeAfter(duration, waiting); }
    void await_resume() const noexcept {}
};

} // namespace

void resumeAfter(std::chrono::milliseconds duration, std::coroutine_handle<> waiting)
{
    if (applicationGone()) {
        waiting.resume();
        return;
    }
    new PendingResume(duration, waiting);
}

QCoro::Task<> waitFor(std::chrono::milliseconds duration)
{
    co_await Waiting{duration};
}
