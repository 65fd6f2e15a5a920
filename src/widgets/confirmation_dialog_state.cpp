// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/confirmation_dialog_state.h"

#include <QCoroSignal>

// Keeps one optional answer: answer() stores it before emitting answered, and confirmed() waits
// for that signal only while none is stored, so an answer given before the wait starts is not
// missed.
ConfirmationDialogState::ConfirmationDialogState(QString title, QString text, QString confirmText, QObject *parent)
    : QObject(parent)
    , m_title(std::move(title))
    , m_text(std::move(text))
    , m_confirmText(std::move(confirmText))
{
}

void ConfirmationDialogState::answer(bool confirmed)
{
    if (m_answer) {
        return;
    }
    m_answer = confirmed;
    Q_EMIT answered(confirmed);
}

QCoro::Task<bool> ConfirmationDialogState::confirmed()
{
    if (!m_answer) {
        co_await qCoro(this, &ConfirmationDialogState::answered);
    }
    co_return m_answer.value_or(false);
}
