// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/table/card_reader_key_listener.h"

#include <QKeyEvent>
#include <QQuickItem>

namespace {

// Whether the item lives inside a popup, whose content the window's overlay holds.
bool isInPopup(const QQuickItem *item)
{
    // Climbs the visual parents. With no focused item the loop does not run and the answer is
    // false, so a reader's keys still count when nothing has the focus.
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickOverlay")) {
            return true;
        }
    }
    return false;
}

} // namespace

CardReaderKeyListener::CardReaderKeyListener(QObject *parent)
    : QObject(parent)
{
}

CardReaderKeyListener::~CardReaderKeyListener()
{
    // The QPointer is null when the window was destroyed first, and then there is no filter left
    // to remove.
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

void CardReaderKeyListener::setWindow(QQuickWindow *window)
{
    if (window == m_window) {
        return;
    }
    // The filter leaves the old window before the pointer moves on, because afterwards nothing
    // here remembers that window.
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
    }
    Q_EMIT windowChanged();
}

void CardReaderKeyListener::setCards(TableCardLink *cards)
{
    if (cards != m_cards) {
        m_cards = cards;
        Q_EMIT cardsChanged();
    }
}

void CardReaderKeyListener::setEnabled(bool enabled)
{
    if (enabled != m_enabled) {
        m_enabled = enabled;
        Q_EMIT enabledChanged();
    }
}

bool CardReaderKeyListener::eventFilter(QObject *watched, QEvent *event)
{
    // The comparison with m_window comes before activeFocusItem: watched is a live object, so a
    // match also proves the window pointer is not null.
    if (event->type() == QEvent::KeyPress && watched == m_window && m_enabled && m_cards
        && !isInPopup(m_window->activeFocusItem())) {
        const auto *key = static_cast<QKeyEvent *>(event);
        m_cards->handleKeyEvent(key->isAutoRepeat(), key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter,
                                 key->text());
    }
    // The focused item still gets the key.
    return false;
}
