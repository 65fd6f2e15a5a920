// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json.hpp>

// Key order is part of several wire and file formats, so every JSON value keeps it.
using Json = nlohmann::ordered_json;

#include <string_view>

// The value under key when object is an object that has it, else null.
inline const Json &jsonMember(const Json &object, std::string_view key)
{
    static const Json null;
    if (!object.is_object()) {
        return null;
    }
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}
