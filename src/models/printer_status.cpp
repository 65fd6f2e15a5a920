// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/printer_status.h"

#include <algorithm>

namespace PrinterStatusQuery {

namespace {

// Makes the status requests and interprets the answers: request builds the bytes to send, replyIn
// picks a reply out of what arrived, and statusOf folds the three replies into one status, which
// stopsPrinting and causeText turn into a decision and a text. It keeps no state and does no input
// or output, so the caller must pass the replies in the order of Requests.
constexpr char kDle = 0x10;
constexpr char kEot = 0x04;

// The mask picks bits 0, 1, 4 and 7, of which only 1 and 4 may be set: 0x1a masked gives 0x12 and
// is a reply.
constexpr unsigned char kFixedMask = 0x93;
constexpr unsigned char kFixedBits = 0x12;

// Printer status
constexpr unsigned char kOffline = 0x08;
// Offline cause
constexpr unsigned char kCoverOpen = 0x04;
constexpr unsigned char kStoppedAtPaperEnd = 0x20;
constexpr unsigned char kErrorOccurred = 0x40;
// Roll paper sensor
constexpr unsigned char kNearEnd = 0x0c;
constexpr unsigned char kPaperEnd = 0x60;

// One set bit of the mask is enough, which matters for the two-bit paper masks.
bool has(char byte, unsigned char bits)
{
    return (static_cast<unsigned char>(byte) & bits) != 0;
}

} // namespace

QByteArray request(char n)
{
    const char bytes[] = {kDle, kEot, n};
    // The size is given because the bytes have no terminating zero.
    return QByteArray(bytes, sizeof bytes);
}

bool isReply(char byte)
{
    return (static_cast<unsigned char>(byte) & kFixedMask) == kFixedBits;
}

std::optional<char> replyIn(const QByteArray &arrived)
{
    const auto reply = std::find_if(arrived.begin(), arrived.end(), &isReply);
    return reply == arrived.end() ? std::nullopt : std::optional<char>(*reply);
}

PrinterStatus statusOf(char printer, char offlineCause, char paper)
{
    // The order of the checks ranks the causes: an offline cause of 0x36 has both the cover and
    // paper-end bits and gives CoverOpen.
    if (has(printer, kOffline)) {
        // A cause counts only beside "offline": a printer that answered an earlier request
        // late cannot stop printing with a stray byte.
        if (has(offlineCause, kCoverOpen)) {
            return PrinterStatus::CoverOpen;
        }
        if (has(offlineCause, kStoppedAtPaperEnd) || has(paper, kPaperEnd)) {
            return PrinterStatus::PaperOut;
        }
        if (has(offlineCause, kErrorOccurred)) {
            return PrinterStatus::Error;
        }
        // Some printers say "offline" whatever their state: without a cause it means nothing.
        return PrinterStatus::Unknown;
    }
    // Checked before near end, since a reply such as 0x7e sets both pairs of bits and must count
    // as out of paper.
    if (has(paper, kPaperEnd)) {
        return PrinterStatus::PaperOut;
    }
    return has(paper, kNearEnd) ? PrinterStatus::PaperLow : PrinterStatus::Ready;
}

bool stopsPrinting(PrinterStatus status)
{
    return status == PrinterStatus::PaperOut || status == PrinterStatus::CoverOpen || status == PrinterStatus::Error;
}

QString causeText(PrinterStatus status)
{
    switch (status) {
    case PrinterStatus::PaperOut:
        return QStringLiteral("out of paper");
    case PrinterStatus::CoverOpen:
        return QStringLiteral("cover open");
    case PrinterStatus::Error:
        return QStringLiteral("printer error");
    case PrinterStatus::PaperLow:
        return QStringLiteral("paper low");
    case PrinterStatus::Unknown:
    case PrinterStatus::Ready:
        break;
    }
    return {};
}

} // namespace PrinterStatusQuery
