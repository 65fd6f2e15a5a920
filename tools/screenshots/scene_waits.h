// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

class QQuickItem;
class QQuickView;

// Finding the items of a shown view and waiting for them, for scenes that prepare their window.

// Every item of that objectName under root, root included.
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name);

// Polls until done() or 5 s have passed; a scene that never gets there is taken as it is.
QCoro::Task<> waitUntil(std::function<bool()> done);

// Until the popup of that objectName has finished opening.
QCoro::Task<> waitForPopup(QQuickView *view, const char *name);
