// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process_window_client.h"

#include "platform/process_window_host.h"
#include "platform/window_messages.h"

#include <QCoroLocalSocket>
#include <QLocalSocket>
#include <QPointer>
#include <QWindow>

// Runs a window's end of a local-socket link to its host: finds the channel name in the
// environment, connects, announces the window id and then acts on messages as they arrive.
// Received bytes gather in one buffer from which messages are taken; each may show or hide the
// window, call the handler, or do both. A broken connection is passed on as hostLost.
ProcessWindowClient::ProcessWindowClient(QString windowId, QWindow &window, QObject *parent)
    : QObject(parent)
    , m_windowId(std::move(windowId))
    , m_window(window)
    , m_socket(new QLocalSocket(this))
{
    connect(m_socket, &QLocalSocket::readyRead, this, &ProcessWindowClient::readMessages);
    connect(m_socket, &QLocalSocket::disconnected, this, &ProcessWindowClient::hostLost);
}

std::optional<QString> ProcessWindowClient::hostChannel()
{
    const QString channel = qEnvironmentVariable(ProcessWindowHost::ServerNameVariable);
    if (channel.isEmpty()) {
        return std::nullopt;
    }
    return channel;
}

QCoro::Task<bool> ProcessWindowClient::connectToHost(QString channel, std::chrono::milliseconds timeout)
{
    // This object owns the socket and may be destroyed during the wait. The guarded pointer is
    // then null, and the check below returns before any member is used.
    const QPointer<QLocalSocket> socket = m_socket;
    const bool connected = co_await qCoro(socket.data()).connectToServer(channel, QIODevice::ReadWrite, timeout);
    if (!connected || !socket) {
        co_return false;
    }
    socket->write(WindowMessages::hello(m_windowId));
    co_return true;
}

QCoro::Task<> ProcessWindowClient::show()
{
    // setVisible keeps a full-screen state set while hidden; show() may reset it.
    m_window.setVisible(true);
    co_return;
}

void ProcessWindowClient::readMessages()
{
    // The socket is a byte stream: one read may bring part of a message or several.
    m_buffer.append(m_socket->readAll());
    for (const Json &message : WindowMessages::takeMessages(m_buffer)) {
        handle(message);
    }
}

void ProcessWindowClient::handle(const Json &message)
{
    const Json &request = jsonMember(message, "window");
    if (request == "show") {
        m_window.setVisible(true);
    } else if (request == "hide") {
        m_window.setVisible(false);
    }
    const Json &method = jsonMember(message, "method");
    // Without a handler set, a method call is dropped.
    if (method.is_string() && m_handler) {
        m_handler(QString::fromStdString(method.get<std::string>()), jsonMember(message, "argument"));
    }
}
