// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "await_task.h"
#include "core/json.h"
#include "services/api_service.h"

// The version of a table as a terminal reads it before it writes to it (or, for a merge or a
// transfer, to the table it moves from).
inline QByteArray versionRead(ApiService &api, qint64 tableId)
{
    return TestAwait::result(api.getRestaurantTableDetails(tableId)).etag;
}

inline QByteArray versionRead(ApiService &api, const Json &move)
{
    return versionRead(api, move.at("source_table_id").get<qint64>());
}
