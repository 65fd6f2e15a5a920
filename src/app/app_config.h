// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/touch_keyboard.h"
#include "core/settings_file.h"
#include "navigation/terminal_home.h"
#include "services/api_service.h"

#include <QString>

#include <memory>

class SecureStore;

// The implementer's settings: an INI file in the platform's config location, with
// environment variables on top (TALLYVANE_API_URL, TALLYVANE_RESOLVER_URL, TALLYVANE_HOME,
// TALLYVANE_SECURE_STORE=memory).
class AppConfig
{
public:
    // Reads settingsFile, writing the defaults into it on first use.
    explicit AppConfig(const QString &settingsFile = defaultSettingsFile());

    // terminal/touch_keyboard, read alone and quietly: the input method is chosen before the
    // application object, and so before anything else is read. Auto when unset or unknown.
    static TouchKeyboardSetting touchKeyboard(const QString &settingsFile = defaultSettingsFile());

    // Server client settings: the built-in development base URL and the resolver base URL.
    const ApiConfig &apiConfig() const { return m_apiConfig; }
    // The screen a signed-in user lands on ("restaurant" or "retail"); any other value is
    // reported once and taken as the restaurant floor.
    TerminalHome::Kind home() const { return m_home; }
    // The platform keychain, or an in-process store when TALLYVANE_SECURE_STORE=memory.
    std::unique_ptr<SecureStore> createSecureStore() const;

private:
    ApiConfig m_apiConfig;
    TerminalHome::Kind m_home = TerminalHome::Kind::Restaurant;
    bool m_memorySecureStore = false;
};
