#include "services/hardware_service.h"

#include "core/diagnostics.h"
#include "platform/card_reader.h"

namespace {
HardwareService *s_instance = nullptr;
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
