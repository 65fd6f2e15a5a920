// SPDX-License-Identifier: GPL-3.0-or-later
#include "nginx_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

// Listening without naming a port lets the system pick a free one. The probe closes on return,
// which leaves the port for nginx to bind; 0 means that none could be had.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// master_process off: a single process, which needs no user to switch to and no pid file
// shared with a system nginx.
QByteArray configuration(const QString &prefix, quint16 port, quint16 upstreamPort)
{
    return QStringLiteral(R"(master_process off;
daemon off;
pid %1/nginx.pid;
error_log %1/error.log warn;
events { worker_connections 64; }
http {
    client_body_temp_path %1/client_body;
    proxy_temp_path %1/proxy;
    fastcgi_temp_path %1/fastcgi;
    uwsgi_temp_path %1/uwsgi;
    scgi_temp_path %1/scgi;
    log_format replies '$status "$sent_http_content_encoding" "$sent_http_transfer_encoding" $connection_requests';
    access_log %1/access.log replies;
    gzip on;
    gzip_min_length 0;
    gzip_proxied any;
    gzip_types application/json text/plain;
    keepalive_requests %4;
    keepalive_timeout 5s;
    upstream backoffice {
        server 127.0.0.1:%3;
        keepalive 2;
    }
    server {
        listen 127.0.0.1:%2;
        location / {
            proxy_pass http://backoffice;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_set_header Host $host:$server_port;
            proxy_read_timeout 30s;
        }
    }
}
)")
        .arg(prefix)
        .arg(port)
        .arg(upstreamPort)
        .arg(NginxProcess::KeepaliveRequests)
        .toUtf8();
}

} // namespace

NginxProcess::~NginxProcess()
{
    // Runs before the members go, so nginx has its chance to exit while its folder still exists.
    // The two waits block for at most about 10 s together.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool NginxProcess::start(quint16 upstreamPort)
{
    if (!QFile::exists(QString::fromLatin1(Executable))) {
        m_error = QStringLiteral("nginx is not installed (%1)").arg(QString::fromLatin1(Executable));
        return false;
    }
    m_port = freeLoopbackPort();
    const QString configPath = m_prefix.filePath(QStringLiteral("nginx.conf"));
    QFile config(configPath);
    if (m_port == 0 || !config.open(QIODevice::WriteOnly)
        || config.write(configuration(m_prefix.path(), m_port, upstreamPort)) < 0) {
        m_error = QStringLiteral("cannot write %1").arg(configPath);
        return false;
    }
    // Closing flushes the buffered text to disk; nginx could otherwise read an empty or partial
    // file.
    config.close();
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
#ifdef Q_OS_LINUX
    // Runs in the child before nginx replaces it. The setting survives that step, so nginx gets
    // SIGTERM even when the test process dies without running the destructor.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // -e sends messages from before the configuration is read to the same error.log that is quoted
    // on failure.
    m_process.start(QString::fromLatin1(Executable),
                    {QStringLiteral("-p"), m_prefix.path(), QStringLiteral("-c"), configPath, QStringLiteral("-e"),
                     m_prefix.filePath(QStringLiteral("error.log"))});
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200)) {
            return true;
        }
        // Paces the retries and lets QProcess notice an early exit without an event loop, which
        // ends the loop before the 15 s are up.
        m_process.waitForFinished(100);
    }
    QFile log(m_prefix.filePath(QStringLiteral("error.log")));
    log.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("nginx did not start: ") + QString::fromUtf8(log.readAll());
    return false;
}

QStringList NginxProcess::accessLog() const
{
    QFile log(m_prefix.filePath(QStringLiteral("access.log")));
    if (!log.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Skipping empty parts drops the piece after the final newline, so two logged requests give
    // two entries.
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
