#include "back_office.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

#include <exception>

// tallyvane-backoffice [--port PORT] [--data-dir DIR]
// Prints "Listening on <API URL>" on the standard output once it serves (with --port 0 that
// line tells the port it took), and each request and printed job on the standard error.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tallyvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tallyvane Back Office"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in back-office server with virtual network printers."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("8780"));
    const QCommandLineOption dataOption(
        QStringLiteral("data-dir"), QStringLiteral("Folder of the database and the printed jobs."),
        QStringLiteral("dir"), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    parser.addOptions({portOption, dataOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portIsNumber = false;
    const uint port = parser.value(portOption).toUInt(&portIsNumber);
    if (!portIsNumber || port > 65535) {
        err << "The port must be a number from 0 to 65535.\n";
        return 2;
    }
    try {
        const QString dataDirectory = QDir(parser.value(dataOption)).absolutePath();
        BackOffice office(dataDirectory, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("seed.json")));
        if (!office.start(static_cast<quint16>(port))) {
            err << "Cannot listen on 127.0.0.1:" << port << " (is another server running there?)\n";
            return 1;
        }
        for (const auto &printer : office.printers().printers()) {
            out << "Printer " << printer->name() << " on 127.0.0.1:" << printer->port() << '\n';
        }
        out << "Data in " << dataDirectory << '\n';
        out << "Listening on " << office.apiUrl() << Qt::endl;
        return QCoreApplication::exec();
    } catch (const std::exception &failure) {
        err << "The back office cannot start: " << failure.what() << '\n';
        return 1;
    }
}
