// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <coroutine>
#include <vector>

// A dialog an operation of a screen waits for. The first answer counts. A dialog destroyed
// unanswered (its screen closed) ends the wait as if dismissed; the waiting operation then
// finds its screen gone and touches nothing.
class AwaitedDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    ~AwaitedDialogState() override;

    const QString &title() const { return m_title; }
    bool isFinished() const { return m_finished; }
    // Completes once the dialog is answered, dismissed or destroyed.
    QCoro::Task<> finished();
    // Closing the dialog without a choice.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void closed();

protected:
    AwaitedDialogState(QString title, QObject *parent);
    void finish();

private:
    struct Finishing;

    QString m_title;
    bool m_finished = false;
    // Operations waiting for the answer. Resumed from the event loop, not through a signal
    // of this object: a queued signal dies with a dialog destroyed unanswered.
    std::vector<std::coroutine_handle<>> m_waiting;
};

// A message with one "OK" button.
class MessageDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    MessageDialogState(QString title, QString text, QObject *parent = nullptr);

    const QString &text() const { return m_text; }

private:
    QString m_text;
};
