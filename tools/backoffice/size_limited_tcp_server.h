// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTcpServer>

class ConnectionLimits;

// A listening socket whose connections refuse a request larger than the limit (headers and
// body) with 413 and close, before it is read whole. The HTTP server keeps each request's bytes
// in its socket (a read transaction) until the request is complete, so the bytes arriving
// while a transaction is open all belong to one request (or to requests sent back to back).
// Each connection is also watched by the limits given (time limits, caps).
class SizeLimitedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    SizeLimitedTcpServer(qint64 maxRequestBytes, ConnectionLimits *limits, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void refuse(QTcpSocket &socket) const;

    qint64 m_maxRequestBytes;
    ConnectionLimits *m_limits;
};
