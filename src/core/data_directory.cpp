#include "core/data_directory.h"

#include <QDir>
#include <QStandardPaths>

QString dataDirectory()
{
    QString directory = qEnvironmentVariable("TALLYVANE_DATA_DIR");
    if (directory.isEmpty()) {
        directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    QDir().mkpath(directory);
    return directory;
}
