#pragma once

#include "core/json.h"

#include <QDir>
#include <QProcess>
#include <QString>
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

    // Starts the server and waits (bounded) until it says where it listens.
    bool start();

    QString serverUrl() const { return m_serverUrl; } // "http://127.0.0.1:<port>"
    QString apiUrl() const { return m_serverUrl + QStringLiteral("/api"); }
    QString dataDirectory() const { return m_dataDirectory.path(); }
    QDir printedDirectory() const { return QDir(m_dataDirectory.filePath(QStringLiteral("printed"))); }

    // The seed file the server was built with (its demo data and credentials).
    static Json seed();

private:
    QTemporaryDir m_dataDirectory;
    QProcess m_process;
    QString m_serverUrl;
};
