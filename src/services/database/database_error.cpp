// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/database_error.h"

#include <QCoreApplication>

#include <cerrno>
#include <utility>

// Sorts database failures into a few faults and turns them into the text staff see when an order
// is not saved. SQLite codes and errno values are mapped to the same faults, so a full disk reads
// the same whichever reported it. The fault then picks the sentence in orderNotSavedText().
DatabaseError::DatabaseError(QString message, Fault fault)
    : m_message(std::move(message))
    , m_fault(fault)
    , m_what(m_message.toStdString())
{
}

// An extended code such as 267 is 256 + 11, so the mask leaves 11 and it counts as Damaged.
DatabaseError::Fault DatabaseError::faultOfSqliteCode(int code)
{
    // Extended codes keep the primary one in their low byte.
    switch (code & 0xff) {
    case 13: // SQLITE_FULL
        return Fault::DiskFull;
    case 3:  // SQLITE_PERM
    case 8:  // SQLITE_READONLY
    case 14: // SQLITE_CANTOPEN
        return Fault::ReadOnly;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return Fault::Damaged;
    default:
        return Fault::Other;
    }
}

// A missing path counts as ReadOnly too, as nothing can be written there either.
DatabaseError::Fault DatabaseError::faultOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return Fault::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
    case ENOENT:
    case ENOTDIR:
        return Fault::ReadOnly;
    default:
        return Fault::Other;
    }
}

// The error's own message is shown only for Other; the remaining faults have a fixed sentence
// saying what to do.
QString DatabaseError::orderNotSavedText() const
{
    switch (m_fault) {
    case Fault::DiskFull:
        return QCoreApplication::translate(
            "DatabaseError", "This order is not saved: the till's disk is full. Free space or call your installer.");
    case Fault::ReadOnly:
        return QCoreApplication::translate("DatabaseError", "This order is not saved: the till cannot write its data "
                                                            "folder. Call your installer.");
    case Fault::Damaged:
        return QCoreApplication::translate("DatabaseError", "This order is not saved: the till's database is damaged. "
                                                            "Restart the till to set it aside, or call your installer.");
    case Fault::Other:
        break;
    }
    return QCoreApplication::translate("DatabaseError", "This order is not saved: %1").arg(m_message);
}

// Takes whatever exception a failed save threw. One that is not a DatabaseError is wrapped in one,
// its text read as UTF-8, so it goes through the same choice of sentence.
QString DatabaseError::orderNotSavedText(const std::exception &error)
{
    if (const auto *database = dynamic_cast<const DatabaseError *>(&error)) {
        return database->orderNotSavedText();
    }
    return DatabaseError(QString::fromUtf8(error.what())).orderNotSavedText();
}
