// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/private_files.h"

#include <QDir>
#include <QFile>

namespace PrivateFiles {

bool ensureFolder(const QString &path)
{
    return QDir().mkpath(path)
        && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool restrict(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace PrivateFiles
