// SPDX-License-Identifier: GPL-3.0-or-later
// Printer status replies: before a job the till asks the printer three status requests and
// reads each answer out of whatever bytes the printer sends back. The input is what arrives,
// in chunks: each chunk is a length byte and up to that many bytes; a chunk that holds a reply
// answers the current request and the next chunk follows the next request.
#include "fuzz_target.h"
#include "models/printer_status.h"

#include <array>

TALLYVANE_FUZZ_TARGET(printer_status)
{
    std::array<char, PrinterStatusQuery::Requests.size()> replies{};
    std::size_t answered = 0;
    qsizetype position = 0;
    while (position < input.size() && answered < replies.size()) {
        const qsizetype length = static_cast<unsigned char>(input.at(position)) % 32;
        const QByteArray arrived = input.mid(position + 1, length);
        position += 1 + length;
        if (const std::optional<char> reply = PrinterStatusQuery::replyIn(arrived)) {
            if (!PrinterStatusQuery::isReply(*reply)) {
                __builtin_trap();
            }
            replies[answered++] = *reply;
        }
    }
    if (answered == replies.size()) {
        const PrinterStatus status = PrinterStatusQuery::statusOf(replies[0], replies[1], replies[2]);
        // Only a printer that says it is offline or out of paper can stop a job.
        if (PrinterStatusQuery::stopsPrinting(status) && PrinterStatusQuery::causeText(status).isEmpty()) {
            __builtin_trap();
        }
    }
}
