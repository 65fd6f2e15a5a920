// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_config.h"

#include "core/diagnostics.h"
#include "core/private_files.h"
#include "platform/keychain_secure_store.h"
#include "platform/memory_secure_store.h"
#include "services/printer_hosts.h"

#include <QDateTime>
#include <QSettings>
#include <QUrl>

namespace {

const QString kBuiltInBaseUrlKey = QStringLiteral("api/built_in_base_url");
const QString kResolverBaseUrlKey = QStringLiteral("api/resolver_base_url");
const QString kHomeKey = QStringLiteral("terminal/home");
const QString kTouchKeyboardKey = QStringLiteral("terminal/touch_keyboard");

const QString kKeychainService = QStringLiteral("Tallyvane POS");

// The file holds every setting, so whoever installs the terminal finds them to edit.
QString settingOrDefault(QSettings &settings, const QString &key, const QString &fallback)
{
    // A key that is present but empty counts as set: it is kept and returned empty, not replaced
    // by the fallback.
    if (!settings.contains(key)) {
        settings.setValue(key, fallback);
    }
    return settings.value(key).toString();
}

QString environmentOr(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

TerminalHome::Kind homeFromText(const QString &text)
{
    // The match is exact, case included: "Retail" gets the warning and the restaurant floor.
    if (text == QLatin1String("retail")) {
        return TerminalHome::Kind::Retail;
    }
    if (text != QLatin1String("restaurant")) {
        Diagnostics::print(QStringLiteral("Warning: Unknown terminal home \"") + text
                           + QStringLiteral("\" (restaurant or retail); the restaurant floor is shown"));
    }
    return TerminalHome::Kind::Restaurant;
}

// A value that is no web address would only fail later as an unreachable server; said here by
// the setting that holds it (the variable overrides it).
void warnUnlessWebAddress(const QString &value, const QString &key, const char *variable)
{
    const QUrl url(value, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    if (!url.isValid() || !web || url.host().isEmpty()) {
        Diagnostics::print(QStringLiteral("Warning: The setting %1 (or %2) is not a web address: \"%3\"")
                               .arg(key, QString::fromLatin1(variable), value));
    }
}

// QSettings would rewrite a file it cannot parse with only what it could read: the file is
// kept aside instead, and a new one is written with the defaults.
void keepUnreadableFileAside(const QString &settingsFile)
{
    const QSettings probe(settingsFile, QSettings::IniFormat);
    probe.allKeys(); // the file is read, and its status known, on first use
    if (probe.status() != QSettings::FormatError) {
        return;
    }
    if (const std::optional<QString> keptAs =
            PrivateFiles::setAside(settingsFile, QStringLiteral("unreadable"), QDateTime::currentDateTime())) {
        Diagnostics::print(QStringLiteral("Warning: The settings file %1 could not be read. It is kept as %2; a new one "
                                          "is written with the defaults.")
                               .arg(settingsFile, *keptAs));
    } else {
        Diagnostics::print(QStringLiteral("Warning: The settings file %1 could not be read, nor set aside; the "
                                          "defaults are used.")
                               .arg(settingsFile));
    }
}

} // namespace

AppConfig::AppConfig(const QString &settingsFile)
{
    keepUnreadableFileAside(settingsFile);
    QSettings settings(settingsFile, QSettings::IniFormat);
    m_apiConfig.builtInBaseUrl = environmentOr(
        "TALLYVANE_API_URL", settingOrDefault(settings, kBuiltInBaseUrlKey, m_apiConfig.builtInBaseUrl));
    m_apiConfig.resolverBaseUrl = environmentOr(
        "TALLYVANE_RESOLVER_URL", settingOrDefault(settings, kResolverBaseUrlKey, m_apiConfig.resolverBaseUrl));
    warnUnlessWebAddress(m_apiConfig.builtInBaseUrl, kBuiltInBaseUrlKey, "TALLYVANE_API_URL");
    warnUnlessWebAddress(m_apiConfig.resolverBaseUrl, kResolverBaseUrlKey, "TALLYVANE_RESOLVER_URL");
    m_home = homeFromText(
        environmentOr("TALLYVANE_HOME", settingOrDefault(settings, kHomeKey, QStringLiteral("restaurant"))));
    // Read where printing happens; written here so that the key is there to fill in.
    settingOrDefault(settings, PrinterHosts::SettingsKey, QString());
    const QString touchKeyboard = settingOrDefault(settings, kTouchKeyboardKey, QStringLiteral("auto"));
    if (!touchKeyboardSettingFromText(touchKeyboard)) {
        Diagnostics::print(QStringLiteral("Warning: Unknown touch keyboard setting \"") + touchKeyboard
                           + QStringLiteral("\" (auto, on or off); auto is used"));
    }
    m_memorySecureStore = qEnvironmentVariable("TALLYVANE_SECURE_STORE") == QLatin1String("memory");

    settings.sync();
    if (settings.status() != QSettings::NoError || !PrivateFiles::restrict(settingsFile)) {
        // The terminal still runs on the defaults.
        Diagnostics::print(QStringLiteral("Warning: Could not write the settings file ") + settingsFile);
    }
}

TouchKeyboardSetting AppConfig::touchKeyboard(const QString &settingsFile)
{
    const QSettings settings(settingsFile, QSettings::IniFormat);
    return touchKeyboardSettingFromText(settings.value(kTouchKeyboardKey).toString())
        .value_or(TouchKeyboardSetting::Auto);
}

std::unique_ptr<SecureStore> AppConfig::createSecureStore() const
{
    if (m_memorySecureStore) {
        return std::make_unique<MemorySecureStore>();
    }
    return std::make_unique<KeychainSecureStore>(kKeychainService);
}
