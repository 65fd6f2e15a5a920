// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Debian's nginx on a free 127.0.0.1 port as a reverse proxy in front of a server on
// upstreamPort: replies gzipped (so chunked), keep-alive connections closed after a few
// requests, and its own 502 page while the server is down. One process, in the foreground,
// with every file in a folder of its own; stopped when this object goes.
class NginxProcess
{
public:
    static constexpr const char *Executable = "/usr/sbin/nginx";
    static constexpr int KeepaliveRequests = 3;

    NginxProcess() = default;
    ~NginxProcess();
    NginxProcess(const NginxProcess &) = delete;
    NginxProcess &operator=(const NginxProcess &) = delete;

    // Starts it and waits (bounded) until it accepts connections; false with the reason in error().
    bool start(quint16 upstreamPort);
    QString serverUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString apiUrl() const { return serverUrl() + QStringLiteral("/api"); }
    QString error() const { return m_error; }
    // One line per request: status, Content-Encoding, Transfer-Encoding, request number on its connection.
    QStringList accessLog() const;

private:
    QTemporaryDir m_prefix;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
