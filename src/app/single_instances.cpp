// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/single_instances.h"

#include "navigation/navigator.h"
#include "navigation/terminal_home.h"
#include "platform/secure_store.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/storage_status.h"
#include "services/api_service.h"
#include "services/business_settings_store.h"
#include "services/database_helper.h"
#include "services/display_service.h"
#include "services/hardware_service.h"
#include "services/restaurant_order_queue.h"

// Hands over every pointer, null ones included: a member left unset replaces an object installed
// earlier with null. Only pointers are passed and this struct owns nothing, so whoever made the
// objects keeps them alive while they are installed. A new member needs its line here too.
void SingleInstances::install() const
{
    SecureStore::setInstance(store);
    ApiService::setInstance(api);
    DatabaseHelper::setInstance(database);
    DisplayService::setInstance(display);
    AuthProvider::setInstance(auth);
    PosProvider::setInstance(pos);
    Navigator::setInstance(navigator);
    HardwareService::setInstance(hardware);
    TerminalHome::setInstance(home);
    BusinessSettingsStore::setInstance(businessSettings);
    RestaurantOrderQueue::setInstance(restaurantQueue);
    StorageStatus::setInstance(storage);
}

void SingleInstances::clear()
{
    // A default-made struct holds only null pointers, so installing it resets each accessor, and
    // whatever install() covers is cleared as well.
    SingleInstances{}.install();
}
