// SPDX-License-Identifier: GPL-3.0-or-later
#include "print_job_reader.h"

QByteArray PrintJobReader::take(const QByteArray &bytes, PrinterFault fault)
{
    if (m_tooLarge) {
        return {};
    }
    if (m_bytes.size() + bytes.size() > MaxJobBytes) {
        m_tooLarge = true;
        m_bytes.clear();
        return {};
    }
    static const QByteArray statusRequest("\x10\x04");
    m_bytes += bytes;
    QByteArray replies;
    // Status requests count until the job's first byte; after it, their bytes are the job's.
    for (; !m_started && m_bytes.startsWith(statusRequest) && m_bytes.size() >= 3; m_bytes.remove(0, 3)) {
        replies += statusReply(fault, m_bytes.at(2));
    }
    if (!m_bytes.isEmpty() && !(m_bytes.size() < 3 && statusRequest.startsWith(m_bytes))) {
        m_started = true;
    }
    return replies;
}
