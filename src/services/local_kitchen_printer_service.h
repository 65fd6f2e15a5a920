// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "models/local_kitchen_print_result.h"
#include "services/printer_hosts.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

class QTcpSocket;

#include <chrono>
#include <optional>
#include <vector>

// Sends the print jobs the server prepared to the printers on the local network over raw
// TCP: one connection per payload, strictly one after the other, each printer's address checked
// and the printer asked its status first. It never interprets the job's bytes and never fails because of a printer; every
// outcome is a result.
class LocalKitchenPrinterService : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultPort = 9100;
    static constexpr const char *DefaultDepartment = "Kitchen";
    // A printer answers in a few milliseconds; this bounds what any one adds to a kitchen run.
    static constexpr std::chrono::milliseconds StatusWait{300};

    struct Limits
    {
        // Name lookup included.
        std::chrono::milliseconds connect{std::chrono::seconds(3)};
        // Writing and closing together: a printer that accepts and never reads must not
        // hold the till.
        std::chrono::milliseconds transfer{std::chrono::seconds(10)};
        // A faulty server must not hold the till either: jobs past these are not printed (each
        // its own result). A kitchen run is a ticket per department; a ticket a few kilobytes.
        std::chrono::milliseconds run{std::chrono::seconds(30)};
        int jobs = 10;
        qsizetype jobBytes = 1024 * 1024;
        // The printer's answers to all three status requests together; past it the printer's
        // status is unknown and the job goes out as it would without asking.
        std::chrono::milliseconds statusWait{StatusWait};
        // The printers jobs may go to; the rest are refused without a connection.
        PrinterHosts hosts;
    };

    // One print payload as read from the server, defaults applied.
    struct Payload
    {
        QString department;
        QString ip;
        QString portText;
        QString dataBase64;
    };

    explicit LocalKitchenPrinterService(QObject *parent = nullptr);
    LocalKitchenPrinterService(Limits limits, QObject *parent = nullptr);

    // One result per element of payloads, in their order, once every payload was handled:
    // printed, failed, or not tried past the limits.
    QCoro::Task<std::vector<LocalKitchenPrintResult>> printPayloads(Json payloads);

    // The payload's fields in their text forms, with the defaults for missing or null ones.
    static Payload readPayload(const Json &payload);
    // The port a payload names: 9100 when it does not read as an integer.
    static int portOf(const QString &portText);
    // Strict Base64, standard or URL-safe alphabet, padding optional; none when invalid.
    static std::optional<QByteArray> decodeBase64(const QString &text);

private:
    struct Delivery
    {
        // None when the bytes were delivered and the connection closed cleanly, or when the
        // printer's status kept them back.
        std::optional<QString> error;
        PrinterStatus status = PrinterStatus::Unknown;
    };
    QCoro::Task<Delivery> deliver(QList<QHostAddress> addresses, int port, QByteArray bytes,
                                  QDeadlineTimer connectDeadline);
    // Asks the connected printer's status; Unknown unless all three answers came in time.
    QCoro::Task<PrinterStatus> askStatus(QTcpSocket &socket);
    QCoro::Task<LocalKitchenPrintResult> print(int index, Json payload);
    // The payload's printer as a result, not printed (yet).
    static LocalKitchenPrintResult resultFor(int index, const Json &payload);

    Limits m_limits;
};
