// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// A small file system of the test's own (tmpfs, mounted over a folder; needs root), to be
// filled up or made read-only under the till's data folder. mounted() is false where the
// machine does not allow it; the test then says why it skips.
class SmallDisk
{
public:
    explicit SmallDisk(QString folder, int kibibytes = 1024)
        : m_folder(std::move(folder))
    {
        QDir().mkpath(m_folder);
        m_mounted = run({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                         QStringLiteral("size=%1k,mode=0700").arg(kibibytes), QStringLiteral("tmpfs"), m_folder});
    }
    ~SmallDisk()
    {
        if (m_mounted) {
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
        }
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    static QString whyNot() { return QStringLiteral("mounting a tmpfs needs root and a machine that allows it"); }

    // Takes every byte left (a file written until the disk says ENOSPC).
    bool fill()
    {
        const QByteArray path = QFile::encodeName(fillerPath());
        const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (file < 0) {
            return false;
        }
        const QByteArray chunk(4096, 'x');
        while (::write(file, chunk.constData(), size_t(chunk.size())) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(file);
        return full;
    }
    void makeRoom() { QFile::remove(fillerPath()); }
    bool makeReadOnly(bool readOnly = true)
    {
        return run({QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"), m_folder});
    }

private:
    static bool run(const QStringList &arguments)
    {
        QProcess mount;
        mount.start(QStringLiteral("mount"), arguments);
        return mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    }
    QString fillerPath() const { return QDir(m_folder).filePath(QStringLiteral("filler")); }

    QString m_folder;
    bool m_mounted = false;
};
