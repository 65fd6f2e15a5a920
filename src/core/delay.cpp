#include "core/delay.h"

#include <QCoroTimer>

QCoro::Task<> waitFor(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}
