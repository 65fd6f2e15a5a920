// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/awaited_dialog_state.h"

#include "core/delay.h"

AwaitedDialogState::AwaitedDialogState(QString title, QObject *parent)
    : QObject(parent)
    , m_title(std::move(title))
{
}

AwaitedDialogState::~AwaitedDialogState()
{
    // The operation waiting for it must not wait for ever.
    finish();
}

struct AwaitedDialogState::Finishing
{
    AwaitedDialogState &dialog;

    bool await_ready() const noexcept { return dialog.m_finished; }
    void await_suspend(std::coroutine_handle<> waiting) { dialog.m_waiting.push_back(waiting); }
    void await_resume() const noexcept {}
};

QCoro::Task<> AwaitedDialogState::finished()
{
    co_await Finishing{*this};
}

void AwaitedDialogState::dismiss()
{
    finish();
}

void AwaitedDialogState::finish()
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    for (const std::coroutine_handle<> waiting : std::exchange(m_waiting, {})) {
        // Later, from the event loop: the dialog may be in the middle of its own destruction.
        resumeAfter(std::chrono::milliseconds(0), waiting);
    }
    Q_EMIT closed();
}

MessageDialogState::MessageDialogState(QString title, QString text, QObject *parent)
    : AwaitedDialogState(std::move(title), parent)
    , m_text(std::move(text))
{
}
