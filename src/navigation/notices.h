// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

// The one channel of transient notices at the bottom of the main window. Screen states emit
// their own notice signal; their views pass it on here, and the window's snackbar shows it.
class Notices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int DefaultDurationMs = 4000;

    using QObject::QObject;

    // A duration of 0 or less means the default, and so does an invalid colour: passed on as it
    // is, an invalid colour would reach QML as opaque black.
    Q_INVOKABLE void show(const QString &text, int durationMs = DefaultDurationMs, const QColor &colour = QColor());

Q_SIGNALS:
    void shown(const QString &text, int durationMs, const QColor &colour);
};
