// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors.h"

// Builds the two exception types and picks the text shown for a failure. Both store their what()
// text in the constructor, because what() returns a pointer that must stay valid after the call.
AppException::AppException(QString message)
    : m_message(std::move(message))
    , m_what(text().toStdString())
{
}

HttpError::HttpError(std::optional<int> status, Json body, QString message)
    : m_status(status)
    , m_body(std::move(body))
    , m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}

namespace Errors {

QString userText(const std::exception &error)
{
    if (const auto *http = dynamic_cast<const HttpError *>(&error)) {
        const Json &body = http->body();
        // On a const object, operator[] requires the key to exist, so contains() has to come
        // first.
        if (body.is_object() && body.contains("message") && body["message"].is_string()) {
            return QString::fromStdString(body["message"].get<std::string>());
        }
        return http->message();
    }
    if (const auto *app = dynamic_cast<const AppException *>(&error)) {
        return app->text();
    }
    return QString::fromUtf8(error.what());
}

} // namespace Errors
