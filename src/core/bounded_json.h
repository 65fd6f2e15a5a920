// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <stdexcept>

// JSON from outside nested deeper than this is refused: the program's own readers of a value
// (its text forms, variants, printing) go down one call per level, and a line of a million
// brackets would overflow the stack.
inline constexpr int MaxJsonDepth = 256;

struct JsonTooDeep : std::runtime_error
{
    JsonTooDeep()
        : std::runtime_error("the JSON is nested deeper than 256 levels")
    {
    }
};

// As Json::parse(first, last, nullptr, allowExceptions), and text nested deeper than
// MaxJsonDepth is refused as well: JsonTooDeep is thrown, or the discarded value returned.
inline Json parseBoundedJson(const char *first, const char *last, bool allowExceptions = false)
{
    try {
        return Json::parse(
            first, last,
            [](int depth, Json::parse_event_t event, Json &) {
                if (depth >= MaxJsonDepth
                    && (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)) {
                    throw JsonTooDeep();
                }
                return true;
            },
            allowExceptions);
    } catch (const JsonTooDeep &) {
        if (allowExceptions) {
            throw;
        }
        return Json(Json::value_t::discarded);
    }
}
