// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/table/table_card_link.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>

// Hands every key press of a window to a card link, without taking it from the item with the
// focus: a keyboard-emulating reader types into whatever has the focus, and a focused text
// field would otherwise keep the reader's characters to itself. Keys typed inside a popup (a
// dialog's field) are a person's, not the reader's, and are left out. Stops with the listener.
class CardReaderKeyListener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(TableCardLink *cards READ cards WRITE setCards NOTIFY cardsChanged)
    // Off while the screen is covered by another.
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit CardReaderKeyListener(QObject *parent = nullptr);
    ~CardReaderKeyListener() override;

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    TableCardLink *cards() const { return m_cards; }
    void setCards(TableCardLink *cards);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

Q_SIGNALS:
    void windowChanged();
    void cardsChanged();
    void enabledChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickWindow> m_window;
    QPointer<TableCardLink> m_cards;
    bool m_enabled = true;
};
