// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/awaited_dialog_state.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

// Asked before a bill is settled while some of its items never reached the kitchen: send them
// first, settle without them being cooked, or neither ("Cancel", as is any other close).
class UnsentLinesDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    enum class Choice { SendAndSettle, SettleWithoutSending };

    UnsentLinesDialogState(int itemCount, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    Q_INVOKABLE void sendAndSettle();
    Q_INVOKABLE void settleWithoutSending();
    // None when cancelled or dismissed.
    const std::optional<Choice> &choice() const { return m_choice; }

private:
    void choose(Choice choice);

    QString m_text;
    std::optional<Choice> m_choice;
};
