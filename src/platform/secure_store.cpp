// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/secure_store.h"

namespace {

// Holds the process-wide store pointer without owning it; setInstance() must run before
// instance().
SecureStore *s_instance = nullptr;

} // namespace

SecureStore &SecureStore::instance()
{
    Q_ASSERT(s_instance);
    return *s_instance;
}

void SecureStore::setInstance(SecureStore *store)
{
    s_instance = store;
}
