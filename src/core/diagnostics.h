// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QString>

#include <functional>

namespace Diagnostics {

// One diagnostic line on the standard output.
void print(const QString &line);

// Also hands every printed line to observer (tests read the lines this way); empty to stop.
using Observer = std::function<void(const QString &line)>;
void setObserver(Observer observer);

// A copy of value with every secret (token, password and the like) masked, at any depth,
// so that a reply body can be printed without leaking credentials.
Json withoutSecrets(const Json &value);

} // namespace Diagnostics
