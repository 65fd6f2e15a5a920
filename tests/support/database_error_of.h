// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "await_task.h"
#include "services/database/database_error.h"

#include <optional>

// The DatabaseError a task ends with; nothing when it ends without one.
template<typename T>
std::optional<DatabaseError> errorOf(QCoro::Task<T> task)
{
    try {
        TestAwait::result(std::move(task));
    } catch (const DatabaseError &error) {
        return error;
    }
    return std::nullopt;
}
