// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/diagnostics.h"

#include <QTextStream>

#include <array>
#include <cstdio>
#include <string_view>

namespace Diagnostics {

namespace {
// Prints diagnostic lines, handing each to an optional observer first, and makes masked copies of
// JSON values. The two are separate: print writes its line as given, so a caller has to pass a
// body through withoutSecrets before making text of it. The observer is one shared variable with
// no lock around it.
Observer s_observer;
} // namespace

void setObserver(Observer observer)
{
    s_observer = std::move(observer);
}

void print(const QString &line)
{
    if (s_observer) {
        s_observer(line);
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

namespace {

bool isSecretKey(const std::string &key)
{
    // Matched anywhere in the lowercased key, so "accessToken" counts as well as "token"; a
    // fragment added here must be lowercase to match.
    static constexpr std::array<std::string_view, 5> fragments = {"token", "password", "secret", "api_key",
                                                                   "authorization"};
    std::string lower(key);
    for (auto &c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const auto fragment : fragments) {
        if (lower.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

Json withoutSecrets(const Json &value)
{
    if (value.is_object()) {
        Json copy = Json::object();
        for (const auto &[key, element] : value.items()) {
            // A secret key masks its whole value, even an object or a list; null stays null, which
            // shows that no value was there.
            copy[key] = isSecretKey(key) && !element.is_null() ? Json("***") : withoutSecrets(element);
        }
        return copy;
    }
    if (value.is_array()) {
        Json copy = Json::array();
        for (const auto &element : value) {
            copy.push_back(withoutSecrets(element));
        }
        return copy;
    }
    return value;
}

} // namespace Diagnostics
