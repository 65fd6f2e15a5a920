// SPDX-License-Identifier: GPL-3.0-or-later
#include "providers/storage_status.h"

#include "core/diagnostics.h"
#include "services/database/data_folder_check.h"
#include "services/database/database_worker.h"
#include "services/database_helper.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include <utility>

// Gathers storage problems into one warning text and signals when that text changes.
// checkAtStart() must run before the database is opened; it sets a damaged file aside, checks the
// folder and starts the timer that repeats recheck(). restoreSetAside() later queues the rescued
// rows again and rewrites that part of the text. Each source has its own string, and update()
// joins those that are not empty.
StorageStatus::StorageStatus(QString directory, Limits limits, QObject *parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_limits(limits)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(m_limits.recheckInterval);
    connect(m_timer, &QTimer::timeout, this, &StorageStatus::recheck);
}

StorageStatus::StorageStatus(QString directory, QObject *parent)
    : StorageStatus(std::move(directory), Limits{}, parent)
{
}

void StorageStatus::checkAtStart(const QString &databasePath)
{
    try {
        m_setAside = DamagedDatabase::setAsideIfDamaged(databasePath, QDateTime::currentDateTime());
    } catch (const DatabaseError &error) {
        // Left in place: every operation on it fails and says the order is not saved.
        m_setAsideWarning = tr("The till's database is damaged and could not be set aside (%1). Call your installer.")
                                .arg(error.message());
    }
    if (m_setAside) {
        Diagnostics::print(QStringLiteral("Damaged local database kept as %1: %2").arg(m_setAside->keptAs, m_setAside->reason));
        m_setAsideWarning = setAsideText(m_setAside->keptAs, m_setAside->queued)
            + tr("Call your installer to recover what could not be read.");
    }
    // Checks at once, as the timer first fires a full interval later, and publishes any set-aside
    // warning through update().
    recheck();
    m_timer->start();
}

QCoro::Task<> StorageStatus::restoreSetAside(DatabaseHelper &database)
{
    // With nothing to queue again, the warning from the start stays as it is.
    if (!m_setAside || (m_setAside->restaurantRows.empty() && m_setAside->orders.empty())) {
        co_return;
    }
    const QPointer<StorageStatus> alive(this);
    // Copied now because m_setAside is emptied below, while the text is built after the wait.
    const QString keptAs = m_setAside->keptAs;
    const int queued = m_setAside->queued;
    QString restoredText;
    try {
        // The exchange empties m_setAside before the wait, so a second call returns early and
        // cannot queue the same rows twice.
        auto restoring = DamagedDatabase::restore(database.worker(), *std::exchange(m_setAside, std::nullopt));
        const int restored = co_await std::move(restoring);
        restoredText = tr("Orders read from it and queued again for delivery: %1.").arg(restored);
    } catch (const DatabaseError &error) {
        restoredText = tr("Its orders could not be queued again: %1").arg(error.message());
    }
    if (alive) {
        m_setAsideWarning = setAsideText(keptAs, queued) + restoredText;
        update();
    }
}

QString StorageStatus::setAsideText(const QString &keptAs, int queued)
{
    return tr("The till's database was damaged. It is kept as %1 (queued orders in it: %2) and a fresh one was made. ")
        .arg(QDir::toNativeSeparators(keptAs))
        .arg(queued);
}

void StorageStatus::recheck()
{
    // Cleared on each check so a solved problem disappears; the set-aside warning is left alone
    // and stays.
    m_folderWarning.clear();
    m_spaceWarning.clear();
    if (const std::optional<DatabaseError> problem = DataFolderCheck::writeProblem(m_directory)) {
        m_folderWarning = problem->fault() == DatabaseError::Fault::DiskFull
            ? tr("The till's disk is full: orders the server does not take now are not kept. Free space or call your "
                 "installer.")
            : tr("The till cannot store orders: %1. Orders the server does not take now are not kept. Call your "
                 "installer.")
                  .arg(problem->message());
    } else if (const qint64 free = DataFolderCheck::bytesAvailable(m_directory);
               free >= 0 && free < m_limits.lowSpaceBytes) {
        // Reached only when the folder can be written. With 52,428,800 bytes free, below the
        // default limit of 67,108,864, it reports 50 MB; the division drops any fraction.
        m_spaceWarning = tr("The till's disk is nearly full (%1 MB left). Free space or call your installer.")
                             .arg(free / (1024 * 1024));
    }
    update();
}

void StorageStatus::update()
{
    QStringList parts;
    for (const QString *part : {&m_folderWarning, &m_spaceWarning, &m_setAsideWarning}) {
        if (!part->isEmpty()) {
            parts << *part;
        }
    }
    const QString warning = parts.join(QLatin1Char(' '));
    // A tick that yields the same text emits nothing, so bound views are not refreshed needlessly.
    if (warning != m_warning) {
        m_warning = warning;
        Q_EMIT warningChanged();
    }
}
