/*
 * Keeps the main window's screens as a stack of route names and announces each change, so that a
 * view can follow without being called. Pushing and replacing go through only for routes in the
 * fixed table. The stack is changed first, then the signal for that move is emitted, then
 * currentRouteChanged, so handlers already read the new route and depth. C++ and QML share one
 * registered object, which has to be set before either asks for it.
 */
#include "app/navigator.h"

#include "core/diagnostics.h"

namespace {
Navigator *s_instance = nullptr;
} // namespace

Navigator::Navigator(QObject *parent)
    : QObject(parent)
{
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(s_instance);
    // Without this the QML engine would take the returned singleton as its own and delete it,
    // although its lifetime is managed in C++.
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

Navigator &Navigator::instance()
{
    Q_ASSERT(s_instance);
    return *s_instance;
}

void Navigator::setInstance(Navigator *navigator)
{
    s_instance = navigator;
}

const QStringList &Navigator::routes()
{
    // A route missing from this table is refused by push and replace, so a new screen needs its
    // entry here.
    static const QStringList table{
        QStringLiteral("/"),          QStringLiteral("/login"),           QStringLiteral("/dashboard"),
        QStringLiteral("/pos"),       QStringLiteral("/restaurant"),      QStringLiteral("/invoices"),
        QStringLiteral("/quotes"),    QStringLiteral("/credit-notes"),    QStringLiteral("/products"),
        QStringLiteral("/clients"),   QStringLiteral("/suppliers"),       QStringLiteral("/purchase-orders"),
        QStringLiteral("/delivery-orders"), QStringLiteral("/inventory"), QStringLiteral("/payments"),
        QStringLiteral("/expenses"),  QStringLiteral("/reports"),         QStringLiteral("/consolidated"),
        QStringLiteral("/stores"),    QStringLiteral("/settings"),        QStringLiteral("/profile"),
    };
    return table;
}

bool Navigator::isKnown(const QString &route) const
{
    if (routes().contains(route)) {
        return true;
    }
    Diagnostics::print(QStringLiteral("Unknown route: ") + route);
    return false;
}

void Navigator::push(const QString &route)
{
    if (!isKnown(route)) {
        return;
    }
    m_stack.append(route);
    Q_EMIT pushed(route);
    Q_EMIT currentRouteChanged();
}

void Navigator::replace(const QString &route)
{
    if (!isKnown(route)) {
        return;
    }
    // last() always has an entry to overwrite: the stack starts with "/" and pop() keeps the last
    // one. The depth stays the same.
    m_stack.last() = route;
    Q_EMIT replaced(route);
    Q_EMIT currentRouteChanged();
}

void Navigator::pop()
{
    // currentRoute() reads the last entry, so the stack must not become empty. At depth 1 nothing
    // is removed and no signal is sent.
    if (m_stack.size() < 2) {
        return;
    }
    m_stack.removeLast();
    Q_EMIT popped();
    Q_EMIT currentRouteChanged();
}
