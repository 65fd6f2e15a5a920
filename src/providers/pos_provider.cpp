#include "providers/pos_provider.h"

namespace {
PosProvider *s_instance = nullptr;
} // namespace

PosProvider::PosProvider(QObject *parent)
    : QObject(parent)
{
}

PosProvider *PosProvider::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(s_instance);
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

void PosProvider::setInstance(PosProvider *provider)
{
    s_instance = provider;
}
