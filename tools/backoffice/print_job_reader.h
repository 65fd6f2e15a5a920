// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "printer_fault.h"

#include <QByteArray>

// Reads one connection's bytes to a printer: the real-time status requests a terminal sends
// ahead of a job (DLE EOT n, each answered as a printer in its state would), then the job.
// A job larger than MaxJobBytes is refused: no ticket comes near it, and a sender that never
// stops would otherwise fill the memory and the disk.
class PrintJobReader
{
public:
    // A receipt with a logo is a few hundred kilobytes.
    static constexpr qsizetype MaxJobBytes = 8 << 20;

    // Takes bytes as they arrived (a request may come in pieces); returns the replies to send.
    QByteArray take(const QByteArray &bytes, PrinterFault fault);

    bool tooLarge() const { return m_tooLarge; }
    // The job so far; empty once it was refused.
    const QByteArray &job() const { return m_bytes; }

private:
    QByteArray m_bytes;
    bool m_started = false;
    bool m_tooLarge = false;
};
