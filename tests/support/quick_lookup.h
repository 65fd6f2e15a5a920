// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

// Finds view items by objectName for view tests, popups included (they live in the window's
// overlay, under its content item).
namespace QuickLookup {

inline QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root) {
        return found;
    }
    if (root->objectName() == name) {
        found << root;
    }
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        found << itemsNamed(child, name);
    }
    return found;
}

// The one item of that name, or null when there is none or more than one.
inline QQuickItem *itemNamed(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = itemsNamed(root, name);
    return found.size() == 1 ? found.first() : nullptr;
}

inline QQuickItem *itemNamed(QQuickWindow &window, const QString &name)
{
    return itemNamed(window.contentItem(), name);
}

// The one visible item of that name (screens left in a navigation stack stay in the tree).
inline QQuickItem *visibleItemNamed(QQuickWindow &window, const QString &name)
{
    QQuickItem *visible = nullptr;
    for (QQuickItem *item : itemsNamed(window.contentItem(), name)) {
        if (item->isVisible()) {
            if (visible) {
                return nullptr;
            }
            visible = item;
        }
    }
    return visible;
}

inline QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

} // namespace QuickLookup
