// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQuickView;

// What one picture shows: a QML view with its initial properties, and whatever those
// properties point to (kept alive until the picture is taken).
struct SceneSetup
{
    QUrl view;
    QVariantMap properties;
    std::shared_ptr<void> owner;
    QSize size{1920, 1080};
    // Runs once the window is shown, before the picture (sign in, open a drawer, ...).
    std::function<QCoro::Task<>(QQuickView &)> prepare;
};

// A named picture; the name is the PNG file's base name.
struct Scene
{
    QString name;
    std::function<SceneSetup()> setup;
};
