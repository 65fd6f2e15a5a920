// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QString>

#include <exception>
#include <string>
#include <vector>

// Rows cross the interface as JSON objects: column name -> integer, real, text or null.
using Rows = std::vector<Json>;

// A failure of the local database (file not writable, constraint or type error, a key that
// is not a column). The message is the database layer's error text.
class DatabaseError : public std::exception
{
public:
    explicit DatabaseError(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// Values of the sync_status columns.
namespace SyncStatus {
inline constexpr int Pending = 0;
inline constexpr int Delivered = 1;
// The server refused the row for good (pending_restaurant_orders, with its reason in refusal);
// kept until staff retry or discard it.
inline constexpr int Refused = 2;
// Discarded by staff after a refusal; kept as a record.
inline constexpr int Discarded = 3;
} // namespace SyncStatus
