#include "navigation/terminal_home.h"

namespace {
TerminalHome *s_instance = nullptr;
} // namespace

TerminalHome::TerminalHome(Kind kind, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{
}

TerminalHome *TerminalHome::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(s_instance);
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

TerminalHome &TerminalHome::instance()
{
    Q_ASSERT(s_instance);
    return *s_instance;
}

void TerminalHome::setInstance(TerminalHome *home)
{
    s_instance = home;
}

QString TerminalHome::route() const
{
    return isRetail() ? QStringLiteral("/pos") : QStringLiteral("/restaurant");
}
