// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings_file.h"

#include "core/private_files.h"

#include <QDir>
#include <QStandardPaths>

// Restricts the config folder on each call, then returns the path; the file itself is neither
// opened nor created here.
QString defaultSettingsFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    PrivateFiles::ensureFolder(folder);
    return QDir(folder).filePath(QStringLiteral("settings.ini"));
}
