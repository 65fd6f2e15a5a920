// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ApiService;
class AuthProvider;
class BusinessSettingsStore;
class DatabaseHelper;
class DisplayService;
class HardwareService;
class Navigator;
class PosProvider;
class RestaurantOrderQueue;
class SecureStore;
class StorageStatus;
class TerminalHome;

// The process-wide single objects that screens reach through their instance() accessors.
// main installs the program's own; tests and the screenshot tool install theirs the same way.
struct SingleInstances
{
    SecureStore *store = nullptr;
    ApiService *api = nullptr;
    DatabaseHelper *database = nullptr;
    DisplayService *display = nullptr;
    AuthProvider *auth = nullptr;
    PosProvider *pos = nullptr;
    Navigator *navigator = nullptr;
    HardwareService *hardware = nullptr;
    TerminalHome *home = nullptr;
    BusinessSettingsStore *businessSettings = nullptr;
    RestaurantOrderQueue *restaurantQueue = nullptr;
    StorageStatus *storage = nullptr;

    void install() const;
    // Forgets them all, so that nothing reaches objects that are about to go.
    static void clear();
};
