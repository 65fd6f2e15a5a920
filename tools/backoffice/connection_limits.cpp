// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection_limits.h"

#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

#include <sys/resource.h>

namespace {

const QByteArray kHeadEnd = QByteArrayLiteral("\r\n\r\n");

} // namespace

int ConnectionLimits::fittedToDescriptors(int total)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return total;
    }
    const auto available = static_cast<long long>(limit.rlim_cur) - ReservedDescriptors;
    return int(std::clamp<long long>(available, 1, total));
}

ConnectionLimits::ConnectionLimits(Settings settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
}

void ConnectionLimits::watch(QTcpSocket *socket)
{
    const QHostAddress peer = socket->peerAddress();
    makeRoomFor(peer);
    Watched &watched = m_watched[socket];
    watched.peer = peer;
    watched.timer = new QTimer(socket);
    watched.timer->setSingleShot(true);
    ++m_perAddress[peer];
    enter(watched, Phase::Idle);

    connect(watched.timer, &QTimer::timeout, socket, [socket] {
        QTextStream(stderr) << "A connection from " << socket->peerAddress().toString() << " ran out of time\n";
        socket->abort();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] {
        const auto found = m_watched.constFind(socket);
        if (found == m_watched.cend()) {
            return;
        }
        if (--m_perAddress[found->peer] == 0) {
            m_perAddress.remove(found->peer);
        }
        m_watched.erase(found);
    });
    // Aborted connections are not always deleted by the HTTP server: a closed one is let go here.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void ConnectionLimits::enter(Watched &watched, Phase phase)
{
    watched.phase = phase;
    watched.since = ++m_sequence;
    watched.tail.clear();
    switch (phase) {
    case Phase::Idle:
        watched.timer->start(m_settings.idle);
        break;
    case Phase::Head:
        watched.timer->start(m_settings.head);
        break;
    case Phase::Body:
        watched.timer->start(m_settings.body);
        break;
    }
}

void ConnectionLimits::onRead(QTcpSocket *socket)
{
    auto found = m_watched.find(socket);
    if (found == m_watched.end()) {
        return;
    }
    // The HTTP server keeps a read transaction open from a request's first bytes to its last.
    if (found->phase == Phase::Idle || !socket->isTransactionStarted()) {
        enter(*found, Phase::Head);
    }
    if (found->phase == Phase::Head) {
        const QByteArray seen = found->tail + socket->peek(socket->bytesAvailable());
        if (seen.contains(kHeadEnd)) {
            enter(*found, Phase::Body);
        } else {
            found->tail = seen.right(kHeadEnd.size() - 1);
        }
    }
    // After the HTTP server's own handler has read: a request it took whole leaves the
    // connection between requests.
    QMetaObject::invokeMethod(
        socket,
        [this, socket] {
            auto after = m_watched.find(socket);
            if (after != m_watched.end() && after->phase != Phase::Idle && !socket->isTransactionStarted()) {
                enter(*after, Phase::Idle);
            }
        },
        Qt::QueuedConnection);
}

void ConnectionLimits::makeRoomFor(const QHostAddress &peer)
{
    QTcpSocket *displaced = nullptr;
    if (m_perAddress.value(peer) >= m_settings.perAddress) {
        displaced = longestWaiting(&peer);
    } else if (m_watched.size() >= m_settings.total) {
        displaced = longestWaiting(nullptr);
    }
    if (displaced) {
        QTextStream(stderr) << "Connections at their limit: the longest waiting one from "
                            << displaced->peerAddress().toString() << " is closed\n";
        // Closed and forgotten now, so that the next connection sees the room made.
        auto found = m_watched.find(displaced);
        if (--m_perAddress[found->peer] == 0) {
            m_perAddress.remove(found->peer);
        }
        m_watched.erase(found);
        displaced->abort();
        displaced->deleteLater();
    }
}

QTcpSocket *ConnectionLimits::longestWaiting(const QHostAddress *peer) const
{
    // An unfinished request goes before a connection between requests, which may still be
    // waiting for its answer (a password being checked).
    const auto rank = [](const Watched &watched) { return std::pair(watched.phase == Phase::Idle, watched.since); };
    QTcpSocket *oldest = nullptr;
    std::pair<bool, std::uint64_t> oldestRank;
    for (auto each = m_watched.cbegin(); each != m_watched.cend(); ++each) {
        if ((!peer || each->peer == *peer) && (!oldest || rank(*each) < oldestRank)) {
            oldest = each.key();
            oldestRank = rank(*each);
        }
    }
    return oldest;
}
