// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QQmlEngine>

class QQuickItem;

// Attached to a text field a person is about to type over (a pre-filled amount): the field
// selects all its text when it takes the focus, by key or by a tap, so what is typed replaces
// it. A tap into a field that already has the focus only places the cursor.
class SelectOnEntry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to a text field")
    QML_ATTACHED(SelectOnEntry)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit SelectOnEntry(QObject *field);

    static SelectOnEntry *qmlAttachedProperties(QObject *field) { return new SelectOnEntry(field); }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

Q_SIGNALS:
    void enabledChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectAll();

    QQuickItem *m_field;
    bool m_enabled = false;
    // The press under way gave the field its focus: the press and release place the cursor
    // after the focus came, so the selection is made again once they are done.
    bool m_focusedByPress = false;
};
