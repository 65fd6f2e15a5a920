// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "fake_secure_store.h"
#include "providers/auth_provider.h"
#include "screens/settings/settings_screen_state.h"
#include "services/api_service.h"
#include "services/business_settings_store.h"
#include "test_http_server.h"
#include "waits.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Drives the settings screen state against a real settings store, with a fake secure store and a
// local HTTP server behind it. Before each test a fresh set of objects is built and a session with
// edit_settings is signed in; afterwards they are torn down. Tests type into a state, run its open
// and save tasks to completion and then look at the notices, the fake store and the settings file.
// What one screen saved is checked by opening a second one on the same store. Permissions are
// taken from the sign-in, so a test that needs others signs in again before it opens a screen.
class TestSettingsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeSecureStore> m_secrets;
    std::unique_ptr<BusinessSettingsStore> m_store;
    // The session whose permissions decide who sees the settings.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<AuthProvider> m_auth;

    QString settingsFile() const { return m_dir->filePath(QStringLiteral("settings.ini")); }

    // Queues the login answer first, because the server has to have it ready when the request
    // arrives. The session gets exactly the permissions given here.
    void signInWith(const QStringList &permissions)
    {
        // Started as an array, so that an empty list goes out as [] and not as null.
        Json keys = Json::array();
        for (const QString &key : permissions) {
            keys.push_back(key.toStdString());
        }
        m_server->enqueue({.body = {{"token", "t"}, {"user", {{"name", "Aisyah"}, {"permissions", keys}}}}});
        QVERIFY(TestAwait::result(m_auth->login(m_server->url(), QStringLiteral("1001"), std::nullopt)));
    }

    // A state whose openTask has not been run; for tests that must look at it before or during the
    // load.
    std::unique_ptr<SettingsScreenState> screen()
    {
        return std::make_unique<SettingsScreenState>(*m_store, *m_auth, nullptr);
    }

    // Waits for the open task to end, not for it to succeed: with failing reads or without access
    // the returned state is still not loaded.
    std::unique_ptr<SettingsScreenState> openedScreen()
    {
        auto state = screen();
        TestAwait::result(state->openTask());
        return state;
    }

    // Something stored before the screen opens.
    void storeCompanyName()
    {
        // Goes to the store directly, past the screen's own checks, so it works whatever the
        // session may do. Tests that compare written keys call it before they take their snapshot.
        TestAwait::result(m_store->save({{"company_name", "Kedai Aisyah"}, {"tax_rate", "6"}}, {}));
    }

    QByteArray settingsFileText() const
    {
        // A missing or unreadable file gives an empty text, so a search for a stored value fails
        // the test cleanly.
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A save that was refused: no notice, no key written since, the stored settings untouched.
    void nothingWasSaved(const QSignalSpy &notices, const QStringList &keysWrittenBefore) const
    {
        // The check macros return from this helper only; the calling test carries on after a
        // failure here, though it is recorded.
        QVERIFY(notices.isEmpty());
        QCOMPARE(m_secrets->writtenKeys(), keysWrittenBefore);
        QVERIFY(settingsFileText().contains("Kedai Aisyah"));
    }

private Q_SLOTS:
    void init()
    {
        // The order matters: the store needs the directory's path and the secure store, the API
        // service needs the server's URL, and the auth provider needs the API service.
        m_dir = std::make_unique<QTemporaryDir>();
        m_secrets = std::make_unique<FakeSecureStore>();
        m_store = std::make_unique<BusinessSettingsStore>(settingsFile(), *m_secrets);
        m_server = std::make_unique<TestHttpServer>();
        m_api = std::make_unique<ApiService>(*m_secrets, ApiConfig{.builtInBaseUrl = m_server->url() + "/api/"});
        // The service finishes its own start before anything signs in through it.
        TestAwait::result(m_api->waitInit());
        m_auth = std::make_unique<AuthProvider>(*m_api, *m_secrets);
        signInWith({QStringLiteral("edit_settings")});
    }
    void cleanup()
    {
        // Reverse of the order in init(), so nothing is destroyed while an object that was built
        // on it still exists. The directory goes last because the settings file lies in it.
        m_auth.reset();
        m_api.reset();
        m_server.reset();
        m_store.reset();
        m_secrets.reset();
        m_dir.reset();
    }

    void nothingStored()
    {
        auto state = openedScreen();
        for (const QString &key : SettingsScreenState::textKeys()) {
            // With nothing stored, the tax rate is the one text that has a default; the others are
            // empty.
            QCOMPARE(state->text(key), key == QLatin1String("tax_rate") ? QStringLiteral("0.00") : QString());
        }
        QVERIFY(!state->sandboxMode());
        QVERIFY(!state->whatsappEnabled());
        QCOMPARE(state->whatsappProvider(), QStringLiteral("wasms"));
        QCOMPARE(state->providerIndex(), 0);
        QVERIFY(state->storedSecrets().isEmpty());
    }

    // A flag is on only for the number 1.
    void flags_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("1.0") << QByteArray("1.0") << true;
        QTest::newRow("true") << QByteArray("true") << false;
        QTest::newRow("2") << QByteArray("2") << false;
        QTest::newRow("text 1") << QByteArray("\"1\"") << false;
        QTest::newRow("0") << QByteArray("0") << false;
    }
    void flags()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        // Settings are handed to the state directly, without the open task, so the value's JSON
        // type arrives exactly as parsed: 1 is a number, "1" in quotes a text, true a boolean.
        SettingsScreenState state(*m_store, *m_auth, nullptr);
        const Json flag = Json::parse(value.toStdString());
        state.loadSettings({{"toyyibpay_sandbox_mode", flag}, {"wasms_enabled", flag}});
        QCOMPARE(state.sandboxMode(), on);
        QCOMPARE(state.whatsappEnabled(), on);
    }

    void unknownProviderChoosesNone()
    {
        SettingsScreenState state(*m_store, *m_auth, nullptr);
        state.loadSettings({{"whatsapp_provider", "twilio"}});
        // A name that is not among the providers selects no entry instead of falling back to the
        // first, and a valid choice afterwards still works.
        QCOMPARE(state.providerIndex(), -1);
        state.setWhatsappProvider(QStringLiteral("360messenger"));
        QCOMPARE(state.providerIndex(), 1);
    }

    // What is saved comes back; the keys only to the secure store, never into the file or
    // back onto the screen.
    void roundTripKeepsSecretsInTheSecureStore()
    {
        auto state = openedScreen();
        QSignalSpy notices(state.get(), &SettingsScreenState::notice);
        state->setText(QStringLiteral("company_name"), QStringLiteral("Kedai Aisyah"));
        state->setText(QStringLiteral("tax_rate"), QStringLiteral("6"));
        state->setText(QStringLiteral("toyyibpay_secret_key"), QStringLiteral("tp-SECRET-1"));
        state->setText(QStringLiteral("wasms_api_key"), QStringLiteral("wa-SECRET-2"));
        // The line break and the braces must survive the trip through the settings file.
        state->setText(QStringLiteral("whatsapp_receipt_template"), QStringLiteral("Thanks {client_name}!\nBye"));
        state->setSandboxMode(true);
        state->setWhatsappEnabled(true);
        state->setWhatsappProvider(QStringLiteral("360messenger"));

        TestAwait::result(state->saveSettings());

        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("Settings saved successfully"));
        QCOMPARE(m_secrets->stored(QStringLiteral("toyyibpay_secret_key")), QStringLiteral("tp-SECRET-1"));
        QCOMPARE(m_secrets->stored(QStringLiteral("wasms_api_key")), QStringLiteral("wa-SECRET-2"));
        // A key left blank is not stored at all, not even as an empty text.
        QCOMPARE(m_secrets->stored(QStringLiteral("threesixty_api_key")), std::nullopt);
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // Both typed keys contain SECRET, so one search finds either of them in the file. The next
        // check looks for setting names with api_key in them, which must not appear even without a
        // value.
        QVERIFY(!written.contains("SECRET"));
        QVERIFY(!written.contains("api_key"));
        QVERIFY(written.contains("Kedai Aisyah"));
        // Typed keys leave the screen once stored.
        QCOMPARE(state->text(QStringLiteral("toyyibpay_secret_key")), QString());

        auto reopened = openedScreen();
        QCOMPARE(reopened->text(QStringLiteral("company_name")), QStringLiteral("Kedai Aisyah"));
        QCOMPARE(reopened->text(QStringLiteral("tax_rate")), QStringLiteral("6"));
        QCOMPARE(reopened->text(QStringLiteral("whatsapp_receipt_template")), QStringLiteral("Thanks {client_name}!\nBye"));
        QVERIFY(reopened->sandboxMode());
        QVERIFY(reopened->whatsappEnabled());
        QCOMPARE(reopened->whatsappProvider(), QStringLiteral("360messenger"));
        QCOMPARE(reopened->text(QStringLiteral("toyyibpay_secret_key")), QString());
        // The reopened screen tells which keys exist without showing them. The list is compared in
        // order.
        QCOMPARE(reopened->storedSecrets(),
                 (QStringList{QStringLiteral("toyyibpay_secret_key"), QStringLiteral("wasms_api_key")}));

        // Saving again without typing a key keeps the stored one; clearing a flag writes 0.
        reopened->setSandboxMode(false);
        TestAwait::result(reopened->saveSettings());
        QCOMPARE(m_secrets->stored(QStringLiteral("toyyibpay_secret_key")), QStringLiteral("tp-SECRET-1"));
        QVERIFY(!openedScreen()->sandboxMode());
    }

    // A key the secure store refuses: no success, and nothing of the form written.
    void failedSaveSaysSo()
    {
        auto state = openedScreen();
        QSignalSpy notices(state.get(), &SettingsScreenState::notice);
        // Only this key is refused. The company name is filled in as well, to show that it is held
        // back too.
        m_secrets->failWritesTo(QStringLiteral("wasms_api_key"));
        state->setText(QStringLiteral("company_name"), QStringLiteral("Kedai Aisyah"));
        state->setText(QStringLiteral("wasms_api_key"), QStringLiteral("wa-SECRET-2"));

        TestAwait::result(state->saveSettings());

        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().at(0).toString().startsWith(QStringLiteral("Settings could not be saved: ")));
        // The directory starts out empty, so the file would exist if any part of the form had
        // reached it.
        QVERIFY(!QFile::exists(settingsFile()));
        // The refused key stays in its field, so the user can try again without retyping it, and
        // the saving state has ended.
        QCOMPARE(state->text(QStringLiteral("wasms_api_key")), QStringLiteral("wa-SECRET-2"));
        QVERIFY(!state->isSaving());
    }

    // A keychain that is slow to answer: nothing can be saved over the stored settings until
    // they are on the form.
    void saveWaitsForTheLoad()
    {
        storeCompanyName();
        m_secrets->holdReads(true);
        // Not openedScreen(): that waits for the open task, which cannot end while the reads are
        // held.
        auto state = screen();
        QSignalSpy notices(state.get(), &SettingsScreenState::notice);
        const QStringList written = m_secrets->writtenKeys();
        auto opening = TestAwait::start(state->openTask());
        QVERIFY(!state->isLoaded());
        QVERIFY(!state->canSave());

        // The save ends at once with no notice; it is dropped, not queued until the load is done.
        TestAwait::result(state->saveSettings());

        nothingWasSaved(notices, written);
        // Holding is switched off before the release, so that reads made after it are not held in
        // turn.
        m_secrets->holdReads(false);
        m_secrets->release();
        QVERIFY(QTest::qWaitFor([&] { return opening->done; }, TestWaits::BoundMs));
        QVERIFY(state->isLoaded());
        QCOMPARE(state->text(QStringLiteral("company_name")), QStringLiteral("Kedai Aisyah"));
        QVERIFY(state->canSave());
        TestAwait::result(state->saveSettings());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("Settings saved successfully"));
        QVERIFY(settingsFileText().contains("Kedai Aisyah"));
    }

    // A keychain that refuses: the form says so, and Save stays off.
    void failedLoadSaysSoAndNeverSaves()
    {
        storeCompanyName();
        m_secrets->failReads(QStringLiteral("The keyring is locked."));
        const QStringList written = m_secrets->writtenKeys();
        auto state = openedScreen();
        // Created after the load, so it records only what the save attempt below emits.
        QSignalSpy notices(state.get(), &SettingsScreenState::notice);

        QCOMPARE(state->loadFailure(), QStringLiteral("Settings could not be read: The keyring is locked."));
        QVERIFY(!state->isLoaded());
        QVERIFY(!state->canSave());
        TestAwait::result(state->saveSettings());

        nothingWasSaved(notices, written);
    }

    // The settings are for those who may edit them, in the server's key form.
    void onlyThoseWhoMayEditSeeThem_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("access");
        QTest::newRow("edit_settings") << QStringList{QStringLiteral("edit_settings")} << true;
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("viewing is not editing") << QStringList{QStringLiteral("view_settings")} << false;
        QTest::newRow("not the server's key form") << QStringList{QStringLiteral("manage_settings")} << false;
    }
    void onlyThoseWhoMayEditSeeThem()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, access);
        storeCompanyName();
        // Replaces the session from init(), which may edit. It has to happen before the screen
        // opens.
        signInWith(permissions);

        auto state = openedScreen();

        QCOMPARE(state->hasAccess(), access);
        QCOMPARE(state->isLoaded(), access);
        QCOMPARE(state->canSave(), access);
        // Without access the secure store must not even be asked for the keys: the sum stays 0.
        // With access at least one read is expected, but not how many.
        int reads = 0;
        for (const QString &key : BusinessSettingsStore::secretKeys()) {
            reads += m_secrets->readCount(key);
        }
        QCOMPARE(reads > 0, access);
        QCOMPARE(state->text(QStringLiteral("company_name")), access ? QStringLiteral("Kedai Aisyah") : QString());
    }

    // Hidden fields keep their text: switching providers changes only which are shown.
    void switchingProviderKeepsTexts()
    {
        auto state = openedScreen();
        state->setText(QStringLiteral("wasms_device_id"), QStringLiteral("dev-9"));
        state->setWhatsappProvider(QStringLiteral("360messenger"));
        state->setWhatsappProvider(QStringLiteral("wasms"));
        QCOMPARE(state->text(QStringLiteral("wasms_device_id")), QStringLiteral("dev-9"));
    }
};

// Needs an event loop but no display, so it also runs where there is no window system.
QTEST_GUILESS_MAIN(TestSettingsScreen)
#include "test_settings_screen.moc"
