// SPDX-License-Identifier: GPL-3.0-or-later
// A virtual printer's reading of what a connection sends: status requests, then the job, in
// pieces of any size, under each fault; then the job's readable text. The first byte sets the
// size of the pieces the rest arrives in.
#include "escpos_text.h"
#include "fuzz_target.h"
#include "print_job_reader.h"

TALLYVANE_FUZZ_TARGET(print_jobs)
{
    if (input.isEmpty()) {
        return;
    }
    const qsizetype piece = 1 + static_cast<unsigned char>(input.at(0)) % 16;
    const QByteArray sent = input.mid(1);
    for (const PrinterFault fault : {PrinterFault::None, PrinterFault::PaperOut, PrinterFault::Silent}) {
        PrintJobReader reader;
        for (qsizetype at = 0; at < sent.size(); at += piece) {
            reader.take(sent.mid(at, piece), fault);
        }
        if (!reader.tooLarge() && reader.job().size() > sent.size()) {
            __builtin_trap(); // a job is never more than what was sent
        }
        EscPosText::readable(reader.job());
    }
}
