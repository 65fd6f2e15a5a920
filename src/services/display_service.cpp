#include "services/display_service.h"

namespace {
DisplayService *s_instance = nullptr;
} // namespace

DisplayService::DisplayService(QObject *parent)
    : QObject(parent)
{
}

DisplayService &DisplayService::instance()
{
    Q_ASSERT(s_instance);
    return *s_instance;
}

void DisplayService::setInstance(DisplayService *service)
{
    s_instance = service;
}
