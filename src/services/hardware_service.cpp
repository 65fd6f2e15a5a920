// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/hardware_service.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "platform/card_reader.h"

namespace {

// Gives the screens card reading through one registered instance, turning a reader's exception
// into a log line and an absent result.
HardwareService *s_instance = nullptr;

class NoCardReader : public CardReader
{
public:
    QCoro::Task<QString> readUid() override
    {
        // The co_return below makes this a coroutine, so the exception surfaces when readNfc
        // awaits the task.
        throw AppException(QStringLiteral("No card reader on this terminal."));
        co_return QString();
    }
};

} // namespace

HardwareService::HardwareService(CardReader &reader)
    : m_reader(reader)
{
}

HardwareService &HardwareService::instance()
{
    Q_ASSERT(s_instance);
    return *s_instance;
}

HardwareService &HardwareService::withoutReader()
{
    // The reader is declared before the service that refers to it, so it is destroyed after it.
    static NoCardReader reader;
    static HardwareService service(reader);
    return service;
}

void HardwareService::setInstance(HardwareService *service)
{
    s_instance = service;
}

QCoro::Task<std::optional<QString>> HardwareService::readNfc()
{
    try {
        const QString uid = co_await m_reader.readUid();
        co_return uid;
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("NFC Error: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}
