// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/single_instance.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

// The one navigation stack of the main window, by route name. The view's StackView follows
// its signals; screens (and tests) call it instead of touching the view.
class Navigator : public QObject, public SingleInstance<Navigator>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY currentRouteChanged)
    Q_PROPERTY(int depth READ depth NOTIFY currentRouteChanged)

public:
    // No default argument: QML 6.4 would build a second navigator of its own with a default
    // constructor instead of asking create() for this one.
    explicit Navigator(QObject *parent);

    // One line of the route table: the view a route shows (a file of the app's QML module)
    // and, for the screens still to come, the title their placeholder shows.
    struct Route
    {
        QString name;
        QString view;
        QString placeholderTitle;
    };

    // Every route the application knows, "/" first.
    static const QList<Route> &routes();

    // For the view's StackView: {"source": the view's URL, "properties": its initial
    // properties, the push's arguments among them}; empty for an unknown route.
    Q_INVOKABLE QVariantMap screenFor(const QString &route, const QVariantMap &arguments = {}) const;

    QString currentRoute() const { return m_stack.last(); }
    int depth() const { return int(m_stack.size()); }

    // An unknown route is refused with a diagnostic line; nothing moves. The arguments reach
    // the screen as initial properties (a screen declares them as required properties).
    Q_INVOKABLE void push(const QString &route, const QVariantMap &arguments = {});
    Q_INVOKABLE void replace(const QString &route);
    // Leaves the last screen in place.
    Q_INVOKABLE void pop();
    // Drops every screen and shows route alone, at once: nothing of what was shown stays
    // reachable, not even during a transition.
    void resetTo(const QString &route);

Q_SIGNALS:
    void pushed(const QString &route, const QVariantMap &arguments);
    void replaced(const QString &route);
    // The screen of closedRoute has gone; currentRoute is on top again. Screens below reload
    // what the closed one may have changed.
    void popped(const QString &closedRoute, const QString &currentRoute);
    void wasReset(const QString &route);
    void currentRouteChanged();

private:
    bool isKnown(const QString &route) const;

    QStringList m_stack{QStringLiteral("/")};
};
