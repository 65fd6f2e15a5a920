// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/debug_log.h"

#include "core/data_directory.h"
#include "core/private_files.h"

#include <QDir>
#include <QFile>

namespace DebugLog {

QString filePath()
{
    return QDir(dataDirectory()).filePath(QStringLiteral("cfd_debug.txt"));
}

bool append(const QString &prefix, const QString &text)
{
    QFile file(filePath());
    // A new log is the owner's only; so is one from before, once written to again.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || !PrivateFiles::restrict(file.fileName())) {
        return false;
    }
    const QByteArray line = (prefix + text).toUtf8() + '\n';
    return file.write(line) == line.size();
}

} // namespace DebugLog
