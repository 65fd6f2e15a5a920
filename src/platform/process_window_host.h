// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/secondary_window.h"

#include <QHash>
#include <QPointer>
#include <QProcessEnvironment>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

// Starts each secondary window as a process of the given executable and talks to it over a
// local socket: the host listens, the window connects back with its identifier, and calls
// travel as one JSON object per line. The server name reaches the window in the environment
// variable ServerNameVariable.
class ProcessWindowHost : public SecondaryWindowHost
{
    Q_OBJECT
public:
    static constexpr const char *ServerNameVariable = "TALLYVANE_WINDOW_HOST";

    // executable: the program to start (this program's own file in production).
    explicit ProcessWindowHost(QString executable, std::chrono::milliseconds connectTimeout = std::chrono::seconds(20),
                               QObject *parent = nullptr);
    ~ProcessWindowHost() override;

    // Extra environment for the window processes (tests point their data folder elsewhere).
    void setEnvironment(QProcessEnvironment environment) { m_environment = std::move(environment); }

    QCoro::Task<std::shared_ptr<SecondaryWindow>> createWindow(QString launchArgument) override;

private:
    void acceptConnections();
    void readHello(QLocalSocket *socket);

    QString m_executable;
    std::chrono::milliseconds m_connectTimeout;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QLocalServer *m_server = nullptr;
    // Windows started but not yet connected, by identifier.
    QHash<QString, QPointer<QObject>> m_waiting;
    int m_nextWindowId = 1;
};
