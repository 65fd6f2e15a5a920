// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <string>

// A failure of the secure settings store (locked, unavailable, did not answer).
class SecureStoreError : public std::exception
{
public:
    explicit SecureStoreError(QString message)
        : m_message(std::move(message))
        , m_what(m_message.toStdString())
    {
    }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// The encrypted key-value store of small texts: server address, token, saved credentials.
// Every operation may throw SecureStoreError; read answers nothing for a missing key.
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    // The application's one store, made at start-up.
    static SecureStore &instance();
    static void setInstance(SecureStore *store);

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};
