// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_config.h"
#include "app/touch_keyboard.h"
#include "output_capture.h"
#include "platform/input_devices.h"
#include "platform/keychain_secure_store.h"
#include "platform/memory_secure_store.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The variables that init() clears. One used by a test but missing here would keep its value for
// the tests after it, and a value from the surrounding shell would reach them too.
const QByteArrayList kVariables = {"TALLYVANE_API_URL", "TALLYVANE_RESOLVER_URL", "TALLYVANE_SECURE_STORE",
                                   "TALLYVANE_HOME"};
} // namespace

// Each test prepares a settings file in a temporary directory, environment variables or both,
// builds an AppConfig on that file and checks three things: the values it gives, the lines it
// prints and what the file holds afterwards. The preparation has to be complete before the
// AppConfig is constructed, since that is when the tests expect reading, warnings and the writing
// of defaults to happen.
class TestAppConfig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        for (const QByteArray &name : kVariables) {
            qunsetenv(name.constData());
        }
        // emplace() destroys the previous QTemporaryDir, which removes the directory with its
        // files, and creates a new one. No settings file exists at this point.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }
    // Running init() again also clears the environment after the last test. The spare directory it
    // makes is removed together with the test object.
    void cleanup() { init(); }

    void firstLoadWritesTheDefaults()
    {
        const AppConfig config(settingsFile());
        QCOMPARE(config.apiConfig().builtInBaseUrl, QStringLiteral("http://127.0.0.1:8000/api/"));
        // Compared with a default-constructed ApiConfig, so the expected resolver address is not
        // repeated here and follows that default when it changes.
        QCOMPARE(config.apiConfig().resolverBaseUrl, ApiConfig().resolverBaseUrl);
        QVERIFY(config.apiConfig().resolverBaseUrl.startsWith(QLatin1String("https://")));
        // The temporary store lives until the end of the full expression, so the pointer from
        // get() is still valid when the cast looks at it.
        QVERIFY(dynamic_cast<KeychainSecureStore *>(config.createSecureStore().get()));

        // A separate QSettings reads the file back, which shows that the defaults were written and
        // not merely held in the config.
        QSettings written(settingsFile(), QSettings::IniFormat);
        QCOMPARE(written.value("api/built_in_base_url").toString(), config.apiConfig().builtInBaseUrl);
        QCOMPARE(written.value("api/resolver_base_url").toString(), config.apiConfig().resolverBaseUrl);
        // Presence needs a check of its own: a missing key would also give the empty text expected
        // below.
        QVERIFY(written.contains("printers/allowed_hosts"));
        QCOMPARE(written.value("printers/allowed_hosts").toString(), QString());
    }

    // A file that does not parse is kept aside byte for byte, not rewritten over; the till
    // says where it is and starts on the defaults.
    void unreadableFileIsKeptAside()
    {
        // The first half is valid and names a shop address, so a reader that kept what it had
        // parsed before the damage would show that address later on. The second half needs its
        // length of 12 given, because it begins with a zero byte that would otherwise end the
        // text.
        const QByteArray broken = QByteArray("[api]\nbuilt_in_base_url=https://shop.example.test/api/\n")
            + QByteArray("\0\xff[[[broken\n", 12);
        {
            // The inner block closes the file, so all bytes are on disk before the config reads
            // it.
            QFile file(settingsFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(broken);
        }
        const OutputCapture output;

        const AppConfig config(settingsFile());

        // The end of the kept file's name varies, so it is found by its prefix. Exactly one match
        // is required, and its real name is then used for the expected warning.
        const QStringList kept = QDir(m_dir->path()).entryList({QStringLiteral("settings.ini.unreadable-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile keptFile(m_dir->filePath(kept.front()));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), broken);
        QCOMPARE(output.lines(), QStringList{QStringLiteral("Warning: The settings file %1 could not be read. It is kept as "
                                                            "%2; a new one is written with the defaults.")
                                                 .arg(settingsFile(), m_dir->filePath(kept.front()))});
        QCOMPARE(config.apiConfig().builtInBaseUrl, QStringLiteral("http://127.0.0.1:8000/api/"));
        QSettings written(settingsFile(), QSettings::IniFormat);
        // The replacement has to parse: the damaged text is gone from this path and lives on in
        // the kept copy alone.
        QCOMPARE(written.status(), QSettings::NoError);
        QCOMPARE(written.value("api/built_in_base_url").toString(), config.apiConfig().builtInBaseUrl);
    }

    void environmentOverridesTheFile_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("resolverUrl");
        QTest::addColumn<bool>("memoryStore");

        // An empty variable name means that the test sets nothing, so the values written to the
        // file must come through unchanged.
        QTest::newRow("no variables: the file") << QByteArray() << QString() << "http://127.0.0.1:9000/api/"
                                                << "https://resolver.example.test" << false;
        QTest::newRow("API URL") << QByteArray("TALLYVANE_API_URL") << "http://127.0.0.1:8123/api/"
                                 << "http://127.0.0.1:8123/api/" << "https://resolver.example.test" << false;
        QTest::newRow("resolver URL") << QByteArray("TALLYVANE_RESOLVER_URL") << "http://127.0.0.1:8124"
                                      << "http://127.0.0.1:9000/api/" << "http://127.0.0.1:8124" << false;
        // A variable that is set but empty counts as not set; otherwise it would blank out the
        // address from the file.
        QTest::newRow("empty API URL is no override") << QByteArray("TALLYVANE_API_URL") << QString()
                                                      << "http://127.0.0.1:9000/api/" << "https://resolver.example.test"
                                                      << false;
        QTest::newRow("memory store") << QByteArray("TALLYVANE_SECURE_STORE") << "memory"
                                      << "http://127.0.0.1:9000/api/" << "https://resolver.example.test" << true;
        // The name is compared with its case, so "Memory" does not select the memory store and the
        // keychain remains in use.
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
            // QSettings saves at the latest when it is destroyed, so this block has to end before
            // the config opens the same file.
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
        // Both casts are checked, so the store must be the one expected kind and not the other; a
        // null store would fail one of them in each row.
        QCOMPARE(dynamic_cast<MemorySecureStore *>(store.get()) != nullptr, memoryStore);
        QCOMPARE(dynamic_cast<KeychainSecureStore *>(store.get()) != nullptr, !memoryStore);

        // An override is for this run only.
        QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value("api/built_in_base_url").toString(),
                 QStringLiteral("http://127.0.0.1:9000/api/"));
    }

    // An address that is no web address is named by its setting in the log at start.
    void malformedAddressIsNamedByItsSetting_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("warning");
        // The value comes from the environment, yet the warning names the key in the file as well
        // as the variable, since either could be the place to correct.
        QTest::newRow("API root without a scheme")
            << QByteArray("TALLYVANE_API_URL") << "shop.example.test/api"
            << R"(Warning: The setting api/built_in_base_url (or TALLYVANE_API_URL) is not a web address: "shop.example.test/api")";
        QTest::newRow("resolver with spaces")
            << QByteArray("TALLYVANE_RESOLVER_URL") << "https://resolver example"
            << R"(Warning: The setting api/resolver_base_url (or TALLYVANE_RESOLVER_URL) is not a web address: "https://resolver example")";
        QTest::newRow("resolver of another scheme")
            << QByteArray("TALLYVANE_RESOLVER_URL") << "ftp://resolver.example.test"
            << R"(Warning: The setting api/resolver_base_url (or TALLYVANE_RESOLVER_URL) is not a web address: "ftp://resolver.example.test")";
        // A null text stands for no warning. The test turns it into an empty list, which the whole
        // output has to match.
        QTest::newRow("a web address passes") << QByteArray("TALLYVANE_API_URL") << "https://shop.example.test/api/" << QString();
    }
    void malformedAddressIsNamedByItsSetting()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QString, value);
        QFETCH(QString, warning);
        qputenv(variable.constData(), value.toUtf8());
        // Must exist before the config is constructed, because the warning is printed during
        // construction.
        const OutputCapture output;

        const AppConfig config(settingsFile());

        QCOMPARE(output.lines(), warning.isEmpty() ? QStringList() : QStringList{warning});
    }

    void homeScreenFromTheFileOrTheEnvironment_data()
    {
        QTest::addColumn<QString>("inFile"); // null: no such key yet
        QTest::addColumn<QString>("inEnvironment"); // null: not set
        QTest::addColumn<bool>("retail");
        QTest::addColumn<QString>("warning"); // the one diagnostic line, or empty

        // A null text means the key or variable is not set at all, whereas "" in the last row is
        // an empty but non-null text. The test tells them apart with isNull(), so that row really
        // sets the variable to an empty value.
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
        // An unknown name in the environment still wins over the file: the result is the
        // restaurant floor and not the retail home that the file asks for.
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
            // The temporary QSettings is destroyed at the end of this statement, which saves the
            // key before the config reads the file.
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

    void touchKeyboardFromTheSettingAndTheDevices_data()
    {
        QTest::addColumn<QString>("inFile"); // null: no such key yet
        QTest::addColumn<bool>("touchScreen");
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<bool>("uses");
        QTest::addColumn<QString>("warning");

        const QString none;
        // Under auto the touch keyboard is used when there is a touch screen and no ordinary
        // keyboard, so one of the four device combinations gives true. A missing key behaves like
        // auto.
        QTest::newRow("unset, touch screen alone") << none << true << false << true << QString();
        QTest::newRow("auto, touch screen alone") << "auto" << true << false << true << QString();
        QTest::newRow("auto, touch screen and keyboard") << "auto" << true << true << false << QString();
        QTest::newRow("auto, keyboard alone") << "auto" << false << true << false << QString();
        QTest::newRow("auto, neither") << "auto" << false << false << false << QString();
        // The settings on and off override the devices. These two rows use combinations for which
        // auto would decide the opposite.
        QTest::newRow("on, with a keyboard") << "on" << false << true << true << QString();
        QTest::newRow("off, touch screen alone") << "off" << true << false << false << QString();
        QTest::newRow("unknown counts as auto")
            << "yes" << true << false << true
            << R"(Warning: Unknown touch keyboard setting "yes" (auto, on or off); auto is used)";
        // The devices are chosen so that the readings differ: taken as on, "ON" would give true,
        // but as an unknown word it falls back to auto, which gives false when a keyboard is
        // present.
        QTest::newRow("capitals are unknown")
            << "ON" << false << true << false
            << R"(Warning: Unknown touch keyboard setting "ON" (auto, on or off); auto is used)";
    }
    void touchKeyboardFromTheSettingAndTheDevices()
    {
        QFETCH(QString, inFile);
        QFETCH(bool, touchScreen);
        QFETCH(bool, keyboard);
        QFETCH(bool, uses);
        QFETCH(QString, warning);
        if (!inFile.isNull()) {
            QSettings(settingsFile(), QSettings::IniFormat).setValue("terminal/touch_keyboard", inFile);
        }

        // Read before the application object, and quietly.
        const OutputCapture early;
        // A static call, so it works without an AppConfig. It stays silent even for an unknown
        // word; the warning is left to the construction below, so it appears once.
        const TouchKeyboardSetting setting = AppConfig::touchKeyboard(settingsFile());
        QCOMPARE(early.lines(), QStringList());
        QCOMPARE(usesTouchKeyboard(setting, {.touchScreen = touchScreen, .keyboard = keyboard}), uses);

        const OutputCapture output;
        const AppConfig config(settingsFile());
        QCOMPARE(output.lines(), warning.isEmpty() ? QStringList() : QStringList{warning});
        // An unknown word stays in the file as it was written, and a missing key is filled in with
        // auto.
        QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value("terminal/touch_keyboard").toString(),
                 inFile.isNull() ? QStringLiteral("auto") : inFile);
    }

    void inputDevicesFromTheSystemList_data()
    {
        // Devices as /proc/bus/input/devices lists them, trimmed to the lines read.
        const QByteArray powerButton = "N: Name=\"Power Button\"\nH: Handlers=kbd event0\n"
                                       "B: PROP=0\nB: EV=3\nB: KEY=10000000000000 0\n";
        const QByteArray keyboard = "N: Name=\"AT Translated Set 2 keyboard\"\nH: Handlers=sysrq kbd event3 leds\n"
                                    "B: PROP=0\nB: EV=120013\nB: KEY=402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe\n";
        const QByteArray touchScreen = "N: Name=\"ILITEK Multi-Touch\"\nH: Handlers=mouse0 event5\n"
                                       "B: PROP=2\nB: EV=1b\nB: KEY=400 0 0 0 0 0\nB: ABS=3273800000000003\n";
        const QByteArray touchpad = "N: Name=\"SynPS/2 Synaptics TouchPad\"\nH: Handlers=mouse1 event6\n"
                                    "B: PROP=5\nB: EV=b\nB: KEY=e520 10000 0 0 0 0\nB: ABS=660800011000003\n";
        const QByteArray mouse = "N: Name=\"USB Optical Mouse\"\nH: Handlers=mouse2 event7\n"
                                 "B: PROP=0\nB: EV=17\nB: KEY=70000 0 0 0 0\nB: REL=903\n";

        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<bool>("touchScreen");
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("nothing") << QByteArray() << false << false;
        // Each description ends with a line break, so the extra one leaves a blank line between
        // two devices. The power button lists a kbd handler too, and still must not count as a
        // keyboard, or a kiosk would lose its touch keyboard.
        QTest::newRow("a kiosk: touch screen and power button")
            << touchScreen + "\n" + powerButton << true << false;
        // A touchpad reports absolute positions as a touch screen does, but must not be taken for
        // one.
        QTest::newRow("a laptop: keyboard, touchpad, mouse")
            << keyboard + "\n" + touchpad + "\n" + mouse << false << true;
        // chopped(1) removes the final line break, so the last device ends with the text itself.
        // It has to be counted all the same.
        QTest::newRow("touch screen and keyboard, no blank line at the end")
            << keyboard + "\n" + touchScreen.chopped(1) << true << true;
        // A keyboard described by a single key word of eight hex digits, as on a 32-bit system,
        // and with no name or handler line. Those lines are therefore not needed to recognise it.
        QTest::newRow("32-bit words") << QByteArray("B: PROP=0\nB: EV=120013\nB: KEY=fffffffe\n") << false << true;
    }
    void inputDevicesFromTheSystemList()
    {
        QFETCH(QByteArray, list);
        QFETCH(bool, touchScreen);
        QFETCH(bool, keyboard);
        // The parentheses keep the preprocessor from splitting the braced value at its comma into
        // two macro arguments.
        QCOMPARE(inputDevicesFromList(list), (InputDevices{.touchScreen = touchScreen, .keyboard = keyboard}));
    }

private:
    // Gives the path without creating the file, so a test can start with none. It is valid while
    // m_dir holds a directory, which init() sees to.
    QString settingsFile() const { return m_dir->filePath("settings.ini"); }

    // Optional so that init() can replace the directory for each row; a plain member would be
    // created once and shared by all tests.
    std::optional<QTemporaryDir> m_dir;
};

// Settings, environment and device lists need no window system, so the tests run under a
// QCoreApplication.
QTEST_GUILESS_MAIN(TestAppConfig)
#include "test_app_config.moc"
