// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process_window_host.h"

#include "core/errors.h"
#include "platform/window_channel_address.h"
#include "platform/window_messages.h"

#include <QCoroSignal>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>

namespace {

// A secondary window in another process, reached over the local socket it connected with.
class ProcessWindow : public SecondaryWindow
{
    Q_OBJECT
public:
    explicit ProcessWindow(QString id)
        : m_id(std::move(id))
    {
    }

    // Dropping the handle disconnects, and a window that loses its host closes itself. The
    // socket goes later, never right here: the last handle is often dropped from one of the
    // socket's own signals (its "disconnected" when the display dies, a finished write), and
    // the socket must outlive that emission.
    ~ProcessWindow() override
    {
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->disconnectFromServer();
            m_socket->deleteLater();
        }
    }

    QString windowId() const override { return m_id; }
    bool isAlive() const override { return m_socket && m_socket->state() == QLocalSocket::ConnectedState; }

    void attach(QLocalSocket *socket)
    {
        m_socket = socket;
        connect(socket, &QLocalSocket::disconnected, this, &SecondaryWindow::closed);
        Q_EMIT attached();
    }

    QCoro::Task<> show() override { return send(WindowMessages::windowRequest("show")); }
    QCoro::Task<> hide() override { return send(WindowMessages::windowRequest("hide")); }
    QCoro::Task<> invokeMethod(QString name, Json argument) override
    {
        return send(WindowMessages::methodCall(name, argument));
    }

Q_SIGNALS:
    void attached();

private:
    QCoro::Task<> send(QByteArray line)
    {
        if (!isAlive()) {
            throw AppException(QStringLiteral("The customer display window is closed"));
        }
        // Handed to the socket's buffer, not awaited: an awaited write outlives a socket that
        // goes away meanwhile and then touches it.
        if (m_socket->write(line) != line.size()) {
            throw AppException(QStringLiteral("The customer display window did not take the message"));
        }
        co_return;
    }

    QString m_id;
    QPointer<QLocalSocket> m_socket;
};

} // namespace

ProcessWindowHost::ProcessWindowHost(QString executable, std::chrono::milliseconds connectTimeout, QObject *parent)
    : SecondaryWindowHost(parent)
    , m_executable(std::move(executable))
    , m_connectTimeout(connectTimeout)
    , m_server(new QLocalServer(this))
{
    // Only this user's processes may connect: the channel carries what the customer sees.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ProcessWindowHost::acceptConnections);
}

ProcessWindowHost::~ProcessWindowHost() = default;

void ProcessWindowHost::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readHello(socket); });
        readHello(socket);
    }
}

void ProcessWindowHost::readHello(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        return;
    }
    socket->disconnect(this);
    QByteArray line = socket->readLine();
    const std::vector<Json> messages = WindowMessages::takeMessages(line);
    const Json &hello = messages.empty() ? Json() : jsonMember(messages.front(), "hello");
    const QString id = hello.is_string() ? QString::fromStdString(hello.get<std::string>()) : QString();
    // Only a window this host started and still waits for may take the connection.
    const QPointer<QObject> window = m_waiting.take(id);
    if (auto *processWindow = qobject_cast<ProcessWindow *>(window.data())) {
        processWindow->attach(socket);
    } else {
        socket->disconnectFromServer();
    }
}

QCoro::Task<std::shared_ptr<SecondaryWindow>> ProcessWindowHost::createWindow(QString launchArgument)
{
    if (!m_server->isListening()) {
        if (!m_server->listen(WindowChannelAddress::makeForThisProcess())) {
            throw AppException(QStringLiteral("Could not open the window channel: ") + m_server->errorString());
        }
    }
    const QString id = QString::number(m_nextWindowId++);
    auto window = std::make_shared<ProcessWindow>(id);
    m_waiting.insert(id, window.get());

    QProcess process;
    process.setProgram(m_executable);
    process.setArguments({QStringLiteral("multi_window"), id, launchArgument});
    QProcessEnvironment environment = m_environment;
    environment.insert(QString::fromLatin1(ServerNameVariable), m_server->fullServerName());
    process.setProcessEnvironment(environment);
    if (!process.startDetached()) {
        m_waiting.remove(id);
        throw AppException(QStringLiteral("Could not start the customer display: ") + process.errorString());
    }

    const QPointer<ProcessWindowHost> alive(this);
    if (!window->isAlive()) {
        auto connected = qCoro(window.get(), &ProcessWindow::attached, m_connectTimeout);
        co_await std::move(connected);
    }
    if (alive) {
        m_waiting.remove(id);
    }
    if (!window->isAlive()) {
        throw AppException(QStringLiteral("The customer display did not start"));
    }
    co_return std::shared_ptr<SecondaryWindow>(window);
}

#include "process_window_host.moc"
