// SPDX-License-Identifier: GPL-3.0-or-later
#include "virtual_printer.h"

#include "escpos_text.h"

#include <QDateTime>
#include <QSaveFile>
#include <QRegularExpression>
#include <QTextStream>

#include <memory>
#include <utility>

namespace {

// Whole or not at all: whoever watches the folder never reads a job half written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit(). A failed open or a
    // short write skips the commit, and the temporary file is then dropped with the object.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

// The file stem is made from m_name because name has been moved from by then, which relies on
// m_name being declared first. A run of other characters becomes one dash: "Hot & Cold" gives
// "hot-cold".
VirtualPrinter::VirtualPrinter(QString name, QDir outputDirectory, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_fileStem(m_name.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-")))
    , m_outputDirectory(std::move(outputDirectory))
{
    connect(&m_server, &QTcpServer::newConnection, this, &VirtualPrinter::takeConnections);
}

bool VirtualPrinter::open()
{
    // Port 0 lets the system choose a free port; the number is read back below from whichever
    // socket holds it.
    if (!occupy(0)) {
        return false;
    }
    m_port = m_fault == PrinterFault::Refuse ? m_refusingPort.localPort() : m_server.serverPort();
    return true;
}

bool VirtualPrinter::setFault(PrinterFault fault)
{
    // The new fault is set before the stalled connections are read, since their jobs are answered
    // and filed by m_fault.
    const PrinterFault before = std::exchange(m_fault, fault);
    if (before == PrinterFault::Stall && fault != PrinterFault::Stall) {
        resumeStalled();
    }
    // Port 0 means not opened yet: the fault is only remembered, and open() acts on it.
    return m_port == 0 || occupy(m_port);
}

// Listens on the port, or only binds it while the printer refuses.
bool VirtualPrinter::occupy(quint16 port)
{
    // The server has to let go of the port before the other socket can bind it.
    if (m_fault == PrinterFault::Refuse) {
        m_server.close();
        return m_refusingPort.state() == QAbstractSocket::BoundState
            || m_refusingPort.bind(QHostAddress::LocalHost, port);
    }
    // The reverse order of the above: the bound socket gives up the port first. A server that is
    // already listening is left as it is.
    m_refusingPort.abort();
    return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, port);
}

void VirtualPrinter::takeConnections()
{
    // One signal may stand for several waiting connections, so take them until there are none.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (m_fault == PrinterFault::Stall) {
            stall(socket);
        } else {
            receiveJob(socket);
        }
    }
}

void VirtualPrinter::receiveJob(QTcpSocket *socket)
{
    // Both handlers share the reader, which lives as long as their connections to the socket do.
    auto job = std::make_shared<PrintJobReader>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, job] { take(*socket, *job); });
    // The terminal closes the connection once the job is written: that ends the job.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, job] {
        // Picks up bytes that were still unread when the connection closed. A connection that
        // leaves an empty job makes no files.
        take(*socket, *job);
        if (!job->job().isEmpty()) {
            receive(job->job());
        }
        socket->deleteLater();
    });
}

void VirtualPrinter::take(QTcpSocket &socket, PrintJobReader &job)
{
    // abort() can emit disconnected at once, which leads back into this method; the earlier state
    // keeps the refusal from being reported twice.
    const bool refusedBefore = job.tooLarge();
    const QByteArray replies = job.take(socket.readAll(), m_fault);
    if (!replies.isEmpty() && socket.state() == QAbstractSocket::ConnectedState) {
        socket.write(replies);
    }
    if (job.tooLarge() && !refusedBefore) {
        QTextStream(stderr) << "Refused a job of more than " << PrintJobReader::MaxJobBytes << " bytes on " << m_name
                            << '\n';
        socket.abort();
    }
}

void VirtualPrinter::receive(const QByteArray &job)
{
    if (losesJobs(m_fault)) {
        // The folder has to exist before the files are written, as saving does not create it.
        m_outputDirectory.mkpath(QStringLiteral("lost"));
        keep(job, QDir(m_outputDirectory.filePath(QStringLiteral("lost"))));
    } else {
        keep(job, m_outputDirectory);
    }
}

void VirtualPrinter::stall(QTcpSocket *socket)
{
    // A full read buffer stops Qt reading from the socket (it takes one byte, the least it can),
    // so the system's buffers fill up and the sender's writes stall.
    socket->setReadBufferSize(1);
    m_stalled.append(socket);
}

void VirtualPrinter::resumeStalled()
{
    // The list is emptied as it is taken, so each socket is resumed once; those deleted meanwhile
    // have become null.
    for (const QPointer<QTcpSocket> &socket : std::exchange(m_stalled, {})) {
        if (socket) {
            receiveJob(socket);
            // Zero lifts the limit. The handlers are connected first, so they are in place when
            // the held-back bytes come in.
            socket->setReadBufferSize(0);
        }
    }
}

void VirtualPrinter::keep(const QByteArray &job, const QDir &directory)
{
    // The running number tells apart jobs of the same millisecond. It is padded to three digits,
    // so the seventh job ends in "-007", and simply grows longer past 999.
    const QString stem = directory.filePath(
        QStringLiteral("%1-%2-%3")
            .arg(m_fileStem, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
            .arg(++m_jobs, 3, 10, QLatin1Char('0')));
    // The text is written only after the bytes were kept.
    const bool kept = writeFile(stem + QStringLiteral(".bin"), job)
        && writeFile(stem + QStringLiteral(".txt"), EscPosText::readable(job).toUtf8());
    const QString done = losesJobs(m_fault) ? QStringLiteral("Lost on %1 (%2): %3.txt\n").arg(m_name, printerFaultName(m_fault), stem)
                                            : QStringLiteral("Printed on %1: %2.txt\n").arg(m_name, stem);
    QTextStream(stderr) << (kept ? done : QStringLiteral("Could not keep a job of %1 in %2\n").arg(m_name, stem));
}
