// SPDX-License-Identifier: GPL-3.0-or-later
#include "backoffice_process.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

// The body runs before the members are destroyed, so the server has been told to stop before its
// temporary data folder is deleted. A server that ignores the polite request for 5 seconds is
// killed.
BackofficeProcess::~BackofficeProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool BackofficeProcess::start(const QStringList &arguments)
{
    // Port 0 lets the system pick a free port; launch() learns the real one from the server's
    // listening line.
    return launch(0, arguments);
}

void BackofficeProcess::kill()
{
    m_process.kill();
    // Waiting here lets the process state reach NotRunning, which restart() requires.
    m_process.waitForFinished(5000);
}

bool BackofficeProcess::restart(const QStringList &arguments)
{
    // The port is 0 until some launch has seen the listening line, so a server that never came up
    // cannot be restarted.
    return m_port != 0 && m_process.state() == QProcess::NotRunning && launch(m_port, arguments);
}

bool BackofficeProcess::launch(quint16 port, const QStringList &arguments)
{
    // Printers take new ports at each launch, so lines of an earlier run would give printerPort()
    // stale answers.
    m_startupLines.clear();
    if (m_logFile.isEmpty()) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // Appending keeps the log of the run before a restart in the same file.
        m_process.setStandardErrorFile(m_logFile, QIODevice::Append);
    }
#ifdef Q_OS_LINUX
    // A test that crashes must not leave its server behind (holding the test runner's output open).
    m_process.setChildProcessModifier([limit = m_descriptorLimit] {
        // This runs in the child between fork and exec, so it may only make async-signal-safe
        // calls; the limit is captured by value for that reason too.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (limit > 0) {
            const rlimit descriptors{rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_NOFILE, &descriptors);
        }
    });
#endif
    QStringList options{QStringLiteral("--port"), QString::number(port), QStringLiteral("--data-dir"), dataDirectory()};
    if (m_testRoutes) {
        // The tests set printer faults while the server runs.
        options << QStringLiteral("--test-routes");
    }
    m_process.start(QStringLiteral(TALLYVANE_BACKOFFICE_EXECUTABLE), options + arguments);
    static const QRegularExpression listening(QStringLiteral("^Listening on (http://127\\.0\\.0\\.1:(\\d+))/api$"));
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            const auto match = listening.match(line);
            if (match.hasMatch()) {
                m_serverUrl = match.captured(1);
                m_port = match.captured(2).toUShort();
                return true;
            }
            // Only lines before the listening line are kept, so printerPort() can find a printer
            // only if it was announced before that.
            m_startupLines << line;
        }
        // Wakes on new output or when the process ends, and never waits past what is left of the
        // 15 seconds.
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    return false;
}

quint16 BackofficeProcess::printerPort(const QString &name) const
{
    const QRegularExpression printer(QStringLiteral("^Printer %1 on 127\\.0\\.0\\.1:(\\d+)( \\(.*\\))?$")
                                         .arg(QRegularExpression::escape(name)));
    for (const QString &line : m_startupLines) {
        const auto match = printer.match(line);
        if (match.hasMatch()) {
            return match.captured(1).toUShort();
        }
    }
    return 0;
}

namespace {

// One JSON call to the server, waited for (bounded); null when it fails or is refused.
Json post(const QString &url, const Json &body, const QByteArray &token = {})
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + token);
    }
    // Declared after the manager, so the reply is destroyed first, while its manager still exists.
    std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray::fromStdString(body.dump())));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timer still pending when this function returns
    // is dropped with it.
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec();
    }
    // An HTTP error status such as 401 also counts as a reply error, so a refusal ends here as
    // null.
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        return nullptr;
    }
    // With exceptions off, malformed JSON gives a discarded value, which fails the callers'
    // is_object() check.
    return Json::parse(reply->readAll().toStdString(), nullptr, false);
}

} // namespace

bool BackofficeProcess::openShift(double openingCash) const
{
    const Json signedIn = post(apiUrl() + QStringLiteral("/login"), {{"login", "1001"}});
    if (!signedIn.is_object() || !signedIn.contains("token")) {
        return false;
    }
    const QByteArray token = QByteArray::fromStdString(signedIn.at("token").get<std::string>());
    const Json opened = post(apiUrl() + QStringLiteral("/pos/open-shift"), {{"opening_cash", openingCash}}, token);
    return opened.is_object() && opened.value("success", false);
}

Json BackofficeProcess::seed()
{
    QFile file(QFileInfo(QStringLiteral(TALLYVANE_BACKOFFICE_EXECUTABLE)).dir().filePath(QStringLiteral("seed.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    // Unlike in post(), malformed JSON throws here; null means only that the file could not be
    // opened.
    return Json::parse(file.readAll().toStdString());
}

QString BackofficeProcess::staffIdOf(const char *role)
{
    const Json users = jsonMember(seed(), "users");
    // Without a user array the loop runs over an empty one, and the result is an empty string.
    for (const Json &user : users.is_array() ? users : Json::array()) {
        if (jsonMember(user, "role") == role && jsonMember(user, "staff_id").is_string()) {
            return QString::fromStdString(user.at("staff_id").get<std::string>());
        }
    }
    return {};
}
