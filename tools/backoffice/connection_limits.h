// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>

#include <chrono>
#include <cstdint>

class QTcpSocket;
class QTimer;

// Keeps connections from holding the server: a request's head and its body each have a time
// limit from when they begin (a client that sends a byte now and then does not renew it), and a
// connection between requests has one too. No address keeps more than perAddress connections
// and the server no more than total: a new connection over a cap closes the connection that has
// waited longest in its phase, an unfinished request first (of the same address when that address is at its cap), so a
// flood of slow connections displaces itself, never a till that is answered in time.
class ConnectionLimits : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        std::chrono::milliseconds head = std::chrono::seconds(10);
        std::chrono::milliseconds body = std::chrono::seconds(30);
        std::chrono::milliseconds idle = std::chrono::seconds(60);
        int perAddress = 64;
        int total = 256;
    };

    // Descriptors kept for the database, the printers and the log beyond the connections.
    static constexpr int ReservedDescriptors = 64;
    // total, lowered to what this process's descriptor limit leaves for connections.
    static int fittedToDescriptors(int total);

    explicit ConnectionLimits(Settings settings, QObject *parent = nullptr);

    // Watches a new connection; call before anything else reads it, so that each read is seen
    // before the HTTP server takes its bytes.
    void watch(QTcpSocket *socket);

private:
    enum class Phase { Idle, Head, Body };
    struct Watched
    {
        QHostAddress peer;
        Phase phase = Phase::Idle;
        std::uint64_t since = 0; // order of the phase's start
        QByteArray tail;         // the head's last bytes, for a blank line split across reads
        QTimer *timer = nullptr;
    };

    void enter(Watched &watched, Phase phase);
    void onRead(QTcpSocket *socket);
    void makeRoomFor(const QHostAddress &peer);
    // The connection that has waited longest, of that address or (null) of any.
    QTcpSocket *longestWaiting(const QHostAddress *peer) const;

    Settings m_settings;
    QHash<QTcpSocket *, Watched> m_watched;
    QHash<QHostAddress, int> m_perAddress;
    std::uint64_t m_sequence = 0;
};
