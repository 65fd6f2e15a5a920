// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_error.h"
#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What a route answers: an HTTP status and the JSON body.
struct ApiReply
{
    int status = HttpStatus::Ok;
    Json body;
    std::optional<qint64> retryAfter; // seconds, sent as Retry-After
    QByteArray etag;                  // sent as ETag when not empty

    bool succeeded() const { return status >= 200 && status < 300 && jsonMember(body, "success") == true; }
};

inline std::string jsonText(const QString &text)
{
    return text.toStdString();
}

inline QString qText(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// {"success": success, "message": message} followed by the extra keys, in their order.
inline Json replyBody(bool success, const QString &message, const Json &extra)
{
    Json body = {{"success", success}, {"message", jsonText(message)}};
    for (const auto &[key, value] : extra.items()) {
        body[key] = value;
    }
    return body;
}

inline ApiReply successReply(const QString &message, const Json &extra = Json::object(), int status = HttpStatus::Ok)
{
    return {status, replyBody(true, message, extra)};
}

inline ApiReply failureReply(int status, const QString &message)
{
    return {status, replyBody(false, message, Json::object())};
}

inline ApiReply failureReply(const ApiError &refusal)
{
    return {refusal.status(), replyBody(false, refusal.message(), refusal.extra())};
}
