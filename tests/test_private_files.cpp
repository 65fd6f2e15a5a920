// SPDX-License-Identifier: GPL-3.0-or-later
// The till's files are its owner's only: the data folder, the offline database (queued sales
// with customers' phones and e-mails), the settings and the customer display's debug log,
// whether the till makes them or finds them left readable by an earlier version.
#include "app/app_config.h"
#include "await_task.h"
#include "core/debug_log.h"
#include "services/database_helper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

int modeOf(const QString &path)
{
    struct stat status{};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

void writeReadableFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ReadOther));
}

} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The usual default, so that the modes found are the till's doing.
    void initTestCase() { ::umask(S_IWGRP | S_IWOTH); }

    void tillFilesAreForTheirOwnerOnly_data()
    {
        QTest::addColumn<bool>("leftReadable");
        QTest::newRow("made by the till") << false;
        QTest::newRow("left readable by an earlier version") << true;
    }
    void tillFilesAreForTheirOwnerOnly()
    {
        QFETCH(bool, leftReadable);
        QTemporaryDir root;
        const QString data = root.filePath(QStringLiteral("data"));
        const QString settings = root.filePath(QStringLiteral("settings.ini"));
        const QString database = QDir(data).filePath(QStringLiteral("pos_offline.db"));
        const QString log = QDir(data).filePath(QStringLiteral("cfd_debug.txt"));
        if (leftReadable) {
            QVERIFY(QDir().mkpath(data));
            QVERIFY(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                    | QFileDevice::ReadOther | QFileDevice::ExeOther));
            for (const QString &file : {settings, database, log}) {
                writeReadableFile(file);
            }
        }
        qputenv("TALLYVANE_DATA_DIR", QFile::encodeName(data));

        QVERIFY(DebugLog::append(QStringLiteral("CFD: "), QStringLiteral("shown")));
        {
            DatabaseHelper helper(data);
            TestAwait::result(helper.getPendingOrders());
        }
        AppConfig config(settings);

        QCOMPARE(modeOf(data), 0700);
        QCOMPARE(modeOf(database), 0600);
        QCOMPARE(modeOf(log), 0600);
        QCOMPARE(modeOf(settings), 0600);
        qunsetenv("TALLYVANE_DATA_DIR");
    }
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "test_private_files.moc"
