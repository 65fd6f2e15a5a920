// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/business_settings_store.h"

#include "core/errors.h"
#include "core/json_text.h"
#include "platform/secure_store.h"

#include <QSettings>

namespace {

// Loads and saves the business settings across two places: an INI file group and the secure store.
// load() reads the file, then asks the secure store about each name in secretKeys(); save() goes
// the other way round, secrets first. Both use that one list, so a new secret has to be added
// there.
BusinessSettingsStore *s_instance = nullptr;

const QString kGroup = QStringLiteral("business");

} // namespace

BusinessSettingsStore::BusinessSettingsStore(QString settingsFile, SecureStore &secrets)
    : m_settingsFile(std::move(settingsFile))
    , m_secrets(secrets)
{
}

BusinessSettingsStore &BusinessSettingsStore::instance()
{
    // setInstance() must have run before the first call.
    Q_ASSERT(s_instance);
    return *s_instance;
}

void BusinessSettingsStore::setInstance(BusinessSettingsStore *store)
{
    // Only the pointer is kept, so the caller still owns the store and must keep it alive.
    s_instance = store;
}

const QStringList &BusinessSettingsStore::secretKeys()
{
    static const QStringList keys{QStringLiteral("toyyibpay_secret_key"), QStringLiteral("wasms_api_key"),
                                  QStringLiteral("threesixty_api_key")};
    return keys;
}

QCoro::Task<BusinessSettingsStore::Loaded> BusinessSettingsStore::load()
{
    Loaded loaded;
    {
        QSettings file(m_settingsFile, QSettings::IniFormat);
        file.beginGroup(kGroup);
        for (const QString &key : file.childKeys()) {
            const QString value = file.value(key).toString();
            // The file holds text only, so "1" becomes a number while "0" stays the text "0".
            if (value == QLatin1String("1")) {
                loaded.settings[key.toStdString()] = 1;
            } else {
                loaded.settings[key.toStdString()] = value.toStdString();
            }
        }
    }
    for (const QString &key : secretKeys()) {
        auto reading = m_secrets.read(key);
        const std::optional<QString> secret = co_await std::move(reading);
        // An empty secret counts as not stored.
        if (secret && !secret->isEmpty()) {
            loaded.storedSecrets.append(key);
        }
    }
    co_return loaded;
}

QCoro::Task<> BusinessSettingsStore::save(Json settings, QHash<QString, QString> typedSecrets)
{
    for (auto it = typedSecrets.cbegin(); it != typedSecrets.cend(); ++it) {
        auto writing = m_secrets.write(it.key(), it.value());
        co_await std::move(writing);
    }
    QSettings file(m_settingsFile, QSettings::IniFormat);
    file.beginGroup(kGroup);
    for (const auto &[key, value] : settings.items()) {
        // A secret that arrives among the settings is left out of the file. Keys missing from
        // settings keep their old value, as the group is not cleared.
        if (!secretKeys().contains(QString::fromStdString(key))) {
            file.setValue(QString::fromStdString(key), JsonText::text(value));
        }
    }
    file.endGroup();
    // setValue() may only change memory; sync() writes to disk, so status() means something only
    // after it.
    file.sync();
    if (file.status() != QSettings::NoError) {
        throw AppException(QStringLiteral("The settings file %1 could not be written.").arg(m_settingsFile));
    }
}
