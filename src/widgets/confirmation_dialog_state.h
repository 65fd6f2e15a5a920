// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

// A yes/no question an operation waits for: the view shows it with "Cancel" and a red confirming
// button; closing it any other way answers no. Tests answer it by calling answer().
class ConfirmationDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)

public:
    ConfirmationDialogState(QString title, QString text, QString confirmText, QObject *parent = nullptr);

    const QString &title() const { return m_title; }
    const QString &text() const { return m_text; }
    const QString &confirmText() const { return m_confirmText; }

    // The first answer counts; later ones are ignored.
    Q_INVOKABLE void answer(bool confirmed);
    // Completes with the answer.
    QCoro::Task<bool> confirmed();

Q_SIGNALS:
    void answered(bool confirmed);

private:
    QString m_title;
    QString m_text;
    QString m_confirmText;
    std::optional<bool> m_answer;
};
