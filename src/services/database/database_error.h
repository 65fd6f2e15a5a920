// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once


#include <QString>

#include <exception>
#include <string>

// A failure of the local database (file not writable, constraint or type error, a key that
// is not a column). The message is the database layer's error text.
class DatabaseError : public std::exception
{
public:
    explicit DatabaseError(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};
