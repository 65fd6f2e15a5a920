// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/terminal_identity.h"

#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

// Returns the name stored in the folder's terminal_id file; when that is absent, unreadable or
// blank, makes a random UUID and stores it there.
QString terminalIdentity(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("terminal_id"));
    QFile stored(path);
    if (stored.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(stored.read(64)).trimmed();
        if (!name.isEmpty()) {
            return name;
        }
    }
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSaveFile made(path);
    if (made.open(QIODevice::WriteOnly)) {
        made.write(name.toUtf8());
        // commit() moves the finished temporary file into place, so the permissions are set on the
        // final path only after it.
        if (made.commit()) {
            PrivateFiles::restrict(path);
        }
    }
    return name;
}
