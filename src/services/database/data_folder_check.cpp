// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/data_folder_check.h"

#include "core/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Tests a data folder by really writing to it, and reports the free space there. writeProblem()
// creates the folder if needed, then writes, flushes and removes a probe file; the first step that
// fails decides the error returned. System errors pass through failed(), which joins the system's
// text to the message and sorts the errno into a DatabaseError fault.
DatabaseError failed(const QString &what, int error)
{
    return DatabaseError(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error))),
                         DatabaseError::faultOfErrno(error));
}

} // namespace

namespace DataFolderCheck {

std::optional<DatabaseError> writeProblem(const QString &directory)
{
    // A folder that is already there goes straight to the probe.
    if (!QFileInfo(directory).isDir() && !PrivateFiles::ensureFolder(directory)) {
        return DatabaseError(QStringLiteral("the data folder %1 cannot be created").arg(directory),
                             DatabaseError::Fault::ReadOnly);
    }
    const QByteArray probe = QFile::encodeName(QDir(directory).filePath(QStringLiteral(".write_check")));
    // O_TRUNC lets a probe left by an earlier run be used again.
    const int file = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
        return failed(QStringLiteral("the data folder %1 cannot be written").arg(directory), errno);
    }
    // A page's worth, as a database write needs at least that much room.
    const QByteArray page(4096, '\0');
    int error = 0;
    // A full disk may show only at the flush, so the write alone proves too little.
    if (::write(file, page.constData(), size_t(page.size())) != page.size() || ::fsync(file) != 0) {
        error = errno != 0 ? errno : ENOSPC;
    }
    ::close(file);
    ::unlink(probe.constData());
    // Looked at only after the probe is closed and removed, so a failed check leaves no open file
    // behind.
    if (error != 0) {
        return failed(QStringLiteral("the data folder %1 cannot be written").arg(directory), error);
    }
    return std::nullopt;
}

qint64 bytesAvailable(const QString &directory)
{
    const QStorageInfo storage(directory);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

} // namespace DataFolderCheck
