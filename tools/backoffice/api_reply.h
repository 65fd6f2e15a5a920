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

// {"success": true, "message": message} followed by the extra keys, in their order.
inline ApiReply successReply(const QString &message, const Json &extra = Json::object(), int status = HttpStatus::Ok)
{
    Json body = {{"success", true}, {"message", jsonText(message)}};
    for (const auto &[key, value] : extra.items()) {
        body[key] = value;
    }
    return {status, std::move(body)};
}

inline ApiReply failureReply(int status, const QString &message)
{
    return {status, Json{{"success", false}, {"message", jsonText(message)}}};
}
