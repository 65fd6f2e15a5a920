// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

// A failure raised by the program itself. Shown to people as "Exception: " + message.
class AppException : public std::exception
{
public:
    explicit AppException(QString message);

    const QString &message() const { return m_message; }
    QString text() const { return QStringLiteral("Exception: ") + m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// A server address the till refuses to send credentials to (not HTTPS, not on this machine).
// Its message is for the person at the counter.
class InsecureServerAddress : public AppException
{
public:
    using AppException::AppException;
};

// A failed HTTP exchange: a status outside 200-299 (status and decoded body attached), or
// no readable reply (no status, no body): a transport failure, a reply cut off, or a
// successful status over a body that is not JSON. Without a reply the outcome is unknown.
class HttpError : public std::exception
{
public:
    HttpError(std::optional<int> status, Json body, QString message);

    const std::optional<int> &status() const { return m_status; }
    // The decoded reply body; null when no reply arrived or it was empty.
    const Json &body() const { return m_body; }
    // The HTTP client's own description of the failure.
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    std::optional<int> m_status;
    Json m_body;
    QString m_message;
    std::string m_what;
};

namespace Errors {

// What a person is shown for a failure: the reply's "message" for an HTTP error when
// there is one, else the client's message; "Exception: M" for the program's own failures.
QString userText(const std::exception &error);

} // namespace Errors
