#include "core/debug_log.h"

#include "core/data_directory.h"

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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        return false;
    }
    const QByteArray line = (prefix + text).toUtf8() + '\n';
    return file.write(line) == line.size();
}

} // namespace DebugLog
