// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "fake_displays.h"
#include "fake_secure_store.h"
#include "platform/process_window_host.h"
#include "platform/window_channel_address.h"
#include "services/api_service.h"
#include "services/display_launch_argument.h"
#include "services/display_service.h"
#include "test_http_server.h"
#include "waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <memory>

// The real customer display: the built program started as a second process, driven over the
// window channel exactly as the main window drives it.
class TestDisplayProcess : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Built anew in init() and dropped in cleanup(), so a test never meets the windows of the test
    // before it.
    std::unique_ptr<ProcessWindowHost> m_host;
    // A fresh UUID for each test, passed as the company name. It makes the launch argument unique,
    // so the search through /proc finds this test's process and no display left by another run.
    QString m_marker;

    // The display process gets this path through its environment and writes there what it shows;
    // shownState() reads it back.
    QString stateFile() const { return m_dir.filePath(QStringLiteral("display_state.json")); }

    // Gives a null value while the file does not exist. With exceptions turned off, half-written
    // text parses to a discarded value, so a polling caller tries again instead of failing on a
    // throw.
    Json shownState() const
    {
        QFile file(stateFile());
        if (!file.open(QIODevice::ReadOnly)) {
            return Json();
        }
        return Json::parse(file.readAll().toStdString(), nullptr, false);
    }

    // The display process started with this launch argument (unique by its business name).
    static qint64 displayProcessId(const QString &launchArgument)
    {
        const QByteArray marker = launchArgument.toLatin1();
        // /proc also holds directories that are not processes; their names do not parse as numbers
        // and are skipped. A process that ends between the listing and the open is skipped too,
        // because its cmdline no longer opens.
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool isPid = false;
            const qint64 pid = entry.toLongLong(&isPid);
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
            if (isPid && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(marker)) {
                return pid;
            }
        }
        // Callers must check for 0 before they signal: kill() with pid 0 would reach the test's
        // own process group.
        return 0;
    }

    // The display process started by this test's host without a domain or target.
    qint64 displayProcessId() const
    {
        // Has to build the same argument as openDisplay(), byte for byte, or the search finds
        // nothing.
        return displayProcessId(DisplayLaunchArgument{.domain = QString(), .companyName = m_marker}.toArgument());
    }

    std::shared_ptr<SecondaryWindow> openDisplay()
    {
        auto creation = m_host->createWindow(DisplayLaunchArgument{.domain = QString(), .companyName = m_marker}.toArgument());
        // The explicit limit covers the start of a whole second program and its connection back to
        // the host.
        return TestAwait::result(std::move(creation), 30000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase() makes Qt Test skip the test functions, so a missing display
        // gives one clear message instead of a row of timeouts.
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs a display: run it through ctest (tests/support/isolated)");
    }

    void init()
    {
        m_marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // More than one test waits for a total of 17.0. A file left from an earlier test would
        // meet that wait before the new display had shown anything.
        QFile::remove(stateFile());
        m_host = std::make_unique<ProcessWindowHost>(QStringLiteral(TALLYVANE_POS_EXECUTABLE));
        // The child needs the rest of the environment too, DISPLAY among it, so the two settings
        // are added to a copy of the system's.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TALLYVANE_DATA_DIR"), m_dir.path());
        environment.insert(QStringLiteral("TALLYVANE_DISPLAY_STATE_FILE"), stateFile());
        m_host->setEnvironment(environment);
    }

    void cleanup() { m_host.reset(); }

    void displayTakesTheCartAndClosesWithItsHandle()
    {
        std::shared_ptr<SecondaryWindow> window = openDisplay();
        QVERIFY(window->isAlive());
        const qint64 pid = displayProcessId();
        QVERIFY(pid > 0);

        const Json cart = {{"items", Json::array({{{"name", "Nasi Lemak"}, {"quantity", 2}, {"price", 8.5}}})},
                           {"total", 17.0}};
        // The cart travels as a JSON string that holds JSON text, not as a nested object.
        auto send = window->invokeMethod(QStringLiteral("syncCart"), Json(JsonText::dump(cart).toStdString()));
        TestAwait::result(std::move(send));
        TestAwait::result(window->show());
        // Another process writes the file, so it is polled. The expected total is 2 x 8.5 = 17.0.
        QTRY_VERIFY(jsonMember(shownState(), "total") == Json(17.0));
        const Json shown = shownState();
        QCOMPARE(shown["lines"].size(), 1u);
        QCOMPARE(shown["lines"][0]["name"].get<std::string>(), std::string("Nasi Lemak"));
        QCOMPARE(shown["amountToPay"].get<double>(), 17.0);
        QCOMPARE(shown["businessName"].get<std::string>(), m_marker.toStdString());

        // The handle goes: the display process ends by itself.
        window.reset();
        // Signal 0 delivers nothing and only asks whether the pid exists. An ended child still
        // counts as existing until its parent has collected it, so this waits for both.
        QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
    }

    void crashedDisplayIsReportedAndANewOneStarts()
    {
        std::shared_ptr<SecondaryWindow> window = openDisplay();
        bool closed = false;
        connect(window.get(), &SecondaryWindow::closed, this, [&closed] { closed = true; });
        const qint64 pid = displayProcessId();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGKILL);
        // The loss is reported through the event loop, which QTRY_VERIFY keeps running.
        QTRY_VERIFY(closed);
        QVERIFY(!window->isAlive());
        // A call on a dead window has to end in an exception, not in a wait without end.
        QVERIFY_THROWS_EXCEPTION(AppException, TestAwait::result(window->show()));

        std::shared_ptr<SecondaryWindow> next = openDisplay();
        QVERIFY(next->isAlive());
        // The old handle is still held here, so both ids can be compared.
        QVERIFY(next->windowId() != window->windowId());
    }

    // A display that crashes or is closed must never take the till down with it: its
    // controller lets go of it while the connection is still reporting the loss.
    void tillKeepsWorkingAfterItsDisplayDies_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("ended") << SIGTERM;
        QTest::newRow("crashed") << SIGSEGV;
        QTest::newRow("killed") << SIGKILL;
    }
    void tillKeepsWorkingAfterItsDisplayDies()
    {
        QFETCH(int, signal);
        TestHttpServer server;
        FakeSecureStore store;
        // The stored name ends up in the launch argument, which is how the process is found below.
        store.seed(QStringLiteral("api_client_name"), m_marker);
        ApiConfig config;
        config.builtInBaseUrl = server.url() + QStringLiteral("/api/");
        config.resolverBaseUrl = server.url() + QStringLiteral("/");
        ApiService api(store, config);
        TestAwait::result(api.waitInit());
        FakeDisplays displays;
        displays.fail = true; // no target: the display opens centred
        DisplayService display(api, store, *m_host, displays);

        TestAwait::result(display.toggleCustomerDisplay(), 30000);
        QVERIFY(display.isOpen());
        // The service puts the API's base URL in the argument as its domain, so the overload
        // without parameters would not match. Targets are absent because discovery fails.
        const qint64 pid = displayProcessId(DisplayLaunchArgument{.domain = api.baseUrl(), .companyName = m_marker}.toArgument());
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), signal);
        QTRY_VERIFY(!display.isOpen());

        // The till goes on: carts change with no display, and the next press opens a new one.
        const Json cart = {{"items", Json::array({{{"name", "Teh Tarik"}, {"quantity", 2}, {"price", 8.5}}})},
                           {"total", 17.0}};
        // Events run between the changes, so late news of the lost connection can arrive while
        // carts are still being sent.
        for (int change = 0; change < 100; ++change) {
            display.syncCartToDisplay(cart);
            QCoreApplication::processEvents();
        }
        TestAwait::result(display.toggleCustomerDisplay(), 30000);
        QVERIFY(display.isOpen());
        display.syncCartToDisplay(cart);
        // The first display was sent no cart and init() removed the file, so 17.0 can come only
        // from the new display.
        QTRY_VERIFY(jsonMember(shownState(), "total") == Json(17.0));
        TestAwait::result(display.toggleCustomerDisplay());
        QVERIFY(!display.isOpen());
    }

    void programThatNeverConnectsFailsTheCreation()
    {
        // /bin/true exits at once and never connects; the short limit keeps the test quick.
        ProcessWindowHost host(QStringLiteral("/bin/true"), std::chrono::milliseconds(300));
        auto creation = host.createWindow(QStringLiteral("customer_display"));
        QVERIFY_THROWS_EXCEPTION(AppException, TestAwait::result(std::move(creation)));
    }

    void missingProgramFailsTheCreation()
    {
        ProcessWindowHost host(m_dir.filePath(QStringLiteral("no-such-program")));
        auto creation = host.createWindow(QStringLiteral("customer_display"));
        QVERIFY_THROWS_EXCEPTION(AppException, TestAwait::result(std::move(creation)));
    }

    // A till that was killed leaves its channel's socket file behind; the next one removes it
    // before it listens, and never touches the file of a till still running.
    void channelFilesOfGoneProgramsAreRemoved()
    {
        QTemporaryDir runtime;
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // A failed QVERIFY leaves the function early, so a guard puts the saved value back on
        // every way out.
        const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", savedRuntime); });

        const qint64 goneId = pidNeverInUse();
        QVERIFY(goneId > 0);
        const QString prefix = QString::fromLatin1(WindowChannelAddress::Prefix);
        // The process id between the prefix and the dash tells whether the owner still runs; this
        // one belongs to nobody, the next to the test itself.
        const QString gone = prefix + QStringLiteral("%1-1f").arg(goneId);
        const QString running = prefix + QStringLiteral("%1-2e").arg(QCoreApplication::applicationPid());
        const QString unrelated = QStringLiteral("tallyvane-notes");
        for (const QString &name : {gone, running, unrelated}) {
            QFile file(QDir(runtime.path()).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        // Making an address is also what clears out the files of programs that are gone.
        const QString address = WindowChannelAddress::makeForThisProcess();

        QCOMPARE(QFileInfo(address).absolutePath(), QDir(runtime.path()).absolutePath());
        QVERIFY(QFileInfo(address).fileName().startsWith(prefix));
        // Sorting takes the directory's own order out of the comparison.
        QStringList left = QDir(runtime.path()).entryList(QDir::Files);
        left.sort();
        QCOMPARE(left, (QStringList{unrelated, running}));
    }

private:
    // The kernel hands out process ids below pid_max only.
    static qint64 pidNeverInUse()
    {
        QFile pidMax(QStringLiteral("/proc/sys/kernel/pid_max"));
        // With a pid_max of 32768 the highest id in use is 32767, so 32768 itself is free. An
        // unreadable file gives 0, which the caller rejects.
        return pidMax.open(QIODevice::ReadOnly) ? pidMax.readAll().trimmed().toLongLong() : 0;
    }
};

QTEST_MAIN(TestDisplayProcess)
#include "test_display_process.moc"
