#pragma once

#include "core/json.h"

#include <QString>

namespace Diagnostics {

// One diagnostic line on the standard output.
void print(const QString &line);

// A copy of value with every secret (token, password and the like) masked, at any depth,
// so that a reply body can be printed without leaking credentials.
Json withoutSecrets(const Json &value);

} // namespace Diagnostics
