// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_messages.h"

#include "core/bounded_json.h"
#include "core/json_text.h"

namespace WindowMessages {

namespace {

// Encodes messages as newline-terminated JSON and cuts received bytes back into objects. The
// builders all end in line(), and takeMessages() leaves an unfinished tail in the caller's buffer.
QByteArray line(const Json &message)
{
    return JsonText::dump(message).toUtf8() + '\n';
}

} // namespace

QByteArray hello(const QString &windowId)
{
    return line(Json{{"hello", windowId.toStdString()}});
}

QByteArray windowRequest(const char *request)
{
    return line(Json{{"window", request}});
}

QByteArray methodCall(const QString &name, const Json &argument)
{
    Json message = Json::object();
    message["method"] = name.toStdString();
    message["argument"] = argument;
    return line(message);
}

std::vector<Json> takeMessages(QByteArray &buffer)
{
    std::vector<Json> messages;
    // JSON escapes newlines inside strings, so a raw one marks the end of a message.
    qsizetype end = buffer.indexOf('\n');
    while (end >= 0) {
        Json message = parseBoundedJson(buffer.constData(), buffer.constData() + end);
        if (message.is_object()) {
            messages.push_back(std::move(message));
        }
        // Skipped lines are removed too, or the loop would find the same newline forever.
        buffer.remove(0, end + 1);
        end = buffer.indexOf('\n');
    }
    return messages;
}

} // namespace WindowMessages
