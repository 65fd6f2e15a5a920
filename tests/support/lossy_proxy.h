// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <functional>
#include <random>

// A loopback HTTP proxy between the terminal and the back office that loses replies by a seeded
// random choice. Every request reaches the server; what the server answered is then passed on,
// lost (the connection closes before the reply), held for holdFor (past the client's limit when
// that is longer) or cut with a reset. Replies are framed by Content-Length or chunked encoding,
// which is what the back office sends.
class LossyProxy : public QObject
{
    Q_OBJECT
public:
    enum class Fate { Pass, Drop, Delay, Reset };

    // Chances of each fate per reply; the rest pass.
    struct Odds
    {
        double drop = 0;
        double delay = 0;
        double reset = 0;
    };

    struct Counts
    {
        int passed = 0;
        int dropped = 0;
        int delayed = 0;
        int reset = 0;
        int lost() const { return dropped + delayed + reset; }
    };

    LossyProxy(quint16 upstreamPort, quint32 seed, Odds odds, std::chrono::milliseconds holdFor,
               QObject *parent = nullptr);

    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    // The given server URL ("http://127.0.0.1:<port>...") with this proxy's port instead.
    QString url(const QString &path = {}) const;
    const Counts &counts() const { return m_counts; }
    // Sees every whole reply the server sent, whatever its fate.
    void setReplyObserver(std::function<void(const QByteArray &)> observer) { m_observer = std::move(observer); }
    // From now on every reply passes (the network got well again).
    void heal() { m_odds = {}; }

private:
    struct Link
    {
        // Checked while a socket is being destroyed, when it is no longer a QTcpSocket.
        QPointer<QAbstractSocket> client;
        QPointer<QAbstractSocket> upstream;
        QByteArray reply; // the upstream bytes of the reply not yet complete
    };

    void accept();
    void relayReplies(const std::shared_ptr<Link> &link);
    Fate draw();
    void deliver(const std::shared_ptr<Link> &link, QByteArray reply);
    static void resetConnection(QAbstractSocket *socket);

    QTcpServer m_server;
    quint16 m_upstreamPort;
    std::mt19937 m_random;
    Odds m_odds;
    std::chrono::milliseconds m_holdFor;
    Counts m_counts;
    std::function<void(const QByteArray &)> m_observer;
};
