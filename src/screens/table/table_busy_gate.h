// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// The one gate of the table order screen: taps, line edits, holds, sends and bill actions
// wait for each other. A hold or send is "sending", a bill action "processing".
class TableBusyGate : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool isSending() const { return m_sending; }
    bool isProcessing() const { return m_processing; }
    bool isBusy() const { return m_sending || m_processing; }
    void setSending(bool sending);
    void setProcessing(bool processing);

Q_SIGNALS:
    void sendingChanged();
    void processingChanged();

private:
    bool m_sending = false;
    bool m_processing = false;
};
