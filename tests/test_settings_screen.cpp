#include "await_task.h"
#include "fake_secure_store.h"
#include "screens/settings/settings_screen_state.h"
#include "services/business_settings_store.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestSettingsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeSecureStore> m_secrets;
    std::unique_ptr<BusinessSettingsStore> m_store;

    QString settingsFile() const { return m_dir->filePath(QStringLiteral("settings.ini")); }

    std::unique_ptr<SettingsScreenState> openedScreen()
    {
        auto state = std::make_unique<SettingsScreenState>(*m_store, nullptr);
        TestAwait::result(state->_open());
        return state;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_secrets = std::make_unique<FakeSecureStore>();
        m_store = std::make_unique<BusinessSettingsStore>(settingsFile(), *m_secrets);
    }
    void cleanup()
    {
        m_store.reset();
        m_secrets.reset();
        m_dir.reset();
    }

    void nothingStored()
    {
        auto state = openedScreen();
        for (const QString &key : SettingsScreenState::textKeys()) {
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
        SettingsScreenState state(*m_store, nullptr);
        const Json flag = Json::parse(value.toStdString());
        state._loadSettings({{"toyyibpay_sandbox_mode", flag}, {"wasms_enabled", flag}});
        QCOMPARE(state.sandboxMode(), on);
        QCOMPARE(state.whatsappEnabled(), on);
    }

    void unknownProviderChoosesNone()
    {
        SettingsScreenState state(*m_store, nullptr);
        state._loadSettings({{"whatsapp_provider", "twilio"}});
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
        state->setText(QStringLiteral("whatsapp_receipt_template"), QStringLiteral("Thanks {client_name}!\nBye"));
        state->setSandboxMode(true);
        state->setWhatsappEnabled(true);
        state->setWhatsappProvider(QStringLiteral("360messenger"));

        TestAwait::result(state->_saveSettings());

        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("Settings saved successfully"));
        QCOMPARE(m_secrets->stored(QStringLiteral("toyyibpay_secret_key")), QStringLiteral("tp-SECRET-1"));
        QCOMPARE(m_secrets->stored(QStringLiteral("wasms_api_key")), QStringLiteral("wa-SECRET-2"));
        QCOMPARE(m_secrets->stored(QStringLiteral("threesixty_api_key")), std::nullopt);
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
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
        QCOMPARE(reopened->storedSecrets(),
                 (QStringList{QStringLiteral("toyyibpay_secret_key"), QStringLiteral("wasms_api_key")}));

        // Saving again without typing a key keeps the stored one; clearing a flag writes 0.
        reopened->setSandboxMode(false);
        TestAwait::result(reopened->_saveSettings());
        QCOMPARE(m_secrets->stored(QStringLiteral("toyyibpay_secret_key")), QStringLiteral("tp-SECRET-1"));
        QVERIFY(!openedScreen()->sandboxMode());
    }

    // A key the secure store refuses: no success, and nothing of the form written.
    void failedSaveSaysSo()
    {
        auto state = openedScreen();
        QSignalSpy notices(state.get(), &SettingsScreenState::notice);
        m_secrets->failWritesTo(QStringLiteral("wasms_api_key"));
        state->setText(QStringLiteral("company_name"), QStringLiteral("Kedai Aisyah"));
        state->setText(QStringLiteral("wasms_api_key"), QStringLiteral("wa-SECRET-2"));

        TestAwait::result(state->_saveSettings());

        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().at(0).toString().startsWith(QStringLiteral("Settings could not be saved: ")));
        QVERIFY(!QFile::exists(settingsFile()));
        QCOMPARE(state->text(QStringLiteral("wasms_api_key")), QStringLiteral("wa-SECRET-2"));
        QVERIFY(!state->isSaving());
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

QTEST_GUILESS_MAIN(TestSettingsScreen)
#include "test_settings_screen.moc"
