#include "virtual_printer.h"

#include "escpos_text.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTextStream>

#include <memory>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

VirtualPrinter::VirtualPrinter(QString name, QDir outputDirectory, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_fileStem(m_name.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-")))
    , m_outputDirectory(std::move(outputDirectory))
{
    connect(&m_server, &QTcpServer::newConnection, this, &VirtualPrinter::takeConnection);
}

bool VirtualPrinter::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void VirtualPrinter::takeConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto job = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, job] { job->append(socket->readAll()); });
        // The terminal closes the connection once the job is written: that ends the job.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, job] {
            job->append(socket->readAll());
            if (!job->isEmpty()) {
                keep(*job);
            }
            socket->deleteLater();
        });
    }
}

void VirtualPrinter::keep(const QByteArray &job)
{
    const QString stem = m_outputDirectory.filePath(
        QStringLiteral("%1-%2-%3")
            .arg(m_fileStem, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
            .arg(++m_jobs, 3, 10, QLatin1Char('0')));
    const bool kept = writeFile(stem + QStringLiteral(".bin"), job)
        && writeFile(stem + QStringLiteral(".txt"), EscPosText::readable(job).toUtf8());
    QTextStream(stderr) << (kept ? QStringLiteral("Printed on %1: %2.txt\n").arg(m_name, stem)
                                 : QStringLiteral("Could not keep a job of %1 in %2\n").arg(m_name, stem));
}
