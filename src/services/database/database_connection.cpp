// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/database_connection.h"

#include "core/private_files.h"
#include "services/database/database_rows.h"
#include "services/database/database_schema.h"

#include <QFileInfo>
#include <QSqlError>

#include <utility>

DatabaseConnection::DatabaseConnection(QString directory, QString path, QString connectionName)
    : m_directory(std::move(directory))
    , m_path(std::move(path))
    , m_connectionName(std::move(connectionName))
{
}

QSqlDatabase &DatabaseConnection::connection()
{
    if (m_isOpen) {
        return m_db;
    }
    if (!PrivateFiles::ensureFolder(m_directory)) {
        // Said apart: a folder that is there but read-only is not one that could not be made.
        throw DatabaseError(QFileInfo(m_directory).isDir()
                                ? QStringLiteral("the data folder %1 cannot be written").arg(m_directory)
                                : QStringLiteral("the data folder %1 cannot be created").arg(m_directory),
                            DatabaseError::Fault::ReadOnly);
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(m_path);
    try {
        // SQLite gives its journal the database file's permissions.
        if (!m_db.open() || !PrivateFiles::restrict(m_path)) {
            DatabaseRows::fail(m_db.lastError());
        }
        // Durability: a commit that returned is on the disk.
        DatabaseRows::exec(m_db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        DatabaseRows::exec(m_db, QStringLiteral("PRAGMA synchronous=FULL"));
        DatabaseSchema::prepare(m_db);
    } catch (...) {
        close();
        throw;
    }
    m_isOpen = true;
    return m_db;
}

void DatabaseConnection::close()
{
    m_isOpen = false;
    if (m_db.isValid()) {
        m_db.close();
    }
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}
