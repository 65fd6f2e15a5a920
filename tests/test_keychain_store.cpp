// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "platform/keychain_secure_store.h"

#include <QTest>
#include <QUuid>

// Runs against a real Secret Service (gnome-keyring started by with_keyring.sh).
class TestKeychainStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writeReadRemove()
    {
        // A random service name for this run: entries left by an earlier one cannot be found, so
        // the first read below can expect nothing.
        KeychainSecureStore store(QStringLiteral("Tallyvane POS test ") + QUuid::createUuid().toString());
        QCOMPARE(TestAwait::result(store.read("auth_token")), std::nullopt);
        // The é is outside ASCII, so the read also shows that the token's encoding survives
        // storage.
        TestAwait::result(store.write("auth_token", "tok-é-1"));
        QCOMPARE(TestAwait::result(store.read("auth_token")), std::optional<QString>("tok-é-1"));
        // Writing to a key that is taken replaces its value: the next read gives only "tok-2".
        TestAwait::result(store.write("auth_token", "tok-2"));
        QCOMPARE(TestAwait::result(store.read("auth_token")), std::optional<QString>("tok-2"));
        TestAwait::result(store.remove("auth_token"));
        QCOMPARE(TestAwait::result(store.read("auth_token")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "test_keychain_store.moc"
