// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The line protocol between the main process and a secondary window's process:
// one compact JSON object per line.
//   {"hello": id}                      window -> host, once, right after connecting
//   {"window": "show" | "hide"}        host -> window, the host's own requests
//   {"method": name, "argument": any}  host -> window, a named call
namespace WindowMessages {

QByteArray hello(const QString &windowId);
QByteArray windowRequest(const char *request);
QByteArray methodCall(const QString &name, const Json &argument);

// Splits complete lines off the front of buffer and decodes each; a line that is not a
// JSON object is skipped (a broken peer cannot stop the ones after it).
std::vector<Json> takeMessages(QByteArray &buffer);

} // namespace WindowMessages
