// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>

// What a number pad's key does to its field: the key presses a keyboard would send, so the
// field's validator, its edit signals and its selection apply as they do to typing.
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
};
