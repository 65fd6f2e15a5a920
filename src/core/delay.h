#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>

// A wait that tests can shorten or record. Real code uses waitFor.
using Delay = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

QCoro::Task<> waitFor(std::chrono::milliseconds duration);
