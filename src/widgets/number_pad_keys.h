// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>

// What a number pad does to its fields: its keys are the key presses a keyboard would send, so
// the field's validator, its edit signals and its selection apply as they do to typing; and a
// field the pad serves never raises the on-screen keyboard, whose keys would rise over the pad's.
class NumberPadKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // key is a digit, ".", "backspace" or "clear". A field without the focus takes it first,
    // so a pre-filled one is typed over.
    Q_INVOKABLE static void press(QQuickItem *field, const QString &key);

    // While served, the field takes no input method; a hardware keyboard still types into it.
    Q_INVOKABLE static void serve(QQuickItem *field, bool served);
    // Whether a shown pad serves item.
    Q_INVOKABLE static bool served(const QQuickItem *item);
};
