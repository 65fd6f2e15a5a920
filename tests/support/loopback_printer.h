// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>

#include <memory>
#include <vector>

// A network printer on loopback: answers the status requests ahead of a job as told, and keeps
// every job (one connection) as received, without those requests.
class LoopbackPrinter : public QObject
{
public:
    // The replies to the status requests (printer, offline cause, paper sensor) and how long
    // each waits. An empty reply is never given.
    struct StatusAnswers
    {
        QByteArray printer{"\x12"};
        QByteArray offlineCause{"\x12"};
        QByteArray paper{"\x12"};
        std::chrono::milliseconds delay{0};

        static StatusAnswers ready() { return {}; }
        static StatusAnswers paperLow() { return {.paper = "\x1e"}; }
        static StatusAnswers paperOut() { return {"\x1a", "\x32", "\x7e"}; }
        static StatusAnswers coverOpen() { return {"\x1a", "\x16", "\x12"}; }
        // Takes jobs, never answers a status request.
        static StatusAnswers silent() { return {"", "", ""}; }
        // Bytes without the bits every reply has.
        static StatusAnswers garbage() { return {"\xff", "\x00", "\xff\x01"}; }
    };

    // On a port of its own, or on the given one (a printer that comes back where it was).
    explicit LoopbackPrinter(quint16 port = 0)
        : LoopbackPrinter(port, StatusAnswers::ready())
    {
    }
    LoopbackPrinter(quint16 port, StatusAnswers answers)
        : status(std::move(answers))
    {
        m_server.listen(QHostAddress::LocalHost, port);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto job = std::make_shared<Job>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, job] { take(*socket, *job); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket, job] {
                    if (socket->isOpen()) {
                        take(*socket, *job);
                    }
                    jobs << job->bytes;
                    socket->deleteLater();
                });
            }
        });
    }
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

    StatusAnswers status;
    QList<QByteArray> jobs;
    int statusRequests = 0;

private:
    struct Job
    {
        QByteArray bytes;
        bool started = false;
    };

    // Status requests count only before the job's first byte.
    void take(QTcpSocket &socket, Job &job)
    {
        job.bytes += socket.readAll();
        while (!job.started && job.bytes.size() >= 3 && job.bytes.startsWith("\x10\x04")) {
            answer(socket, job.bytes.at(2));
            job.bytes.remove(0, 3);
        }
        const bool partOfARequest = job.bytes.size() < 3 && QByteArray("\x10\x04").startsWith(job.bytes);
        job.started = job.started || (!job.bytes.isEmpty() && !partOfARequest);
    }
    void answer(QTcpSocket &socket, char request)
    {
        ++statusRequests;
        const QByteArray reply = request == 1 ? status.printer : request == 2 ? status.offlineCause : status.paper;
        if (!reply.isEmpty()) {
            QTimer::singleShot(status.delay, &socket, [&socket, reply] {
                if (socket.state() == QAbstractSocket::ConnectedState) {
                    socket.write(reply);
                }
            });
        }
    }

    QTcpServer m_server;
};

// A loopback port where nothing listens: connections are refused. The port stays bound, without
// a listener, until release(), so that no test running beside it can take the port and answer in
// its place.
class RefusingPort
{
public:
    RefusingPort()
    {
        m_socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress);
        m_port = m_socket.localPort();
    }
    quint16 port() const { return m_port; }
    // For a printer that comes back on this port.
    void release() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    quint16 m_port = 0;
};

// A refusing port held until the test program ends.
inline quint16 closedLoopbackPort()
{
    static std::vector<std::unique_ptr<RefusingPort>> held;
    held.push_back(std::make_unique<RefusingPort>());
    return held.back()->port();
}
