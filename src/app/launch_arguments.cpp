/*
 * Turns the start arguments into a role, the start values of that role's window and a list of log
 * lines. parseLaunchArguments sends any start not led by "multi_window" to mainWindowArguments;
 * otherwise it decodes the launch text, tests whether it names the customer display and only then
 * reads the display's values. A failed decode or parse does not end the reading: it becomes a log
 * step, and the role stays Main unless the display was named. Nothing is written until
 * appendToDebugLog gets the collected steps.
 */
#include "app/launch_arguments.h"

#include "core/debug_log.h"
#include "core/json.h"

#include <QByteArray>
#include <QStringDecoder>

#include <optional>

namespace {

const QString kMultiWindow = QStringLiteral("multi_window");
const QString kCustomerDisplay = QStringLiteral("customer_display");
const QString kFullScreen = QStringLiteral("--fullscreen");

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
            // "QQ" decodes to "A" with status Ok, but its length of 2 is no multiple of 4, so it
            // is refused here; "QQ==" passes.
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
    // The conversion to QString is what runs the decoder, so hasError() can only be asked after
    // this line.
    QString text = utf8(base64.decoded);
    if (utf8.hasError()) {
        return {.error = QStringLiteral("Invalid UTF-8 text")};
    }
    return {.text = std::move(text)};
}

bool namesCustomerDisplay(const Json &launch)
{
    // The order matters: the const operator[] must not be used with a missing key, and
    // get<std::string>() throws for other kinds.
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
    return element.is_string() || element.is_null();
}

bool readNumber(const Json &launch, const char *key, std::optional<double> &value)
{
    const Json &element = jsonMember(launch, key);
    if (element.is_number()) {
        // Integers count as numbers too: 1920 is read as 1920.0.
        value = element.get<double>();
    }
    return element.is_number() || element.is_null();
}

// In this order; a value of the wrong kind ends the reading there, so it and every
// later value stay absent.
void readDisplayValues(const Json &launch, CustomerDisplayStart &display)
{
    // The && chain is there only to stop early; its result is not used. With "domain" a text,
    // "companyName" 5 and "targetX" 100, only the domain is set, while a null "companyName" would
    // let the reading go on.
    readText(launch, "domain", display.domain) && readText(launch, "companyName", display.companyName)
        && readNumber(launch, "targetX", display.targetX) && readNumber(launch, "targetY", display.targetY)
        && readNumber(launch, "targetW", display.targetW) && readNumber(launch, "targetH", display.targetH);
}

LaunchArguments mainWindowArguments(const QStringList &arguments)
{
    LaunchArguments result;
    for (const QString &argument : arguments) {
        if (argument != kFullScreen) {
            // fullScreen may already be true here, as for "--fullscreen --other", so a caller has
            // to look at unknownArgument first.
            result.unknownArgument = argument;
            break;
        }
        result.main.fullScreen = true;
    }
    return result;
}

} // namespace

// Has to stay free of side effects: main calls it once before the application object exists, to
// choose the input method, and again with the arguments Qt has left.
LaunchArguments parseLaunchArguments(const QStringList &arguments)
{
    if (arguments.isEmpty() || arguments.first() != kMultiWindow) {
        return mainWindowArguments(arguments);
    }
    LaunchArguments result;
    // value() gives an empty id when the argument is absent, where at() would be out of range.
    result.display.windowId = arguments.value(1);
    // Plain JSON with spaces may arrive split into several arguments; joining them with a space
    // puts it together again.
    QString launch = arguments.size() >= 3 ? arguments.mid(2).join(QLatin1Char(' ')) : QString();
    // The bare name must skip the decoding below, since its underscore is not standard Base64 and
    // would log an error.
    bool isDisplay = launch == kCustomerDisplay;

    result.debugLog.append({{QStringLiteral("ARGS: "), arguments.join(QLatin1Char('|'))},
                            {QStringLiteral("INITIAL_ARGUMENT: "), launch}});

    if (!launch.isEmpty() && !isDisplay) {
        DecodedText decoded = decodeBase64Utf8(launch);
        if (decoded.text) {
            launch = std::move(*decoded.text);
        } else {
            // launch keeps its raw text, which is how plain JSON still reaches the parser below.
            result.debugLog.append({{QStringLiteral("B64_ERROR: "), decoded.error}});
        }
    }
    result.debugLog.append({{QStringLiteral("POST_B64_ARGUMENT: "), launch}});

    if (!isDisplay && !launch.isEmpty()) {
        try {
            isDisplay = namesCustomerDisplay(Json::parse(launch.toStdString()));
        } catch (const Json::exception &error) {
            result.debugLog.append({{QStringLiteral("JSON_ERROR: "), QString::fromUtf8(error.what())}});
        }
    }

    if (!isDisplay) {
        // The role is still Main, with default start values and no unknown argument, so the main
        // window opens.
        return result;
    }
    result.role = WindowRole::Display;
    if (!launch.isEmpty()) {
        // Parsed without exceptions because the bare "customer_display" also comes here; it gives
        // a discarded value, which is no object, and the display values stay absent.
        const Json values = Json::parse(launch.toStdString(), nullptr, false);
        if (values.is_object()) {
            readDisplayValues(values, result.display);
        }
    }
    return result;
}

void appendToDebugLog(const QList<DebugLogStep> &steps)
{
    for (const DebugLogStep &step : steps) {
        for (const DebugLogLine &line : step) {
            if (!DebugLog::append(line.prefix, line.text)) {
                // Leaves only this step; the next one is still tried.
                break;
            }
        }
    }
}
