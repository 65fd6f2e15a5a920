// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line_info.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

// Starts the built program in either role and checks what it leaves behind.
class TestWindowRoles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the tests and skips them all if it fails, so a missing display
    // gives one clear message instead of a row of failed starts.
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"),
                 "needs a display: run it through ctest (tests/support/isolated)");
    }

    // Runs before each test and each data row. Replacing the directory deletes the previous one,
    // so a screenshot or log left by an earlier run cannot satisfy a later check.
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }

    void displayRoleFromBase64()
    {
        const QString launch = QString::fromLatin1(kLaunchJson.toUtf8().toBase64());
        // The log joins the arguments with "|", so these three come back as multi_window|3| and
        // the encoded text.
        const Run run = start({QStringLiteral("multi_window"), QStringLiteral("3"), launch});

        QCOMPARE(run.exitCode, 0);
        QVERIFY(!screenshot().isNull());
        const QString log = debugLog();
        // Only the beginning is fixed, as further lines follow. The argument is logged as received
        // and again after decoding, which must give the JSON back unchanged.
        QVERIFY2(log.startsWith("ARGS: multi_window|3|" + launch + "\nINITIAL_ARGUMENT: " + launch
                                + "\nPOST_B64_ARGUMENT: " + kLaunchJson + "\n"),
                 qPrintable(log));
        // The window then goes to its target by itself.
        QVERIFY2(log.contains("CFD_SCREEN: MOVE_REQUEST: 1920.0, 0.0\n"), qPrintable(log));
        // This line is the main role's greeting; its absence shows that the display role did not
        // run the main start as well.
        QVERIFY2(!run.output.contains("App starting..."), qPrintable(run.output));
        // A clean close: the view goes before the state its bindings read.
        QVERIFY2(!run.errors.contains("TypeError"), qPrintable(run.errors));
    }

    // The JSON begins with a brace, which is not in the Base64 alphabet. Decoding fails, the error
    // is logged, and the text is then used as it came.
    void displayRoleFromPlainJson()
    {
        const Run run = start({QStringLiteral("multi_window"), QStringLiteral("3"), kLaunchJson});

        QCOMPARE(run.exitCode, 0);
        QVERIFY(!screenshot().isNull());
        QVERIFY2(debugLog().startsWith("ARGS: multi_window|3|" + kLaunchJson + "\nINITIAL_ARGUMENT: " + kLaunchJson
                                       + "\nB64_ERROR: Invalid Base64 character\nPOST_B64_ARGUMENT: " + kLaunchJson
                                       + "\n"),
                 qPrintable(debugLog()));
    }

    void mainRoleWithoutArguments()
    {
        const Run run = start({});

        QCOMPARE(run.exitCode, 0);
        // Split into lines, so the greeting has to be a whole line and not part of another.
        QVERIFY2(run.output.split('\n').contains("App starting..."), qPrintable(run.output));
        QVERIFY(!screenshot().isNull());
        // This log is written in the display role; the main role must not create it.
        QVERIFY(!QFile::exists(m_dir->filePath("data/cfd_debug.txt")));
        QVERIFY2(!run.errors.contains("TypeError"), qPrintable(run.errors));
    }

    // The till takes its whole screen, whatever its size, and none of it falls off.
    void mainWindowFillsItsScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }

    void mainWindowFillsItsScreen()
    {
        QFETCH(QSize, screen);
        const Run run = startOnScreen(screen, {});

        QCOMPARE(run.exitCode, 0);
        // The picture is of the window, so its size equals the screen's only if the window neither
        // falls short nor reaches beyond it.
        QCOMPARE(screenshot().size(), screen);
    }

    // The kiosk start: the whole screen, from the first frame on.
    void fullScreenFillsTheScreen()
    {
        const Run run = startOnScreen(QSize(1366, 768), {QStringLiteral("--fullscreen")});

        QCOMPARE(run.exitCode, 0);
        QCOMPARE(screenshot().size(), QSize(1366, 768));
        // Qt Quick prints this warning when a window's visible and visibility properties
        // contradict each other.
        QVERIFY2(!run.errors.contains("Conflicting properties"), qPrintable(run.errors));
    }

    // Answered where there is no display, as on a server or in a package build.
    void versionAndHelpNeedNoDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("outputStart");

        // Built from the program's own version function, so the expected text follows a version
        // change by itself.
        QTest::newRow("version") << QStringList{"--version"} << versionText() + QLatin1Char('\n');
        QTest::newRow("help") << QStringList{"--help"} << QStringLiteral("Usage: tallyvane-pos [--fullscreen]\n");
    }

    void versionAndHelpNeedNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, outputStart);

        const Run run = startWithoutDisplay(arguments);

        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.startsWith(outputStart), qPrintable(run.output));
        // No picture means that no window got as far as drawing a frame.
        QVERIFY(!QFile::exists(screenshotPath()));
    }

    // Status 1, as its manual says, with the reason; never an abort.
    void windowWithoutDisplayEndsWithStatusOne()
    {
        const Run run = startWithoutDisplay({});

        QCOMPARE(run.exitCode, 1);
        // Checked up to the colon: the reason after it comes from the platform and may vary.
        QVERIFY2(run.errors.contains("tallyvane-pos: the window cannot be shown: "), qPrintable(run.errors));
    }

    // A valid argument in front does not save the unknown one. Status 2 tells a wrong call from
    // status 1, a window that cannot be shown.
    void unknownArgumentIsRefused()
    {
        const Run run = start({QStringLiteral("--fullscreen"), QStringLiteral("--kiosk")});

        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains("unknown argument \"--kiosk\""), qPrintable(run.errors));
        QVERIFY(!QFile::exists(screenshotPath()));
    }

private:
    struct Run
    {
        // -1 stands for a run that timed out or crashed, so it matches none of the statuses the
        // tests expect.
        int exitCode = -1;
        QString output;
        QString errors;
    };

    // The program on an X server of its own with one monitor of that size.
    Run startOnScreen(const QSize &screen, const QStringList &arguments)
    {
        const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        // Here the isolating wrapper is the program started; the size, the real executable and its
        // own arguments are passed to it in that order.
        return start(QStringList{QStringLiteral("--screen"), size, QStringLiteral(TALLYVANE_POS_EXECUTABLE)} + arguments,
                     QStringLiteral(TALLYVANE_ISOLATED));
    }

    Run startWithoutDisplay(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: set to offscreen, for example, it would let the program open
        // its window with no display at all.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        return start(arguments, QStringLiteral(TALLYVANE_POS_EXECUTABLE), environment);
    }

    // Each run goes through here. The variables below are set on top of the environment handed in,
    // so they override inherited values and keep data, settings and screenshot inside the test's
    // own directory.
    Run start(const QStringList &arguments, const QString &program = QStringLiteral(TALLYVANE_POS_EXECUTABLE),
              QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        environment.insert("TALLYVANE_DATA_DIR", m_dir->filePath("data"));
        environment.insert("TALLYVANE_SECURE_STORE", "memory");
        environment.insert("TALLYVANE_SCREENSHOT", screenshotPath());
        // Keeps the settings file of this machine's user out of reach.
        environment.insert("XDG_CONFIG_HOME", m_dir->filePath("config"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // The program is expected to quit by itself after its first frame. After 30 seconds it is
        // killed, and the second wait collects the dead process before QProcess is destroyed.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(5000);
            qWarning("the program did not quit after its first frame");
            return {};
        }
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        // Prints what the program said, to explain a failure. Tests that expect status 1 or 2
        // print it as well.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qWarning().noquote() << output << errors;
        }
        // The exit code means nothing after a crash, so it is replaced by -1.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, output, errors};
    }

    QString screenshotPath() const { return m_dir->filePath("window.png"); }

    // A missing or unreadable file gives a null image, which is what the tests look for.
    QImage screenshot() const { return QImage(screenshotPath()); }

    // A missing log reads as empty text, so a check on its content fails instead of stopping the
    // test run.
    QString debugLog() const
    {
        QFile file(m_dir->filePath("data/cfd_debug.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Two adjacent raw literals, joined into one line of JSON. The target 1920,0 is what the log
    // later shows as the move to 1920.0, 0.0.
    static inline const QString kLaunchJson = QStringLiteral(
        R"({"args":"customer_display","domain":"http://127.0.0.1:8000/api/","companyName":"Kedai Kopi Aroma",)"
        R"("targetX":1920,"targetY":0,"targetW":1920,"targetH":1080})");

    // Optional so that init() can put a new directory in its place; the last one goes with the
    // test object.
    std::optional<QTemporaryDir> m_dir;
};

// The windows belong to the started program, so the test itself needs no GUI application and can
// still report that a display is missing.
QTEST_GUILESS_MAIN(TestWindowRoles)
#include "test_window_roles.moc"
