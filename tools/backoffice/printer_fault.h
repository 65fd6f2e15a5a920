// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How a virtual printer fails, so that a broken printer can be shown and tested without one.
enum class PrinterFault {
    None,      // prints
    Refuse,    // connecting to it is refused
    Stall,     // takes the connection but reads nothing: once the socket buffers are full, writing stalls
    PaperOut,  // says so when asked; takes jobs and loses them
    PaperLow,  // says so when asked; prints
    CoverOpen, // says so when asked; takes jobs and loses them
    Silent,    // prints, and never answers a status request
};

// "none", "refuse", "stall", "paper-out", "paper-low", "cover-open" or "silent"; nothing for
// any other name.
std::optional<PrinterFault> printerFaultNamed(const QString &name);
QString printerFaultName(PrinterFault fault);
// "refuse, stall, ... or none", for messages.
QString printerFaultNames();

// Whether a job sent to it is lost instead of printed.
bool losesJobs(PrinterFault fault);
// Its one-byte reply to the real-time status request DLE EOT n (1 printer, 2 offline cause,
// 4 paper sensor); empty when it gives none.
QByteArray statusReply(PrinterFault fault, char n);
