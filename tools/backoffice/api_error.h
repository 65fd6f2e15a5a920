// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QString>

#include <exception>
#include <string>

// A refused request. The server answers it with the status and
// {"success": false, "message": message} followed by the extra keys, and nothing the request
// changed is kept.
class ApiError : public std::exception
{
public:
    ApiError(int status, QString message, Json extra = Json::object())
        : m_status(status)
        , m_message(std::move(message))
        , m_extra(std::move(extra))
        , m_what(m_message.toStdString())
    {
    }

    int status() const { return m_status; }
    const QString &message() const { return m_message; }
    const Json &extra() const { return m_extra; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int m_status;
    QString m_message;
    Json m_extra;
    std::string m_what;
};

namespace HttpStatus {
inline constexpr int Ok = 200;
inline constexpr int Created = 201;
inline constexpr int BadRequest = 400;
inline constexpr int Unauthorized = 401;
inline constexpr int Forbidden = 403;
inline constexpr int NotFound = 404;
inline constexpr int Conflict = 409;
inline constexpr int PreconditionFailed = 412;
inline constexpr int PayloadTooLarge = 413;
inline constexpr int UnsupportedMediaType = 415;
inline constexpr int MisdirectedRequest = 421;
inline constexpr int Unprocessable = 422;
inline constexpr int PreconditionRequired = 428;
inline constexpr int TooManyRequests = 429;
inline constexpr int ServerError = 500;
} // namespace HttpStatus
