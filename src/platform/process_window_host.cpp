#include "platform/process_window_host.h"

#include "core/errors.h"

#include <QLocalServer>

ProcessWindowHost::ProcessWindowHost(QString executable, std::chrono::milliseconds connectTimeout, QObject *parent)
    : SecondaryWindowHost(parent)
    , m_executable(std::move(executable))
    , m_connectTimeout(connectTimeout)
{
}

ProcessWindowHost::~ProcessWindowHost() = default;

QCoro::Task<std::shared_ptr<SecondaryWindow>> ProcessWindowHost::createWindow(QString)
{
    throw AppException(QStringLiteral("Secondary windows are not available yet"));
    co_return std::shared_ptr<SecondaryWindow>();
}
