// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/local_kitchen_printer_service.h"

#include "core/json_text.h"

#include <QCoroAbstractSocket>
#include <QCoroIODevice>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <array>

namespace {

// One text for either cause: print gives it when the address or the data is missing, null or
// empty.
const QString kMissingData = QStringLiteral("Missing printer IP or payload data.");

QString textOr(const Json &payload, std::string_view key, const QString &fallback)
{
    // Only null gives way to the fallback. A value that is present but empty stands, so an empty
    // "ip" reaches print as an empty text and is refused there.
    const Json &value = jsonMember(payload, key);
    return value.is_null() ? fallback : JsonText::text(value);
}

QString socketError(const QTcpSocket &socket, const QString &whenSilent)
{
    // QAbstractSocket reports UnknownSocketError while nothing has gone wrong, as when a wait
    // merely ran out. Its errorString would explain nothing then, so the caller's own text is
    // used.
    return socket.error() == QAbstractSocket::UnknownSocketError ? whenSilent : socket.errorString();
}

std::chrono::milliseconds remainingOf(const QDeadlineTimer &deadline)
{
    // QCoro takes a wait of -1 as one without limit, so the time left must not go below zero; an
    // expired deadline gives a wait of 0.
    return std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

// The defaults of Limits hold, among them a PrinterHosts with nothing listed: jobs then go to
// local networks only.
LocalKitchenPrinterService::LocalKitchenPrinterService(QObject *parent)
    : LocalKitchenPrinterService(Limits{}, parent)
{
}

LocalKitchenPrinterService::LocalKitchenPrinterService(Limits limits, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
{
}

LocalKitchenPrinterService::Payload LocalKitchenPrinterService::readPayload(const Json &payload)
{
    // The port stays text here; portOf turns it into a number, and print checks its range.
    return Payload{textOr(payload, "department", QString::fromLatin1(DefaultDepartment)),
                   textOr(payload, "ip", QString()), textOr(payload, "port", QString::number(DefaultPort)),
                   textOr(payload, "data_base64", QString())};
}

// Falls back only for text that does not read as an int: "abc" or "9100.5" gives 9100, while
// "70000" comes back as 70000 for print to refuse.
int LocalKitchenPrinterService::portOf(const QString &portText)
{
    bool isInteger = false;
    const int port = portText.trimmed().toInt(&isInteger);
    return isInteger ? port : DefaultPort;
}

std::optional<QByteArray> LocalKitchenPrinterService::decodeBase64(const QString &text)
{
    // A character outside Latin-1 becomes one that is in neither alphabet, so such a text fails to
    // decode instead of losing the character silently.
    const QByteArray encoded = text.toLatin1();
    // The alphabets differ only in two characters, + and / against - and _. A text with none of
    // them decodes in the first pass, a URL-safe one in the second, and one that mixes both kinds
    // fails in both.
    for (const auto alphabet : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        const auto decoded = QByteArray::fromBase64Encoding(encoded, alphabet | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            return *decoded;
        }
    }
    return std::nullopt;
}

// Takes the payloads by value so that they live in the coroutine's frame: the references into them
// below must outlast each co_await.
QCoro::Task<std::vector<LocalKitchenPrintResult>> LocalKitchenPrinterService::printPayloads(Json payloads)
{
    std::vector<LocalKitchenPrintResult> results;
    if (!payloads.is_array()) {
        co_return results;
    }
    // Looked at only before a job starts. A job begun just before the end still has its own
    // connect, status and transfer limits, so a run can last longer than m_limits.run.
    const QDeadlineTimer runDeadline(m_limits.run);
    for (int index = 0; index < int(payloads.size()); ++index) {
        const Json &payload = payloads[std::size_t(index)];
        // Past the limit the loop goes on, so that each payload keeps a result at its own index:
        // of 12 payloads with a limit of 10, those at index 10 and 11 are refused here.
        if (index >= m_limits.jobs) {
            LocalKitchenPrintResult skipped = resultFor(index, payload);
            skipped.error = QStringLiteral("Not printed: the server sent more than %1 print jobs at once.")
                                .arg(m_limits.jobs);
            results.push_back(std::move(skipped));
        } else if (runDeadline.hasExpired()) {
            LocalKitchenPrintResult skipped = resultFor(index, payload);
            skipped.error = QStringLiteral("Not printed: the print jobs before it took the %1 s allowed.")
                                .arg(m_limits.run.count() / 1000.0);
            results.push_back(std::move(skipped));
        } else {
            // The next job starts only when this one has ended, which keeps one connection open at
            // a time and the results in payload order.
            auto printing = print(index, payload);
            results.push_back(co_await std::move(printing));
        }
    }
    co_return results;
}

// Also used for jobs that are not tried, so that their results still name the printer. The port
// may be out of range here, and a payload that is not an object keeps the defaults.
LocalKitchenPrintResult LocalKitchenPrinterService::resultFor(int index, const Json &payload)
{
    LocalKitchenPrintResult result;
    result.index = index;
    result.department = QString::fromLatin1(DefaultDepartment);
    result.port = DefaultPort;
    if (payload.is_object()) {
        const Payload fields = readPayload(payload);
        result.department = fields.department;
        result.ip = fields.ip;
        result.port = portOf(fields.portText);
    }
    return result;
}

// Runs the checks from cheapest to dearest (fields, port, size, decoding, host) and opens a
// connection only when all have passed. Each failure returns a result with its error set.
QCoro::Task<LocalKitchenPrintResult> LocalKitchenPrinterService::print(int index, Json payload)
{
    LocalKitchenPrintResult result = resultFor(index, payload);
    if (!payload.is_object()) {
        result.error = QStringLiteral("The print job is not an object.");
        co_return result;
    }
    const Payload fields = readPayload(payload);
    if (fields.ip.isEmpty() || fields.dataBase64.isEmpty()) {
        result.error = kMissingData;
        co_return result;
    }
    // A port out of range would wrap around to another one.
    if (result.port < 1 || result.port > 65535) {
        result.error = QStringLiteral("Printer port %1 is out of range (1-65535).").arg(result.port);
        co_return result;
    }
    // Four characters of Base64 for every three bytes: a text far too long is not even decoded.
    const QString tooLarge =
        QStringLiteral("Not printed: the print job is larger than %1 KB.").arg(m_limits.jobBytes / 1024);
    // With the default 1048576 bytes the limit is 349526 groups of four, or 1398104 characters.
    // Rounding up to whole groups keeps a padded job of exactly the limit from being refused.
    if (fields.dataBase64.size() > (m_limits.jobBytes + 2) / 3 * 4) {
        result.error = tooLarge;
        co_return result;
    }
    const std::optional<QByteArray> bytes = decodeBase64(fields.dataBase64);
    if (!bytes) {
        result.error = QStringLiteral("The print data is not valid Base64.");
        co_return result;
    }
    // The rounding above lets a text through that decodes to a byte or two over the limit, so the
    // decoded size is checked as well.
    if (bytes->size() > m_limits.jobBytes) {
        result.error = tooLarge;
        co_return result;
    }
    // Name lookup and connection share the connect limit.
    const QDeadlineTimer connectDeadline(m_limits.connect);
    // The deadline is already running: a lookup that takes 2 of the 3 seconds leaves 1 for the
    // connection.
    auto checking = m_limits.hosts.check(result.ip, m_limits.connect);
    const PrinterHosts::Checked checked = co_await std::move(checking);
    // No addresses means refused or not found, with the reason in refusal; no connection is made.
    if (checked.addresses.isEmpty()) {
        result.error = checked.refusal;
        co_return result;
    }
    auto delivering = deliver(checked.addresses, result.port, *bytes, connectDeadline);
    const Delivery delivery = co_await std::move(delivering);
    // Set once delivery was tried, even if the printer refused the connection or its status kept
    // the bytes back. Only success says that the job went through.
    result.sent = true;
    result.status = delivery.status;
    // deliver reports no error when the status held the job back, so without this branch such a
    // job would count as printed.
    if (PrinterStatusQuery::stopsPrinting(delivery.status)) {
        result.error = result.department + QStringLiteral(": ") + PrinterStatusQuery::causeText(delivery.status);
        co_return result;
    }
    result.error = delivery.error;
    result.success = !result.error.has_value();
    co_return result;
}

QCoro::Task<LocalKitchenPrinterService::Delivery>
LocalKitchenPrinterService::deliver(QList<QHostAddress> addresses, int port, QByteArray bytes,
                                    QDeadlineTimer connectDeadline)
{
    // Lives in this frame, so the connection does not outlast the delivery.
    QTcpSocket socket;
    // A name's addresses in turn (IPv6 and IPv4 of the same printer), as a connection by name would.
    for (const QHostAddress &address : addresses) {
        // The addresses share one deadline: a refusal leaves the remaining time to the next
        // address, while an address that stays silent uses it up.
        if (connectDeadline.hasExpired()) {
            break;
        }
        // Resets what the previous address left behind, perhaps a connection still being made;
        // connectToHost needs an unconnected socket.
        socket.abort();
        // The cast relies on print having refused ports outside 1-65535; 65636 would become 100.
        socket.connectToHost(address, quint16(port));
        // Followed state by state rather than with waitForConnected, which sits out its whole
        // limit when the printer refuses: a refusal fails at once.
        while (socket.state() != QAbstractSocket::ConnectedState
               && socket.state() != QAbstractSocket::UnconnectedState && !connectDeadline.hasExpired()) {
            auto changing = qCoro(&socket, &QAbstractSocket::stateChanged, remainingOf(connectDeadline));
            co_await std::move(changing);
        }
        if (socket.state() == QAbstractSocket::ConnectedState) {
            break;
        }
    }
    if (socket.state() != QAbstractSocket::ConnectedState) {
        // The error text is taken before abort resets the socket.
        const QString error = socketError(socket, QStringLiteral("The printer did not answer within %1 s.")
                                                      .arg(m_limits.connect.count() / 1000.0));
        socket.abort();
        co_return Delivery{error};
    }

    // Asked on the connection that will carry the job, and before any of its bytes.
    auto asking = askStatus(socket);
    const PrinterStatus status = co_await std::move(asking);
    if (PrinterStatusQuery::stopsPrinting(status)) {
        // It would take the bytes and lose them.
        socket.abort();
        co_return Delivery{std::nullopt, status};
    }

    // Starts only now, so that time spent on connecting and on the status does not shorten the
    // transfer.
    const QDeadlineTimer deadline(m_limits.transfer);
    if (socket.write(bytes) != bytes.size()) {
        co_return Delivery{socketError(socket, QStringLiteral("The printer did not take the data.")), status};
    }
    // The socket buffers what write took, and the data may leave in several parts. Each wait gets
    // only what is left of the one deadline: after 4 of 10 seconds the next may last 6.
    while (socket.bytesToWrite() > 0) {
        auto writing = qCoro(socket).waitForBytesWritten(remainingOf(deadline));
        const std::optional<qint64> written = co_await std::move(writing);
        if (!written) {
            const QString error = socketError(socket, QStringLiteral("The printer stopped taking data."));
            socket.abort();
            co_return Delivery{error, status};
        }
    }
    socket.disconnectFromHost();
    // With nothing left to write the socket may be unconnected already, and then there is no
    // disconnection to wait for.
    if (socket.state() != QAbstractSocket::UnconnectedState) {
        auto closing = qCoro(socket).waitForDisconnected(remainingOf(deadline));
        const bool closed = co_await std::move(closing);
        if (!closed) {
            socket.abort();
            co_return Delivery{QStringLiteral("The printer did not close the connection."), status};
        }
    }
    // A printer that closes its side once it has the data ends the job normally, so
    // RemoteHostClosedError does not count as a failure.
    if (socket.error() != QAbstractSocket::UnknownSocketError
        && socket.error() != QAbstractSocket::RemoteHostClosedError) {
        co_return Delivery{socket.errorString(), status};
    }
    co_return Delivery{std::nullopt, status};
}

QCoro::Task<PrinterStatus> LocalKitchenPrinterService::askStatus(QTcpSocket &socket)
{
    // One deadline for all the requests together, not one for each.
    const QDeadlineTimer deadline(m_limits.statusWait);
    std::array<char, PrinterStatusQuery::Requests.size()> replies{};
    for (std::size_t i = 0; i < replies.size(); ++i) {
        // One request at a time, and what came before it dropped: an answer to an earlier
        // request that arrives late must not pass for this one's.
        socket.readAll();
        socket.write(PrinterStatusQuery::request(PrinterStatusQuery::Requests[i]));
        while (true) {
            // Read before the deadline is looked at, so an answer that came in during the last
            // wait still counts.
            if (const std::optional<char> reply = PrinterStatusQuery::replyIn(socket.readAll())) {
                replies[i] = *reply;
                break;
            }
            if (deadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState) {
                co_return PrinterStatus::Unknown;
            }
            auto waiting = qCoro(socket).waitForReadyRead(remainingOf(deadline));
            // The outcome of the wait is not needed: the next pass reads what came, or finds the
            // deadline expired or the connection gone.
            co_await std::move(waiting);
        }
    }
    // The replies stand in the order of PrinterStatusQuery::Requests, which must match the order
    // of these arguments.
    co_return PrinterStatusQuery::statusOf(replies[0], replies[1], replies[2]);
}
