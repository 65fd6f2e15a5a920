// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/select_on_entry.h"

#include <QEvent>
#include <QQuickItem>

// Selects the field's text when focus arrives, and once more after the release if a press brought
// that focus. The event filter only takes notes and returns false, so the field still handles its
// events itself.
SelectOnEntry::SelectOnEntry(QObject *field)
    : QObject(field)
    , m_field(qobject_cast<QQuickItem *>(field))
{
    if (!m_field) {
        return;
    }
    connect(m_field, &QQuickItem::activeFocusChanged, this, [this](bool focused) {
        if (focused && m_enabled) {
            selectAll();
        }
    });
    m_field->installEventFilter(this);
}

void SelectOnEntry::setEnabled(bool enabled)
{
    if (enabled != m_enabled) {
        m_enabled = enabled;
        Q_EMIT enabledChanged();
    }
}

bool SelectOnEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || !m_enabled) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        // The filter runs before the field sees the press, so a missing focus here means this
        // press may bring it.
        m_focusedByPress = !m_field->hasActiveFocus();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (m_focusedByPress) {
            m_focusedByPress = false;
            // After the field has handled the release.
            QMetaObject::invokeMethod(this, &SelectOnEntry::selectAll, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return false;
}

void SelectOnEntry::selectAll()
{
    // The queued call may run after the focus has moved on.
    if (m_field->hasActiveFocus()) {
        QMetaObject::invokeMethod(m_field, "selectAll");
    }
}
