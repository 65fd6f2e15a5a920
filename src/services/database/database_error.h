// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once


#include <QString>

#include <exception>
#include <string>

// A failure of the local database (file not writable, constraint or type error, a key that
// is not a column). The message is the database layer's error text; the fault says what staff
// can do about it.
class DatabaseError : public std::exception
{
public:
    enum class Fault {
        Other,
        DiskFull,
        ReadOnly, // the folder or the file cannot be written, or is gone
        Damaged,
    };

    explicit DatabaseError(QString message, Fault fault = Fault::Other);

    const QString &message() const { return m_message; }
    Fault fault() const { return m_fault; }
    const char *what() const noexcept override { return m_what.c_str(); }

    // SQLite's result code (QSqlError::nativeErrorCode of QSQLITE, primary or extended).
    static Fault faultOfSqliteCode(int code);
    // An errno of a file operation in the data folder.
    static Fault faultOfErrno(int error);

    // What staff are told when an order could not be kept because of this: it is NOT saved.
    QString orderNotSavedText() const;
    // The same for any failure while keeping an order.
    static QString orderNotSavedText(const std::exception &error);

private:
    QString m_message;
    Fault m_fault;
    std::string m_what;
};
