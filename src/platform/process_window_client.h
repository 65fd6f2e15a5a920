// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/window_controller.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <optional>

class QLocalSocket;
class QWindow;

// Inside a secondary window's process: connects back to the host that started it, shows and
// hides the window when asked, and hands the named calls to the installed handler.
class ProcessWindowClient : public QObject, public WindowController
{
    Q_OBJECT
public:
    ProcessWindowClient(QString windowId, QWindow &window, QObject *parent = nullptr);

    // The host's channel name from the environment; absent when the process was started by hand.
    static std::optional<QString> hostChannel();

    // True once connected and introduced; false when the host could not be reached in time.
    QCoro::Task<bool> connectToHost(QString channel, std::chrono::milliseconds timeout);

    QString windowId() const override { return m_windowId; }
    void setMethodCallHandler(MethodCallHandler handler) override { m_handler = std::move(handler); }
    QCoro::Task<> show() override;

Q_SIGNALS:
    // The main process went away or dropped this window.
    void hostLost();

private:
    void readMessages();
    void handle(const Json &message);

    QString m_windowId;
    QWindow &m_window;
    QLocalSocket *m_socket;
    QByteArray m_buffer;
    MethodCallHandler m_handler;
};
