#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// The one navigation stack of the main window, by route name. The view's StackView follows
// its signals; screens (and tests) call it instead of touching the view.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY currentRouteChanged)
    Q_PROPERTY(int depth READ depth NOTIFY currentRouteChanged)

public:
    // No default constructor: QML would build a navigator of its own with it instead of
    // asking create() for the application's one, and the views would not follow C++ calls.
    explicit Navigator(QObject *parent);

    static Navigator *create(QQmlEngine *, QJSEngine *);
    static Navigator &instance();
    static void setInstance(Navigator *navigator);

    // Every route the application knows, "/" first.
    static const QStringList &routes();

    QString currentRoute() const { return m_stack.last(); }
    int depth() const { return int(m_stack.size()); }

    // An unknown route is refused with a diagnostic line; nothing moves.
    Q_INVOKABLE void push(const QString &route);
    Q_INVOKABLE void replace(const QString &route);
    // Leaves the last screen in place.
    Q_INVOKABLE void pop();

Q_SIGNALS:
    void pushed(const QString &route);
    void replaced(const QString &route);
    void popped();
    void currentRouteChanged();

private:
    bool isKnown(const QString &route) const;

    QStringList m_stack{QStringLiteral("/")};
};
