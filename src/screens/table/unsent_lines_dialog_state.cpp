// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/table/unsent_lines_dialog_state.h"

// Words the question for one or several unsent items and keeps the first answer given, stored
// before the dialog finishes so that the waiting operation can read it.
UnsentLinesDialogState::UnsentLinesDialogState(int itemCount, QObject *parent)
    : AwaitedDialogState(tr("Settle Bill"), parent)
    , m_text(itemCount == 1 ? tr("1 item was never sent to the kitchen")
                            : tr("%1 items were never sent to the kitchen").arg(itemCount))
{
}

void UnsentLinesDialogState::sendAndSettle()
{
    choose(Choice::SendAndSettle);
}

void UnsentLinesDialogState::settleWithoutSending()
{
    choose(Choice::SettleWithoutSending);
}

void UnsentLinesDialogState::choose(Choice choice)
{
    // A later tap cannot change the answer.
    if (!isFinished()) {
        m_choice = choice;
        finish();
    }
}
