// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/display_service.h"

#include "core/debug_log.h"
#include "core/diagnostics.h"
#include "core/json_text.h"
#include "platform/displays.h"
#include "platform/secondary_window.h"
#include "platform/secure_store.h"
#include "services/api_service.h"
#include "services/display_launch_argument.h"

#include <QPointer>
#include <QStringList>

namespace {

// Opens, places, feeds and hides the customer display window, holding it through one shared
// handle, m_window, whose presence is what isOpen reports. Opening looks up the business name,
// picks a monitor, creates the window with both packed into its launch argument, then moves and
// shows it. These steps are coroutines, so the service can be destroyed or toggled again while one
// waits; toggling therefore checks that it still exists before touching members and works on its
// own copy of the handle. Failures end in a log line or are dropped, and the display opens even
// without a name or a target.
DisplayService *s_instance = nullptr;

// Used when the second monitor is not reported: right of the primary, at a common size.
constexpr double FallbackWidth = 1024;
constexpr double FallbackHeight = 768;

QString number(double value)
{
    return JsonText::number(value);
}

QString optionalNumber(const std::optional<double> &value)
{
    // The word "null" is for the log only; targetOf turns a missing position into 0 instead.
    return value ? number(*value) : QStringLiteral("null");
}

DisplayTarget targetOf(const DisplayInfo &display)
{
    // The order follows DisplayTarget's fields: x, y, width, height.
    return {display.visibleX.value_or(0), display.visibleY.value_or(0), display.width, display.height};
}

DisplayTarget blindFallback(const DisplayInfo &primary)
{
    // A primary 1920 wide gives x = 1920, y = 0 and a size of 1024 by 768. This takes the
    // primary's left edge to be at 0.
    return {primary.width, 0, FallbackWidth, FallbackHeight};
}

Json moveArgument(const DisplayTarget &target)
{
    Json argument = Json::object();
    argument["x"] = target.x;
    argument["y"] = target.y;
    argument["w"] = target.width;
    argument["h"] = target.height;
    return argument;
}

DisplayLaunchArgument launchArgument(const QString &domain, const std::optional<QString> &companyName,
                                     const std::optional<DisplayTarget> &target)
{
    // Without a target the four numbers stay absent, and toArgument writes them as null.
    DisplayLaunchArgument launch{.domain = domain, .companyName = companyName};
    if (target) {
        launch.targetX = target->x;
        launch.targetY = target->y;
        launch.targetW = target->width;
        launch.targetH = target->height;
    }
    return launch;
}

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Background delivery: a lost cart message is not worth a word to the user.
QCoro::Task<> sendWithoutWaiting(std::shared_ptr<SecondaryWindow> window, QString name, Json argument)
{
    // The parameters are taken by value, so the coroutine keeps the window, name and argument
    // alive while it waits, even if the service drops its handle meanwhile.
    try {
        co_await window->invokeMethod(std::move(name), std::move(argument));
    } catch (...) {
    }
}

// Holds the handle until the request is out; the last handle going closes the window.
QCoro::Task<> hideWithoutWaiting(std::shared_ptr<SecondaryWindow> window)
{
    try {
        co_await window->hide();
    } catch (...) {
    }
}

} // namespace

DisplayService::DisplayService(ApiService &api, SecureStore &store, SecondaryWindowHost &host,
                               const Displays &displays, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_store(store)
    , m_host(host)
    , m_displays(displays)
{
}

DisplayService::~DisplayService() = default;

DisplayService &DisplayService::instance()
{
    // Q_ASSERT checks only in debug builds, so setInstance must have been given a service before
    // the first call.
    Q_ASSERT(s_instance);
    return *s_instance;
}

void DisplayService::setInstance(DisplayService *service)
{
    // Only the pointer is kept; ownership stays with the caller.
    s_instance = service;
}

std::optional<DisplayInfo> DisplayService::chooseTarget(const QList<DisplayInfo> &displays, const DisplayInfo &primary)
{
    if (displays.size() < 2) {
        return std::nullopt;
    }
    for (const DisplayInfo &display : displays) {
        if (display.id != primary.id) {
            return display;
        }
    }
    // Reached when every monitor carries the primary's id. The size check above guarantees that
    // index 1 exists.
    return displays.at(1);
}

QString DisplayService::correctedCompanyName(QString name)
{
    // Replacement is case-sensitive, hence one line for the lower-case spelling and one for the
    // capitalised one; other casings pass unchanged.
    name.replace(QStringLiteral("tembiraku"), QStringLiteral("Tembirau"));
    name.replace(QStringLiteral("Tembiraku"), QStringLiteral("Tembirau"));
    return name;
}

// Takes the stored name if there is one, otherwise asks the API with the stored client code and
// stores the answer. The name is stored as received and corrected on each return, so a change to
// the correction also reaches names stored earlier. A stored empty name counts as found and
// prevents the lookup.
QCoro::Task<std::optional<QString>> DisplayService::companyName()
{
    std::optional<QString> name;
    try {
        name = co_await m_store.read(QStringLiteral("api_client_name"));
        if (!name) {
            const std::optional<QString> code = co_await m_store.read(QStringLiteral("api_client_code"));
            if (code && !code->isEmpty()) {
                const HttpReply reply = co_await m_api.resolveClientCode(*code);
                const Json &clientName = jsonMember(reply.body, "client_name");
                if (JsonText::isTrue(jsonMember(reply.body, "success")) && !clientName.is_null()) {
                    name = JsonText::text(clientName);
                    // A failed write must not reach the outer handler, which would throw away the
                    // name just received.
                    try {
                        co_await m_store.write(QStringLiteral("api_client_name"), *name);
                    } catch (...) {
                    }
                }
            }
        }
    } catch (...) {
        name.reset();
    }
    if (name) {
        co_return correctedCompanyName(*name);
    }
    co_return std::nullopt;
}

// Absent only when an exception stops the discovery. With a single monitor chooseTarget finds
// nothing, yet the blind fallback still gives a target, so the window is moved all the same.
std::optional<DisplayTarget> DisplayService::discoverTarget()
{
    try {
        const QList<DisplayInfo> displays = m_displays.all();
        const DisplayInfo primary = m_displays.primary();
        QStringList entries;
        for (const DisplayInfo &display : displays) {
            // This form of arg() fills all seven places in one pass, so a percent sign in a
            // monitor's name is not taken for a placeholder.
            entries << QStringLiteral("ID:%1|Primary:%2|Name:%3|Bounds:%4x%5|Pos:%6,%7")
                           .arg(display.id, display.id == primary.id ? QStringLiteral("true") : QStringLiteral("false"),
                                display.name, number(display.width), number(display.height),
                                optionalNumber(display.visibleX), optionalNumber(display.visibleY));
        }
        DebugLog::append(QStringLiteral("ALL_SCREENS: "), entries.join(QStringLiteral(" || ")));
        if (const std::optional<DisplayInfo> chosen = chooseTarget(displays, primary)) {
            const DisplayTarget target = targetOf(*chosen);
            DebugLog::append(QStringLiteral("PICKED_DISPLAY: "),
                             QStringLiteral("ID=%1 X=%2 Y=%3").arg(chosen->id, number(target.x), number(target.y)));
            return target;
        }
        const DisplayTarget target = blindFallback(primary);
        DebugLog::append(QStringLiteral("USING_BLIND_FALLBACK: "), QStringLiteral("X=") + number(target.x));
        return target;
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Screen discovery error: ") + errorText(error));
        DebugLog::append(QStringLiteral("DISCOVERY_ERROR: "), errorText(error));
        return std::nullopt;
    }
}

void DisplayService::forgetWindow()
{
    // Disconnecting first keeps a later closed signal of this window away from the service. The
    // signal comes after the reset, so listeners already see isOpen as false; without a window
    // nothing is emitted.
    if (m_window) {
        m_window->disconnect(this);
        m_window.reset();
        Q_EMIT openChanged();
    }
}

QCoro::Task<> DisplayService::toggleCustomerDisplay()
{
    if (m_window) {
        // The handle goes right away; the hide request is already on its way when it does.
        const std::shared_ptr<SecondaryWindow> window = m_window;
        forgetWindow();
        hideWithoutWaiting(window);
        co_return;
    }
    // Becomes null if the service is destroyed during a wait; it is tested after each wait that is
    // followed by member access.
    const QPointer<DisplayService> alive(this);
    const QString domain = m_api.baseUrl();
    const std::optional<QString> name = co_await companyName();
    if (!alive) {
        co_return;
    }
    const std::optional<DisplayTarget> target = discoverTarget();
    std::shared_ptr<SecondaryWindow> window;
    try {
        auto creation = m_host.createWindow(launchArgument(domain, name, target).toArgument());
        window = co_await std::move(creation);
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Customer display error: ") + errorText(error));
        co_return;
    }
    if (!alive) {
        co_return;
    }
    // Another toggle may have opened a window during the waits above, since m_window was still
    // empty then. That one is let go before the new one takes its place.
    forgetWindow();
    m_window = window;
    // The handler holds a raw pointer only to compare addresses. A shared handle stored in the
    // window's own connection would keep the window alive for good.
    connect(window.get(), &SecondaryWindow::closed, this, [this, raw = window.get()] {
        if (m_window.get() == raw) {
            forgetWindow();
        }
    });
    Q_EMIT openChanged();

    // From here on only local values are used, so the service may go during these waits without
    // another check. A failed move is logged and the window is still shown.
    if (target) {
        try {
            auto move = window->invokeMethod(QStringLiteral("window_move"), moveArgument(*target));
            co_await std::move(move);
            DebugLog::append(QStringLiteral("MAIN_WINDOW_INVOKE_MOVE: "),
                             number(target->x) + QStringLiteral(", ") + number(target->y));
        } catch (const std::exception &error) {
            DebugLog::append(QStringLiteral("MAIN_WINDOW_INVOKE_ERROR: "), errorText(error));
        }
    }
    try {
        co_await window->show();
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Customer display error: ") + errorText(error));
    }
}

QCoro::Task<> DisplayService::manualMoveToSecondary()
{
    if (!m_window) {
        co_return;
    }
    // This copy keeps the window alive through both requests, even if a toggle forgets it in
    // between.
    const std::shared_ptr<SecondaryWindow> window = m_window;
    DisplayTarget target;
    try {
        const QList<DisplayInfo> displays = m_displays.all();
        const DisplayInfo primary = m_displays.primary();
        const std::optional<DisplayInfo> chosen = chooseTarget(displays, primary);
        target = chosen ? targetOf(*chosen) : blindFallback(primary);
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Manual move error: ") + errorText(error));
        co_return;
    }
    try {
        auto move = window->invokeMethod(QStringLiteral("window_move"), moveArgument(target));
        co_await std::move(move);
        // Sent only once the move has succeeded: an exception from the move skips both this
        // request and the log line.
        auto fullScreen = window->invokeMethod(QStringLiteral("window_fullscreen"), Json(true));
        co_await std::move(fullScreen);
        DebugLog::append(QStringLiteral("MANUAL_MOVE_INVOKE_FORCE: "),
                         number(target.x) + QStringLiteral(", ") + number(target.y));
    } catch (...) {
    }
}

void DisplayService::syncCartToDisplay(const Json &cart)
{
    if (m_window) {
        // The cart travels as one JSON string holding the serialised text, not as a nested object,
        // so the receiver has to parse it again.
        sendWithoutWaiting(m_window, QStringLiteral("syncCart"), Json(JsonText::dump(cart).toStdString()));
    }
}
