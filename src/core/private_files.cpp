// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/private_files.h"

#include <QDir>
#include <QFile>

namespace PrivateFiles {

// Restricts folders and files to their owner and moves files aside, reporting failure through the
// return value. mkpath also succeeds on a folder that exists, so its permissions are set again.
bool ensureFolder(const QString &path)
{
    return QDir().mkpath(path)
        && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool restrict(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<QString> setAside(const QString &path, const QString &why, const QDateTime &now)
{
    const QString stem = path + QLatin1Char('.') + why + QLatin1Char('-') + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString keptAs = stem;
    // Counting starts at 2: if the stem is taken the name ends in "-2", then "-3", until one is
    // free.
    for (int n = 2; QFile::exists(keptAs); ++n) {
        keptAs = stem + QLatin1Char('-') + QString::number(n);
    }
    if (!QFile::rename(path, keptAs)) {
        return std::nullopt;
    }
    return keptAs;
}

} // namespace PrivateFiles
