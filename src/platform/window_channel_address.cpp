// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_channel_address.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace {

#ifdef Q_OS_UNIX
// Builds the listening address from the prefix, the process id and a random hexadecimal part. On
// Unix it also picks the folder and first removes socket files whose process id no longer exists,
// so the sweep relies on the layout that makeForThisProcess() gives the name.
QString socketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QDir(runtime).exists() ? runtime : QDir::tempPath();
}

// Signal 0 delivers nothing and only tests for existence. A failure with EPERM means the process
// exists under another user, so ESRCH alone counts as gone.
bool processIsGone(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

void removeStaleSockets(QDir folder)
{
    const QString prefix = QString::fromLatin1(WindowChannelAddress::Prefix);
    // QDir::System is needed to list sockets, which are not regular files.
    for (const QString &name : folder.entryList({prefix + QStringLiteral("*")}, QDir::System | QDir::Files)) {
        bool isNumber = false;
        const qint64 pid = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&isNumber);
        if (isNumber && processIsGone(pid)) {
            folder.remove(name);
        }
    }
}
#endif

} // namespace

QString WindowChannelAddress::makeForThisProcess()
{
    const QString name = QStringLiteral("%1%2-%3")
                             .arg(QString::fromLatin1(Prefix))
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate64(), 0, 16);
#ifdef Q_OS_UNIX
    const QDir folder(socketFolder());
    removeStaleSockets(folder);
    return folder.filePath(name);
#else
    return name;
#endif
}
