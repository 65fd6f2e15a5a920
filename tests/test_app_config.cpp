#include "app/app_config.h"
#include "output_capture.h"
#include "platform/keychain_secure_store.h"
#include "platform/memory_secure_store.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QByteArrayList kVariables = {"TALLYVANE_API_URL", "TALLYVANE_RESOLVER_URL", "TALLYVANE_SECURE_STORE",
                                   "TALLYVANE_HOME"};
} // namespace

class TestAppConfig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        for (const QByteArray &name : kVariables) {
            qunsetenv(name.constData());
        }
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { init(); }

    void firstLoadWritesTheDefaults()
    {
        const AppConfig config(settingsFile());
        QCOMPARE(config.apiConfig().builtInBaseUrl, QStringLiteral("http://127.0.0.1:8000/api/"));
        QCOMPARE(config.apiConfig().resolverBaseUrl, ApiConfig().resolverBaseUrl);
        QVERIFY(config.apiConfig().resolverBaseUrl.startsWith(QLatin1String("https://")));
        QVERIFY(dynamic_cast<KeychainSecureStore *>(config.createSecureStore().get()));

        QSettings written(settingsFile(), QSettings::IniFormat);
        QCOMPARE(written.value("api/built_in_base_url").toString(), config.apiConfig().builtInBaseUrl);
        QCOMPARE(written.value("api/resolver_base_url").toString(), config.apiConfig().resolverBaseUrl);
    }

    void environmentOverridesTheFile_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("resolverUrl");
        QTest::addColumn<bool>("memoryStore");

        QTest::newRow("no variables: the file") << QByteArray() << QString() << "http://127.0.0.1:9000/api/"
                                                << "https://resolver.example.test" << false;
        QTest::newRow("API URL") << QByteArray("TALLYVANE_API_URL") << "http://127.0.0.1:8123/api/"
                                 << "http://127.0.0.1:8123/api/" << "https://resolver.example.test" << false;
        QTest::newRow("resolver URL") << QByteArray("TALLYVANE_RESOLVER_URL") << "http://127.0.0.1:8124"
                                      << "http://127.0.0.1:9000/api/" << "http://127.0.0.1:8124" << false;
        QTest::newRow("empty API URL is no override") << QByteArray("TALLYVANE_API_URL") << QString()
                                                      << "http://127.0.0.1:9000/api/" << "https://resolver.example.test"
                                                      << false;
        QTest::newRow("memory store") << QByteArray("TALLYVANE_SECURE_STORE") << "memory"
                                      << "http://127.0.0.1:9000/api/" << "https://resolver.example.test" << true;
        QTest::newRow("other store name keeps the keychain")
            << QByteArray("TALLYVANE_SECURE_STORE") << "Memory" << "http://127.0.0.1:9000/api/"
            << "https://resolver.example.test" << false;
    }
    void environmentOverridesTheFile()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QString, value);
        QFETCH(QString, baseUrl);
        QFETCH(QString, resolverUrl);
        QFETCH(bool, memoryStore);
        {
            QSettings settings(settingsFile(), QSettings::IniFormat);
            settings.setValue("api/built_in_base_url", "http://127.0.0.1:9000/api/");
            settings.setValue("api/resolver_base_url", "https://resolver.example.test");
        }
        if (!variable.isEmpty()) {
            qputenv(variable.constData(), value.toUtf8());
        }

        const AppConfig config(settingsFile());
        QCOMPARE(config.apiConfig().builtInBaseUrl, baseUrl);
        QCOMPARE(config.apiConfig().resolverBaseUrl, resolverUrl);
        const auto store = config.createSecureStore();
        QCOMPARE(dynamic_cast<MemorySecureStore *>(store.get()) != nullptr, memoryStore);
        QCOMPARE(dynamic_cast<KeychainSecureStore *>(store.get()) != nullptr, !memoryStore);

        // An override is for this run only.
        QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value("api/built_in_base_url").toString(),
                 QStringLiteral("http://127.0.0.1:9000/api/"));
    }

    void homeScreenFromTheFileOrTheEnvironment_data()
    {
        QTest::addColumn<QString>("inFile"); // null: no such key yet
        QTest::addColumn<QString>("inEnvironment"); // null: not set
        QTest::addColumn<bool>("retail");
        QTest::addColumn<QString>("warning"); // the one diagnostic line, or empty

        const QString none;
        QTest::newRow("unset: the floor") << none << none << false << QString();
        QTest::newRow("retail in the file") << "retail" << none << true << QString();
        QTest::newRow("restaurant in the file") << "restaurant" << none << false << QString();
        QTest::newRow("unknown in the file")
            << "shop" << none << false
            << R"(Warning: Unknown terminal home "shop" (restaurant or retail); the restaurant floor is shown)";
        QTest::newRow("spelt in capitals is unknown")
            << "Retail" << none << false
            << R"(Warning: Unknown terminal home "Retail" (restaurant or retail); the restaurant floor is shown)";
        QTest::newRow("environment retail over the file") << "restaurant" << "retail" << true << QString();
        QTest::newRow("environment restaurant over the file") << "retail" << "restaurant" << false << QString();
        QTest::newRow("environment unknown over the file")
            << "retail" << "bistro" << false
            << R"(Warning: Unknown terminal home "bistro" (restaurant or retail); the restaurant floor is shown)";
        QTest::newRow("empty environment is no override") << "retail" << "" << true << QString();
    }
    void homeScreenFromTheFileOrTheEnvironment()
    {
        QFETCH(QString, inFile);
        QFETCH(QString, inEnvironment);
        QFETCH(bool, retail);
        QFETCH(QString, warning);
        if (!inFile.isNull()) {
            QSettings(settingsFile(), QSettings::IniFormat).setValue("terminal/home", inFile);
        }
        if (!inEnvironment.isNull()) {
            qputenv("TALLYVANE_HOME", inEnvironment.toUtf8());
        }

        const OutputCapture output;
        const AppConfig config(settingsFile());

        QCOMPARE(config.home(), retail ? TerminalHome::Kind::Retail : TerminalHome::Kind::Restaurant);
        QCOMPARE(output.lines(), warning.isEmpty() ? QStringList() : QStringList{warning});
        // The file names the setting for whoever installs the terminal, and an override is for
        // this run only.
        QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value("terminal/home").toString(),
                 inFile.isNull() ? QStringLiteral("restaurant") : inFile);
    }

private:
    QString settingsFile() const { return m_dir->filePath("settings.ini"); }

    std::optional<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "test_app_config.moc"
