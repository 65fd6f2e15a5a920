// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The built tallyvane-backoffice, started on a free 127.0.0.1 port with a data folder of its
// own, and stopped when this object goes. Its log (one line per request) goes to this test's
// standard error.
class BackofficeProcess
{
public:
    BackofficeProcess() = default;
    ~BackofficeProcess();
    BackofficeProcess(const BackofficeProcess &) = delete;
    BackofficeProcess &operator=(const BackofficeProcess &) = delete;

    // Its standard error (the request log) goes to this file instead of the test's output,
    // from the next start on.
    void setLogFile(const QString &path) { m_logFile = path; }

    // Whether the next start serves the test routes (it does unless told otherwise).
    void setTestRoutes(bool served) { m_testRoutes = served; }
    // The open-file limit the next start runs under (0: the test's own).
    void setDescriptorLimit(int limit) { m_descriptorLimit = limit; }

    // Starts the server with these further arguments and waits (bounded) until it says where
    // it listens.
    bool start(const QStringList &arguments = {});
    // Ends the server at once, as a crash or a power cut would: from then on connections to
    // its port are refused.
    void kill();
    // Starts a killed server again on the port and data folder it had, as the same server
    // coming back; printers take new ports.
    bool restart(const QStringList &arguments = {});

    QString serverUrl() const { return m_serverUrl; } // "http://127.0.0.1:<port>"
    QString apiUrl() const { return m_serverUrl + QStringLiteral("/api"); }
    QString dataDirectory() const { return m_dataDirectory.path(); }
    QDir printedDirectory() const { return QDir(m_dataDirectory.filePath(QStringLiteral("printed"))); }
    // What it wrote on its standard output before it listened, line by line.
    const QStringList &startupLines() const { return m_startupLines; }
    // The port of the printer of that name, from its start-up line; 0 when there is none.
    quint16 printerPort(const QString &name) const;

    // Opens the trading day as the demo cashier, as sales and settlements need; false when the
    // server refuses or does not answer in time.
    bool openShift(double openingCash = 100.0) const;

    // The seed file the server was built with (its demo data and credentials).
    static Json seed();
    // The staff ID of the seed's first user with that role; empty when there is none.
    static QString staffIdOf(const char *role);

private:
    bool launch(quint16 port, const QStringList &arguments);

    QTemporaryDir m_dataDirectory;
    QProcess m_process;
    QString m_serverUrl;
    quint16 m_port = 0;
    QStringList m_startupLines;
    QString m_logFile;
    bool m_testRoutes = true;
    int m_descriptorLimit = 0;
};
