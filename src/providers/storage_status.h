// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/single_instance.h"
#include "services/database/damaged_database.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <chrono>
#include <optional>

class DatabaseHelper;
class QTimer;

// What the app bar says about the till's own storage: a data folder that cannot be written
// (orders the server does not take are then not kept), a disk nearly full, a damaged database
// set aside at start. The folder and the free space are looked at again on every tick.
class StorageStatus : public QObject, public SingleInstance<StorageStatus>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString warning READ warning NOTIFY warningChanged)

public:
    struct Limits
    {
        qint64 lowSpaceBytes = 64LL * 1024 * 1024;
        std::chrono::milliseconds recheckInterval = std::chrono::minutes(1);
    };

    StorageStatus(QString directory, Limits limits, QObject *parent = nullptr);
    StorageStatus(QString directory, QObject *parent = nullptr);

    using SingleInstance<StorageStatus>::create;

    // Before the database is first opened: the folder, the free space, and a damaged file set
    // aside (the fresh one is then made on first use). Starts the periodic check.
    void checkAtStart(const QString &databasePath);
    // The rows read from a damaged file queued again; nothing when none was set aside.
    QCoro::Task<> restoreSetAside(DatabaseHelper &database);

    void recheck();
    QString warning() const { return m_warning; }

Q_SIGNALS:
    void warningChanged();

private:
    void update();
    static QString setAsideText(const QString &keptAs, int queued);

    QString m_directory;
    Limits m_limits;
    QTimer *m_timer;
    QString m_folderWarning;
    QString m_spaceWarning;
    QString m_setAsideWarning;
    std::optional<DamagedDatabase::SetAside> m_setAside;
    QString m_warning;
};
