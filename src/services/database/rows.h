// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <vector>

// Rows cross the interface as JSON objects: column name -> integer, real, text or null.
using Rows = std::vector<Json>;
