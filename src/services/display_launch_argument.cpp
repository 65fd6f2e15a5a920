// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/display_launch_argument.h"

#include "core/json.h"
#include "core/json_text.h"

#include <QByteArray>
#include <QStringDecoder>

namespace {

// Packs the customer display's launch values into one Base64 JSON argument and reads them back.
// Reading tries the bare marker word first, then Base64, then the argument's own text as JSON, and
// DisplayLaunchReading records what each step found. Malformed Base64 or JSON is reported there
// rather than thrown. Both directions share the marker and the key names, so these must change
// together.
const QString kCustomerDisplay = QStringLiteral("customer_display");

struct DecodedText
{
    std::optional<QString> text;
    QString error; // why there is no text
};

// Strict standard Base64 (padding included) that must hold UTF-8 text.
DecodedText decodeBase64Utf8(const QString &encoded)
{
    const QString invalidLength = QStringLiteral("Invalid Base64 length");
    // Characters beyond Latin-1 become '?', which Base64 rejects as well.
    const auto base64 = QByteArray::fromBase64Encoding(
        encoded.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    switch (base64.decodingStatus) {
    case QByteArray::Base64DecodingStatus::Ok:
        // Qt lets missing padding pass even when aborting on errors.
        if (encoded.size() % 4 != 0) {
            // For example "QQ" has 2 characters and is refused here, while "QQ==" has 4 and gives
            // "A".
            return {.error = invalidLength};
        }
        break;
    case QByteArray::Base64DecodingStatus::IllegalInputLength:
        return {.error = invalidLength};
    case QByteArray::Base64DecodingStatus::IllegalCharacter:
        return {.error = QStringLiteral("Invalid Base64 character")};
    case QByteArray::Base64DecodingStatus::IllegalPadding:
        return {.error = QStringLiteral("Invalid Base64 padding")};
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder converts lazily: the work happens on assignment to a QString, so hasError()
    // below means something only after this line. With auto here it would be asked too early.
    QString text = utf8(base64.decoded);
    if (utf8.hasError()) {
        return {.error = QStringLiteral("Invalid UTF-8 text")};
    }
    return {.text = std::move(text)};
}

bool namesCustomerDisplay(const Json &launch)
{
    // The order matters: the key must exist before the const lookup, and the value must be a
    // string before get<std::string>(), which throws on other kinds.
    return launch.is_object() && launch.contains("args") && launch["args"].is_string()
           && launch["args"].get<std::string>() == kCustomerDisplay.toStdString();
}

// Each reader leaves null absent and answers false for a value of the wrong kind.
bool readText(const Json &launch, const char *key, std::optional<QString> &value)
{
    const Json &element = jsonMember(launch, key);
    if (element.is_string()) {
        value = QString::fromStdString(element.get<std::string>());
    }
    // Null counts as success, so the chain in readValues goes on to the next key.
    return element.is_string() || element.is_null();
}

bool readNumber(const Json &launch, const char *key, std::optional<double> &value)
{
    const Json &element = jsonMember(launch, key);
    if (element.is_number()) {
        value = element.get<double>();
    }
    return element.is_number() || element.is_null();
}

// In this order; a value of the wrong kind ends the reading there, so it and every
// later value stay absent.
DisplayLaunchArgument readValues(const Json &launch)
{
    DisplayLaunchArgument values;
    // The && chain does the stopping. With "targetX": "10" and "targetY": 5, the string fails
    // readNumber, so targetY is not read, while domain and companyName keep what they got.
    readText(launch, "domain", values.domain) && readText(launch, "companyName", values.companyName)
        && readNumber(launch, "targetX", values.targetX) && readNumber(launch, "targetY", values.targetY)
        && readNumber(launch, "targetW", values.targetW) && readNumber(launch, "targetH", values.targetH);
    return values;
}

Json textOrNull(const std::optional<QString> &value)
{
    // An empty string stays "" and only an absent value becomes null, so the two remain distinct
    // after a round trip.
    return value ? Json(value->toStdString()) : Json();
}

Json numberOrNull(const std::optional<double> &value)
{
    return value ? Json(*value) : Json();
}

} // namespace

QString DisplayLaunchArgument::toArgument() const
{
    Json argument = Json::object();
    argument["args"] = kCustomerDisplay.toStdString();
    argument["domain"] = textOrNull(domain);
    argument["companyName"] = textOrNull(companyName);
    argument["targetX"] = numberOrNull(targetX);
    argument["targetY"] = numberOrNull(targetY);
    argument["targetW"] = numberOrNull(targetW);
    argument["targetH"] = numberOrNull(targetH);
    // Base64 output is plain ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(JsonText::dump(argument).toUtf8().toBase64());
}

DisplayLaunchReading DisplayLaunchArgument::fromArgument(const QString &argument)
{
    DisplayLaunchReading reading{.text = argument};
    if (argument == kCustomerDisplay) {
        // Present but empty: the display is named, with no values given.
        reading.values = DisplayLaunchArgument{};
        return reading;
    }
    if (argument.isEmpty()) {
        return reading;
    }
    DecodedText decoded = decodeBase64Utf8(argument);
    if (decoded.text) {
        reading.text = std::move(*decoded.text);
    } else {
        // Not final: plain JSON such as {"args": "customer_display"} fails as Base64, keeps its
        // own text and is still parsed below, so base64Error and values can both be set.
        reading.base64Error = decoded.error;
    }
    if (reading.text.isEmpty()) {
        return reading;
    }
    Json launch;
    try {
        launch = Json::parse(reading.text.toStdString());
    } catch (const Json::exception &error) {
        reading.jsonError = QString::fromUtf8(error.what());
        return reading;
    }
    // Valid JSON that does not name the display leaves both values and jsonError absent.
    if (namesCustomerDisplay(launch)) {
        reading.values = readValues(launch);
    }
    return reading;
}
