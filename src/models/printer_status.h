// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// What a kitchen or receipt printer says of itself when asked before a job: the three
// real-time status requests (DLE EOT n), and what their one-byte replies add up to.
enum class PrinterStatus {
    Unknown,   // no whole answer in time, or one that names no cause: printed to as before
    Ready,
    PaperLow,  // prints; staff are told
    PaperOut,  // the job is not sent
    CoverOpen, // the job is not sent
    Error,     // the job is not sent
};

namespace PrinterStatusQuery {

// Printer status, offline cause, roll paper sensor: asked in this order.
constexpr std::array<char, 3> Requests{1, 2, 4};

// DLE EOT n.
QByteArray request(char n);
// Every reply has bits 1 and 4 set and bits 0 and 7 clear; anything else is not a reply.
bool isReply(char byte);
// The first reply among the bytes that arrived after a request; none when none is a reply.
std::optional<char> replyIn(const QByteArray &arrived);
// The status the three replies give, in the order of Requests.
PrinterStatus statusOf(char printer, char offlineCause, char paper);

// Whether the job must not go out: the printer would take it and lose it.
bool stopsPrinting(PrinterStatus status);
// "out of paper", "cover open", "printer error", "paper low"; empty for the others.
QString causeText(PrinterStatus status);

} // namespace PrinterStatusQuery
