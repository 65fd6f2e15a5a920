// SPDX-License-Identifier: GPL-3.0-or-later
#include "back_office.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

using FaultOption = std::pair<QString, PrinterFault>;

// "<printer>=<fault>"
std::optional<FaultOption> parseFaultOption(const QString &value)
{
    // The first equals sign divides the value, and both halves are trimmed, so "bar = stall" gives
    // "bar" and Stall. A second equals sign would end up in the fault's name and match none.
    // "bar=none" is valid and means no fault.
    const qsizetype equals = value.indexOf(QLatin1Char('='));
    if (equals < 0) {
        return std::nullopt;
    }
    const std::optional<PrinterFault> fault = printerFaultNamed(value.mid(equals + 1).trimmed());
    if (!fault) {
        return std::nullopt;
    }
    return FaultOption{value.left(equals).trimmed(), *fault};
}

QString faultNote(PrinterFault fault)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a fault is added. None leaves the switch and gives the empty text, so a working
    // printer is listed without a remark.
    switch (fault) {
    case PrinterFault::Refuse:
        return QStringLiteral(" (refuses)");
    case PrinterFault::Stall:
        return QStringLiteral(" (stalls)");
    case PrinterFault::PaperOut:
        return QStringLiteral(" (out of paper)");
    case PrinterFault::PaperLow:
        return QStringLiteral(" (paper low)");
    case PrinterFault::CoverOpen:
        return QStringLiteral(" (cover open)");
    case PrinterFault::Silent:
        return QStringLiteral(" (never answers status requests)");
    case PrinterFault::None:
        break;
    }
    return {};
}

QString printerNames(const VirtualPrinters &printers)
{
    QStringList names;
    for (const auto &printer : printers.printers()) {
        names << printer->name();
    }
    return names.join(QStringLiteral(", "));
}

// Beside the executable in the build folder; in share/tallyvane-backoffice once installed.
QString seedFile()
{
    const QDir programDirectory(QCoreApplication::applicationDirPath());
    const QString besideProgram = programDirectory.filePath(QStringLiteral("seed.json"));
    if (QFile::exists(besideProgram)) {
        return besideProgram;
    }
    // cleanPath resolves the ".." in the text only. This path is returned without a check that the
    // file exists, unlike the one beside the program.
    return QDir::cleanPath(programDirectory.filePath(QStringLiteral("../share/tallyvane-backoffice/seed.json")));
}

// A whole number from 1, or nothing.
std::optional<int> positiveNumber(const QString &value)
{
    bool isNumber = false;
    // toInt clears the flag for text that is no number and for one too large for an int, so "",
    // "ten" and "99999999999" are refused here, while "0" and "-3" fail the lower bound.
    const int number = value.toInt(&isNumber);
    return isNumber && number >= 1 ? std::optional(number) : std::nullopt;
}

QCommandLineOption limitOption(const char *name, const QString &description, qint64 defaultValue)
{
    // The default is stored as text and later read back through positiveNumber like a typed value,
    // so it must itself be a whole number from 1 that fits an int.
    return {QString::fromLatin1(name), description, QStringLiteral("n"), QString::number(defaultValue)};
}

} // namespace

// tallyvane-backoffice [--port PORT] [--data-dir DIR] [--printer-fault PRINTER=FAULT ...] [--fallback-paths-only]
//                      [--test-routes] [--host-name NAME ...] [--head-time-limit-ms N] [--body-time-limit-ms N]
//                      [--idle-time-limit-ms N] [--max-connections N] [--max-connections-per-address N]
// Prints "Listening on <API URL>" on the standard output once it serves (with --port 0 that
// line tells the port it took), and each request and printed job on the standard error.
int main(int argc, char *argv[])
{
    // What it writes (database journals, printed jobs) is its user's alone.
    umask(0077);
    QCoreApplication app(argc, argv);
    // The organization and application names must be set before the data-dir option is built
    // below: its default comes from AppDataLocation, whose path contains both.
    QCoreApplication::setOrganizationName(QStringLiteral("Tallyvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tallyvane Back Office"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALLYVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in back-office server with virtual network printers."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("8780"));
    const QCommandLineOption dataOption(
        QStringLiteral("data-dir"), QStringLiteral("Folder of the database and the printed jobs."),
        QStringLiteral("dir"), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QCommandLineOption faultOption(
        QStringLiteral("printer-fault"),
        QStringLiteral("Makes a printer fail, to try out or test how terminals cope: refuse (connecting is refused), "
                       "stall (takes the connection and reads nothing), paper-out or cover-open (says so when asked "
                       "its status, and loses the jobs it takes), paper-low (says so, and prints) or silent (prints, "
                       "and never answers a status request). Printer names as listed at start, in any case. "
                       "Repeatable."),
        QStringLiteral("printer=fault"));
    const QCommandLineOption fallbackOption(
        QStringLiteral("fallback-paths-only"),
        QStringLiteral("Serves restaurant checkout, split, merge and transfer only at the addresses terminals fall back "
                       "to; their first addresses answer 404, to try out or test the terminals' fallbacks."));
    const QCommandLineOption testRoutesOption(
        QStringLiteral("test-routes"),
        QStringLiteral("Serves the aids for tests and demos under /api/test/, such as POST /api/test/printer-fault to "
                       "make a printer fail while running. Any signed-in member of staff can use them, so never on a "
                       "server in real use."));
    const QCommandLineOption kitchenClaimOption(
        QStringLiteral("kitchen-claim-seconds"),
        QStringLiteral("How long a terminal's claim on a table's kitchen lasts unless it renews it while it "
                       "prints, before another may send (15)."),
        QStringLiteral("seconds"), QString::number(RestaurantService::DefaultKitchenClaim.count()));
    const QCommandLineOption ignoreKeysOption(
        QStringLiteral("ignore-idempotency-keys"),
        QStringLiteral("Answers as a server that does not honour Idempotency-Key (a repeated write is done again), to "
                       "try out or test how terminals cope with one."));
    // A default-constructed Settings supplies the defaults of the five limit options, so the help
    // text and the limits in force cannot drift apart.
    const ConnectionLimits::Settings defaults;
    const QCommandLineOption headLimitOption = limitOption(
        "head-time-limit-ms", QStringLiteral("How long a request's head may take to arrive, in milliseconds."),
        defaults.head.count());
    const QCommandLineOption bodyLimitOption = limitOption(
        "body-time-limit-ms", QStringLiteral("How long a request's body may take to arrive, in milliseconds."),
        defaults.body.count());
    const QCommandLineOption idleLimitOption = limitOption(
        "idle-time-limit-ms", QStringLiteral("How long a connection may stay open between requests, in milliseconds."),
        defaults.idle.count());
    const QCommandLineOption connectionsOption = limitOption(
        "max-connections",
        QStringLiteral("The most connections open at once (lowered to what the descriptor limit leaves)."),
        defaults.total);
    const QCommandLineOption perAddressOption = limitOption(
        "max-connections-per-address", QStringLiteral("The most connections open at once from one address."),
        defaults.perAddress);
    const QCommandLineOption hostOption(
        QStringLiteral("host-name"),
        QStringLiteral("A host name requests may name besides loopback and this machine's names, such as a proxy's. "
                       "Repeatable."),
        QStringLiteral("name"));
    parser.addOptions({portOption, dataOption, faultOption, fallbackOption, testRoutesOption, kitchenClaimOption,
                       ignoreKeysOption, hostOption, headLimitOption, bodyLimitOption, idleLimitOption, connectionsOption,
                       perAddressOption});
    // process() ends the program itself after --help, --version or an unknown option, so nothing
    // below runs in those cases and no data folder is touched.
    parser.process(app);

    // Both streams buffer what they are given. Text for err goes out at the latest when main
    // returns and destroys the stream; out is flushed explicitly before the event loop starts.
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portIsNumber = false;
    const uint port = parser.value(portOption).toUInt(&portIsNumber);
    // The upper bound matters because the port is later cast to quint16, where 65536 would wrap to
    // 0 and silently mean any free port. Port 0 itself is allowed.
    if (!portIsNumber || port > 65535) {
        err << "The port must be a number from 0 to 65535.\n";
        return 2;
    }
    bool claimIsNumber = false;
    const int kitchenClaim = parser.value(kitchenClaimOption).toInt(&claimIsNumber);
    if (!claimIsNumber || kitchenClaim < 1) {
        err << "--kitchen-claim-seconds takes a whole number of seconds from 1.\n";
        return 2;
    }
    // Wrong limits are gathered instead of refused one by one, so a single message names them all:
    // a head limit of 0 and an idle limit of "x" give "--head-time-limit-ms, --idle-time-limit-ms
    // take(s) a whole number from 1."
    QStringList badLimits;
    const auto limit = [&](const QCommandLineOption &option) {
        const std::optional<int> number = positiveNumber(parser.value(option));
        if (!number) {
            badLimits << option.names().constFirst();
        }
        // The 1 only lets the remaining options be read. It never reaches the server, because a
        // non-empty badLimits ends the program first.
        return number.value_or(1);
    };
    // Braced initializers are evaluated from left to right, so the bad names are collected in the
    // order of these members. The limit calls must stay ahead of the badLimits check, since they
    // fill it.
    const ConnectionLimits::Settings connectionLimits{.head = std::chrono::milliseconds(limit(headLimitOption)),
                                                      .body = std::chrono::milliseconds(limit(bodyLimitOption)),
                                                      .idle = std::chrono::milliseconds(limit(idleLimitOption)),
                                                      .perAddress = limit(perAddressOption),
                                                      .total = limit(connectionsOption)};
    if (!badLimits.isEmpty()) {
        err << "--" << badLimits.join(QStringLiteral(", --")) << " take(s) a whole number from 1.\n";
        return 2;
    }
    std::vector<FaultOption> faults;
    // Only the form and the fault's name can be checked at this point. Whether the printer exists
    // is known once the BackOffice is built, so the pairs are kept until then.
    for (const QString &value : parser.values(faultOption)) {
        const std::optional<FaultOption> fault = parseFaultOption(value);
        if (!fault) {
            err << "--printer-fault takes <printer>=" << printerFaultNames() << ", not \"" << value << "\".\n";
            return 2;
        }
        faults.push_back(*fault);
    }
    // Exit codes tell the cases apart: 2 for a command line that cannot be used, 1 for a server
    // that could not start, whether start() returned false or something threw.
    try {
        // Made absolute so that a relative --data-dir is shown in full in the "Data in" line,
        // whatever folder the program was started from.
        const QString dataDirectory = QDir(parser.value(dataOption)).absolutePath();
        const bool fallbackPathsOnly = parser.isSet(fallbackOption);
        const bool testRoutes = parser.isSet(testRoutesOption);
        BackOffice office(dataDirectory, seedFile(),
                          {.paths = fallbackPathsOnly ? ApiServer::RoutePaths::FallbackOnly
                                                      : ApiServer::RoutePaths::PrimaryAndFallback,
                           .testing = testRoutes ? ApiServer::TestRoutes::Served : ApiServer::TestRoutes::NotServed,
                           .keys = parser.isSet(ignoreKeysOption) ? ApiServer::IdempotencyKeys::Ignored
                                                                  : ApiServer::IdempotencyKeys::Honoured},
                          std::chrono::seconds(kitchenClaim), ServedHosts::ofThisMachine(parser.values(hostOption)));
        // Faults are set in the order given, so if a printer is named twice the last one is set
        // last. This happens before start(), and the list of printers printed afterwards shows the
        // result.
        for (const auto &[name, fault] : faults) {
            VirtualPrinter *printer = office.printers().find(name);
            if (!printer) {
                err << "--printer-fault: there is no printer named \"" << name << "\" (the printers are "
                    << printerNames(office.printers()) << ").\n";
                return 2;
            }
            printer->setFault(fault);
        }
        // start() comes before any line on the standard output, so a failed start prints no
        // printers and no "Listening on" line that a waiting script could take for success.
        if (!office.start(static_cast<quint16>(port), connectionLimits)) {
            err << "Cannot listen on 127.0.0.1:" << port << " (is another server running there?)\n";
            return 1;
        }
        for (const auto &printer : office.printers().printers()) {
            out << "Printer " << printer->name() << " on 127.0.0.1:" << printer->port() << faultNote(printer->fault())
                << '\n';
        }
        if (testRoutes) {
            out << "Test routes served under /api/test/\n";
        }
        if (parser.isSet(ignoreKeysOption)) {
            out << "Idempotency-Key ignored: repeated writes are done again\n";
        }
        if (fallbackPathsOnly) {
            out << "Fallback paths only: checkout, split, merge and transfer answer 404 at their primary paths\n";
        }
        out << "Data in " << dataDirectory << '\n';
        // This stays the last line printed, and Qt::endl flushes it together with the lines above.
        // With a plain newline the text could sit in the buffer for as long as exec() runs, and a
        // script waiting for the port would hang.
        out << "Listening on " << office.apiUrl() << Qt::endl;
        // The event loop runs inside the try block because office is a local of it: the server and
        // its printers live until exec() returns and are destroyed on the way out.
        return QCoreApplication::exec();
    } catch (const std::exception &failure) {
        err << "The back office cannot start: " << failure.what() << '\n';
        return 1;
    }
}
