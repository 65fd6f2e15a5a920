// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJSEngine>

class QQmlEngine;

// For a class T with one object, which the composition root (or a test) makes and hands over:
// instance() for C++ callers, and create() for QML_SINGLETON, which then takes that same
// object instead of building one of its own. T derives from SingleInstance<T>.
template<typename T>
class SingleInstance
{
public:
    static T &instance()
    {
        Q_ASSERT(s_instance);
        return *s_instance;
    }

    static void setInstance(T *instance) { s_instance = instance; }

    // QML must never delete it.
    static T *create(QQmlEngine *, QJSEngine *)
    {
        Q_ASSERT(s_instance);
        QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
        return s_instance;
    }

private:
    static inline T *s_instance = nullptr;
};
