// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_directory.h"

#include "core/private_files.h"

#include <QStandardPaths>

// An empty variable counts as unset. The folder is created if missing and restricted to its owner
// again on each call, before the path is returned.
QString dataDirectory()
{
    QString directory = qEnvironmentVariable("TALLYVANE_DATA_DIR");
    if (directory.isEmpty()) {
        directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    PrivateFiles::ensureFolder(directory);
    return directory;
}
