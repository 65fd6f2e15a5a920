// SPDX-License-Identifier: GPL-3.0-or-later
// After a till's working day against the built back office (a manager's sign-in with her
// password, sales, the customer display, the queue delivered), neither the session token nor
// any demo password appears in what the till printed, in any file of its data and settings
// folders (pos_offline.db, cfd_debug.txt, settings.ini), or in the back office's log.

#include "backoffice_process.h"
#include "fault_run.h"
#include "lossy_proxy.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Runs the till driver twice as a separate process on one data folder, first to sell and then with
// --drain, through a proxy that picks the session token out of the sign-in replies. Those tokens
// join the seed's passwords as the strings to look for, and the search starts once both runs have
// ended. Checks along the way make sure there are secrets and files to search, since a search over
// nothing would pass.
constexpr const char *PasswordVariable = "TALLYVANE_FAULT_PASSWORD";

struct Output
{
    // Stays -1 when the driver crashed or ran out of time, so a check for 0 fails then too.
    int status = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Hands the password over in the child's environment, so the arguments need to carry only the
// variable's name. Waits up to two minutes, then kills the driver, and still returns what it had
// printed.
Output runDriver(const QStringList &arguments, const QString &password)
{
    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(PasswordVariable), password);
    driver.setProcessEnvironment(environment);
    driver.start(QStringLiteral(TILL_DRIVER_EXECUTABLE), arguments);
    Output output;
    // The event loop runs while it waits: the tap between the driver and the back office lives here.
    const bool ended = QTest::qWaitFor([&driver] { return driver.state() == QProcess::NotRunning; }, 120000);
    if (!ended) {
        driver.kill();
        driver.waitForFinished(10000);
    } else if (driver.exitStatus() == QProcess::NormalExit) {
        output.status = driver.exitCode();
    }
    output.standardOutput = driver.readAllStandardOutput();
    output.standardError = driver.readAllStandardError();
    return output;
}

} // namespace

class TestSecretsKept : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noSecretIsWrittenAnywhere()
    {
        const Json seed = BackofficeProcess::seed();
        QStringList secrets;
        Json manager;
        // Collects every seeded password, not just the one used to sign in. The manager stays a
        // null value if no user with a password has that role, which the check below catches.
        for (const Json &user : seed.at("users")) {
            if (user.contains("password")) {
                secrets << QString::fromStdString(user.at("password").get<std::string>());
                if (user.at("role") == "manager") {
                    manager = user;
                }
            }
        }
        QVERIFY(!secrets.isEmpty() && manager.is_object());

        QTemporaryDir work;
        const QString backofficeLog = work.filePath(QStringLiteral("backoffice.log"));
        BackofficeProcess backoffice;
        backoffice.setLogFile(backofficeLog);
        QVERIFY(backoffice.start());
        QVERIFY(backoffice.openShift());
        // A proxy that loses nothing, as a tap on the wire: the token is read off the sign-in reply.
        LossyProxy tap(QUrl(backoffice.serverUrl()).port(), 0, {}, 0ms);
        QStringList tokens;
        tap.setReplyObserver([&tokens](const QByteArray &reply) {
            // From "token": "abc" the group takes abc; a reply without such a field adds nothing.
            static const QRegularExpression token(QStringLiteral("\"token\"\\s*:\\s*\"([^\"]+)\""));
            const auto match = token.match(QString::fromUtf8(reply));
            if (match.hasMatch()) {
                tokens << match.captured(1);
            }
        });
        QVERIFY(tap.listen());

        const QString data = work.filePath(QStringLiteral("till"));
        const QString password = QString::fromStdString(manager.at("password").get<std::string>());
        // Shared by both runs: the same data folder lets the second deliver what the first left
        // queued.
        const QStringList signIn{QStringLiteral("--api"), tap.url(QStringLiteral("/api")), QStringLiteral("--login"),
                                 QString::fromStdString(manager.at("email").get<std::string>()),
                                 QStringLiteral("--password-env"), QString::fromLatin1(PasswordVariable),
                                 QStringLiteral("--data"), data};
        const Output selling = runDriver(signIn + QStringList{QStringLiteral("--open-display"), QStringLiteral("--journal"),
                                                              work.filePath(QStringLiteral("journal.txt")),
                                                              QStringLiteral("--sales"), QStringLiteral("3")},
                                         password);
        QVERIFY2(selling.status == 0, selling.standardError.constData());
        // The driver exits 0 here only when no sale and no kitchen send is pending, and 2 when its
        // tries run out.
        const Output draining = runDriver(signIn + QStringList{QStringLiteral("--drain")}, password);
        QVERIFY2(draining.status == 0, draining.standardError.constData());
        backoffice.kill();
        QCOMPARE(tokens.size(), 2); // one sign-in per run
        secrets << tokens;

        // Where secrets must never land.
        QList<QPair<QString, QByteArray>> places{{QStringLiteral("standard output"), selling.standardOutput + draining.standardOutput},
                                                 {QStringLiteral("standard error"), selling.standardError + draining.standardError}};
        QFile log(backofficeLog);
        QVERIFY(log.open(QIODevice::ReadOnly));
        places.append({QStringLiteral("the back office's log"), log.readAll()});
        QStringList written;
        // The journal lies outside this folder, but the driver repeats its lines on standard
        // output, which is searched as well.
        QDirIterator files(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            written << QDir(data).relativeFilePath(file.fileName());
            places.append({written.last(), file.readAll()});
        }
        for (const QString &expected : {QStringLiteral("pos_offline.db"), QStringLiteral("cfd_debug.txt")}) {
            QVERIFY2(written.contains(expected), qPrintable(written.join(QLatin1Char(' '))));
        }
        // Matched as part of a path, because the driver puts its configuration folder inside the
        // data folder, not at its top level.
        QVERIFY2(!written.filter(QStringLiteral("settings.ini")).isEmpty(), qPrintable(written.join(QLatin1Char(' '))));
        // Numbers start at 1 in a new journal, so this appears once the third sale is
        // acknowledged.
        QVERIFY(selling.standardOutput.contains("ack 3"));

        for (const auto &[place, bytes] : places) {
            for (const QString &secret : secrets) {
                // Compared as raw UTF-8 bytes, so the binary database is searched like the text
                // files. The message names the place and leaves the secret out.
                QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(QStringLiteral("a secret in %1").arg(place)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSecretsKept)
#include "test_secrets_kept.moc"
