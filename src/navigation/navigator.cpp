// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/navigator.h"

#include "core/diagnostics.h"

#include <QUrl>

// Holds the stack of route names and checks each requested route against one fixed table before
// touching it. An accepted move alters the stack first, then emits its own signal and then
// currentRouteChanged, so a listener that reads currentRoute or depth already sees the new state.
// The stack starts with "/" and no method here empties it, which is why last() is used without a
// check. screenFor is apart from the stack: it turns a name into a view and its properties.
Navigator::Navigator(QObject *parent)
    : QObject(parent)
{
}

const QList<Navigator::Route> &Navigator::routes()
{
    const auto screen = [](const char *route, const char *view) {
        return Route{QString::fromLatin1(route), QString::fromLatin1(view), QString()};
    };
    const auto placeholder = [](const char *route, const char *title) {
        return Route{QString::fromLatin1(route), QStringLiteral("screens/placeholders/PlaceholderScreen.qml"), QString::fromLatin1(title)};
    };
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Lookups stop at the first equal name, so a second entry with the same name would not
    // be reached.
    static const QList<Route> table{
        screen("/", "app/HomeRoute.qml"),
        screen("/login", "screens/login/LoginScreen.qml"),
        screen("/dashboard", "app/HomeRoute.qml"),
        screen("/pos", "screens/counter/PosHomeScreen.qml"),
        screen("/restaurant", "screens/floor/RestaurantScreen.qml"),
        screen("/restaurant/table", "screens/table/RestaurantTableScreen.qml"),
        screen("/invoices", "screens/records/InvoicesScreen.qml"),
        screen("/quotes", "screens/records/QuotesScreen.qml"),
        placeholder("/credit-notes", "Credit Notes"),
        screen("/products", "screens/records/ProductsScreen.qml"),
        screen("/clients", "screens/records/ClientsScreen.qml"),
        screen("/suppliers", "screens/records/SuppliersScreen.qml"),
        placeholder("/purchase-orders", "Purchase Orders"),
        placeholder("/delivery-orders", "Delivery Orders"),
        placeholder("/inventory", "Inventory"),
        placeholder("/payments", "Payments"),
        placeholder("/expenses", "Expenses"),
        screen("/reports", "screens/placeholders/ReportsScreen.qml"),
        placeholder("/consolidated", "Daily Consolidated"),
        placeholder("/stores", "Stores"),
        screen("/settings", "screens/settings/SettingsScreen.qml"),
        screen("/profile", "screens/placeholders/ProfileScreen.qml"),
    };
    return table;
}

QVariantMap Navigator::screenFor(const QString &route, const QVariantMap &arguments) const
{
    for (const Route &entry : routes()) {
        if (entry.name != route) {
            continue;
        }
        // The entry's own title and route go in after the caller's arguments and replace any of
        // the same name: "/inventory" always gets the title "Inventory".
        QVariantMap properties = arguments;
        if (!entry.placeholderTitle.isEmpty()) {
            properties.insert(QStringLiteral("title"), entry.placeholderTitle);
            properties.insert(QStringLiteral("route"), entry.name);
        }
        return {{QStringLiteral("source"), QUrl(QStringLiteral("qrc:/Tallyvane/") + entry.view)},
                {QStringLiteral("properties"), properties}};
    }
    return {};
}

bool Navigator::isKnown(const QString &route) const
{
    for (const Route &entry : routes()) {
        if (entry.name == route) {
            return true;
        }
    }
    Diagnostics::print(QStringLiteral("Unknown route: ") + route);
    return false;
}

void Navigator::push(const QString &route, const QVariantMap &arguments)
{
    if (!isKnown(route)) {
        return;
    }
    m_stack.append(route);
    Q_EMIT pushed(route, arguments);
    Q_EMIT currentRouteChanged();
}

void Navigator::replace(const QString &route)
{
    if (!isKnown(route)) {
        return;
    }
    m_stack.last() = route;
    Q_EMIT replaced(route);
    Q_EMIT currentRouteChanged();
}

void Navigator::pop()
{
    // The bottom entry stays, as currentRoute needs at least one.
    if (m_stack.size() < 2) {
        return;
    }
    // Taken off before the signal, so last() is the uncovered screen: "/" with "/pos" above it
    // emits popped("/pos", "/").
    const QString closed = m_stack.takeLast();
    Q_EMIT popped(closed, m_stack.last());
    Q_EMIT currentRouteChanged();
}

void Navigator::resetTo(const QString &route)
{
    if (!isKnown(route)) {
        return;
    }
    m_stack = {route};
    Q_EMIT wasReset(route);
    Q_EMIT currentRouteChanged();
}
