// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors.h"

// A write refused because the bill it was made on was settled, split away, merged or moved
// on another terminal since (409 with "bill_changed"): it must not go again by itself, and
// staff choose what becomes of it.
namespace BillRefusal {

bool isBillChanged(const HttpError &error);

} // namespace BillRefusal
