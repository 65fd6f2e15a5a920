// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QString>

// Lines put on top of a ticket the server laid out, so that whoever takes it from the printer
// knows what it is ("REPRINT", the department a backup printer stands in for).
namespace PrintMarks {

// The payload with its bytes after the line, in bold; unchanged when its data does not decode
// (its print then fails as it would have).
Json withFirstLine(const Json &payload, const QString &line);

} // namespace PrintMarks
