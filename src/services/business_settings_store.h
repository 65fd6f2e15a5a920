// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class SecureStore;

// Where the business settings live: the secrets (payment gateway and WhatsApp keys) in the
// secure store only, everything else in the settings file's [business] group. A secret is
// never read back for showing: only whether one is stored.
class BusinessSettingsStore
{
public:
    BusinessSettingsStore(QString settingsFile, SecureStore &secrets);

    // The application's one store, made at start-up.
    static BusinessSettingsStore &instance();
    static void setInstance(BusinessSettingsStore *store);

    // The keys kept in the secure store.
    static const QStringList &secretKeys();

    struct Loaded
    {
        // The file's settings; "1" comes back as the number 1, every other value as its text.
        Json settings = Json::object();
        // The secret keys that have a value stored.
        QStringList storedSecrets;
    };
    // Throws SecureStoreError when the secure store cannot be asked.
    QCoro::Task<Loaded> load();
    // Writes the typed secrets first (a key without a value here stays as stored), then the
    // file. Throws when either cannot be written; nothing of the file is written when a
    // secret could not be.
    QCoro::Task<> save(Json settings, QHash<QString, QString> typedSecrets);

private:
    QString m_settingsFile;
    SecureStore &m_secrets;
};
