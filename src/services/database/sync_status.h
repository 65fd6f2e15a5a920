// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Values of the sync_status columns.
namespace SyncStatus {
inline constexpr int Pending = 0;
inline constexpr int Delivered = 1;
// The server refused the row for good (with its reason in refusal);
// kept until staff retry or discard it.
inline constexpr int Refused = 2;
// Discarded by staff after a refusal; kept as a record.
inline constexpr int Discarded = 3;
} // namespace SyncStatus
