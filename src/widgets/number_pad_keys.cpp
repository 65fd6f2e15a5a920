// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/number_pad_keys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QQuickItem>

namespace {

// Kept on the field itself, so it goes with it.
constexpr char ServedProperty[] = "_tallyvanePadServed";

// Sends a press and its release synchronously, so the field has handled both on return, and
// successive calls act in order.
void sendKey(QQuickItem *field, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(field, &release);
}

} // namespace

void NumberPadKeys::press(QQuickItem *field, const QString &key)
{
    if (!field || !field->isEnabled()) {
        return;
    }
    // Must precede the key: a field with SelectOnEntry enabled selects its text as the focus
    // arrives, and the key then replaces it.
    if (!field->hasActiveFocus()) {
        field->forceActiveFocus(Qt::OtherFocusReason);
    }
    if (key == QLatin1String("backspace")) {
        sendKey(field, Qt::Key_Backspace);
    } else if (key == QLatin1String("clear")) {
        // Select all, then delete the selection, so the field sees an edit as from typing.
        sendKey(field, Qt::Key_A, Qt::ControlModifier);
        sendKey(field, Qt::Key_Backspace);
    } else if (key == QLatin1String(".")) {
        sendKey(field, Qt::Key_Period, Qt::NoModifier, key);
    } else if (key.size() == 1 && key.front().isDigit()) {
        // For "7", digitValue() is 7 and Qt::Key_0 + 7 is Qt::Key_7; the text carries the
        // character to insert.
        sendKey(field, Qt::Key_0 + key.front().digitValue(), Qt::NoModifier, key);
    }
}

void NumberPadKeys::serve(QQuickItem *field, bool served)
{
    // Repeating the current state does nothing.
    if (!field || NumberPadKeys::served(field) == served) {
        return;
    }
    field->setProperty(ServedProperty, served);
    // A field that cannot be edited takes no input method either way.
    const bool readOnly = field->property("readOnly").toBool();
    field->setFlag(QQuickItem::ItemAcceptsInputMethod, !served && !readOnly);
    // The input method deals with the focused item only; it is told to ask again whether input is
    // accepted, and a keyboard already up is hidden.
    if (field->hasActiveFocus()) {
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
        if (served) {
            QGuiApplication::inputMethod()->hide();
        }
    }
}

bool NumberPadKeys::served(const QQuickItem *item)
{
    return item && item->property(ServedProperty).toBool();
}
