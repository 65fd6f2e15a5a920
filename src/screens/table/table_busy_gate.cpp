// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/table/table_busy_gate.h"

// Each setter signals on every call, even when the flag already had that value.
void TableBusyGate::setSending(bool sending)
{
    m_sending = sending;
    Q_EMIT sendingChanged();
}

void TableBusyGate::setProcessing(bool processing)
{
    m_processing = processing;
    Q_EMIT processingChanged();
}
