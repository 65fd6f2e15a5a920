#pragma once

#include <nlohmann/json.hpp>

// Key order is part of several wire and file formats, so every JSON value keeps it.
using Json = nlohmann::ordered_json;
