// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene_waits.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickView>

#include <chrono>

using namespace std::chrono_literals;

// Finds items by walking the visual tree depth first, a parent before its children, and waits by
// polling. waitForPopup rests on waitUntil, which returns nothing, so callers can't tell a timeout
// from success.
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (root->objectName() == name) {
        found << root;
    }
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        found << itemsNamed(child, name);
    }
    return found;
}

QCoro::Task<> waitUntil(std::function<bool()> done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 5000) {
        co_await QCoro::sleepFor(20ms);
    }
}

QCoro::Task<> waitForPopup(QQuickView *view, const char *name)
{
    QObject *root = view->rootObject();
    auto opening = waitUntil([root, name] {
        // Looked up again on each poll, since the popup may not exist at first.
        const QObject *popup = root->findChild<QObject *>(QLatin1String(name));
        return popup && popup->property("opened").toBool();
    });
    co_await std::move(opening);
}
