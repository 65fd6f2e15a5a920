// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>

// The connection to pos_offline.db and everything tied to it; touched only on the worker thread.
class DatabaseConnection
{
public:
    DatabaseConnection(QString directory, QString path, QString connectionName);

    // The open connection; opens it (and creates or upgrades the schema) on first use.
    // A failed open leaves it closed, to be tried again by the next call.
    QSqlDatabase &connection();
    void close();

private:
    QString m_directory;
    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_db;
    bool m_isOpen = false;
};
