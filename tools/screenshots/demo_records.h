// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QString>

// The back-office records the demo back office lists for the pictures: clients, suppliers,
// products, quotes and invoices, as the server sends them; null for another kind.
Json demoRecords(const QString &kind);
