#include "scene_waits.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QQuickItem>

#include <chrono>

using namespace std::chrono_literals;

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
