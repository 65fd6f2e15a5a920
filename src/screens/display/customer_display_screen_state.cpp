// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/display/customer_display_screen_state.h"

#include "core/bounded_json.h"
#include "core/debug_log.h"
#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/json_variant.h"
#include "core/money.h"
#include "platform/window_controller.h"
#include "platform/window_placement.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <QVariantMap>

#include <cmath>
#include <stdexcept>
#include <string>

using namespace std::chrono_literals;

namespace {

// Used when "window_move" or the launch argument gives no width or height.
constexpr double DefaultWidth = 1024;
constexpr double DefaultHeight = 768;
// The window's size when there is no target monitor.
constexpr double UntargetedWidth = 700;
constexpr double UntargetedHeight = 500;
constexpr int FullScreenAttempts = 4;
// Qt's own limit for window sizes (QWINDOWSIZE_MAX); positions beyond it are no monitor's,
// and turning them into whole pixels would overflow.
constexpr double DesktopLimit = (1 << 24) - 1;

// Accepts -16777215 to 16777215. NaN and the infinities are refused, so a value that passes can be
// turned into whole pixels.
bool onDesktop(double value)
{
    return std::isfinite(value) && std::abs(value) <= DesktopLimit;
}

QString number(double value)
{
    return JsonText::number(value);
}

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// A syncCart value that is not usable; the previous picture stays.
[[noreturn]] void badCart(const std::string &what)
{
    throw std::runtime_error(what);
}

// The amount under key: 0 when missing or null.
double amountOf(const Json &cart, const char *key)
{
    const Json &value = jsonMember(cart, key);
    if (value.is_null()) {
        return 0;
    }
    // A number sent as text, such as "5.00", is refused rather than converted, and the throw makes
    // _syncCart() drop the whole cart.
    if (!value.is_number()) {
        badCart(std::string(key) + " is not a number");
    }
    return value.get<double>();
}

// The text a line shows for a received value: its own text form (12.0 stays "12.0"),
// "0" when nothing came.
QString shownText(const Json &value)
{
    return value.is_null() ? QStringLiteral("0") : JsonText::text(value);
}

// Builds one entry of orderLines. An empty item gives no "name", "Item" as displayName and "0" for
// both texts. Unlike the amounts, quantity and price are not checked for type, so an odd value in
// a line does not reject the cart.
QVariantMap orderLineOf(const Json &item)
{
    const Json &name = jsonMember(item, "name");
    const Json &quantity = jsonMember(item, "quantity");
    const Json &price = jsonMember(item, "price");
    QVariantMap line;
    if (!name.is_null()) {
        line.insert(QStringLiteral("name"), JsonText::text(name));
    }
    line.insert(QStringLiteral("displayName"), name.is_null() ? QStringLiteral("Item") : JsonText::text(name));
    line.insert(QStringLiteral("quantity"), jsonToVariant(quantity));
    line.insert(QStringLiteral("quantityText"), shownText(quantity));
    line.insert(QStringLiteral("price"), jsonToVariant(price));
    line.insert(QStringLiteral("priceText"), shownText(price));
    return line;
}

} // namespace

// _businessName and _logoUrl are worked out from m_start, because start has been moved from by
// then. This relies on m_start being declared before them in the class. Only an absent company
// name gets the default; an empty one is kept.
CustomerDisplayScreenState::CustomerDisplayScreenState(DisplayLaunchArgument start, WindowController &controller,
                                                       WindowPlacement &placement, Delay delay, QObject *parent)
    : QObject(parent)
    , m_start(std::move(start))
    , m_controller(controller)
    , m_placement(placement)
    , m_delay(std::move(delay))
    , _businessName(m_start.companyName.value_or(QStringLiteral("Tallyvane POS")))
    , _logoUrl(logoAddressOf(m_start.domain))
{
}

CustomerDisplayScreenState::~CustomerDisplayScreenState()
{
    // The handler captures this, and the controller outlives the state, so a call arriving later
    // would reach a destroyed object.
    if (_windowController) {
        _windowController->setMethodCallHandler({});
    }
}

void CustomerDisplayScreenState::start()
{
    // A second start() does nothing, so the window is placed once and one handler is installed.
    if (_windowController) {
        return;
    }
    // Set before initWindow(), which runs at once up to its first real wait and may lead to
    // moveAndFullscreen(), where a null pointer is an error.
    _windowController = &m_controller;
    initWindow();
    // Installed without waiting for the placement, so carts can arrive while the window is still
    // being moved.
    _windowController->setMethodCallHandler(
        [this](const QString &name, const Json &argument) { handleMethodCall(name, argument); });
}

bool CustomerDisplayScreenState::hasTarget() const
{
    return m_start.targetX && m_start.targetY && m_start.targetW && m_start.targetH;
}

double CustomerDisplayScreenState::amountToPay() const
{
    // A total of 50 with a grand total of 45 gives 45. A cart without a grand total has 0 there,
    // so 50 is shown.
    return _grandTotal > 0 ? _grandTotal : _total;
}

QString CustomerDisplayScreenState::amountToPayText() const
{
    return formatMoney(amountToPay());
}

QString CustomerDisplayScreenState::discountText() const
{
    return QStringLiteral("- ") + formatMoney(_discount);
}

QString CustomerDisplayScreenState::tenderedText() const
{
    return formatMoney(_tendered);
}

QString CustomerDisplayScreenState::changeText() const
{
    return formatMoney(_change);
}

std::optional<QString> CustomerDisplayScreenState::logoAddressOf(const std::optional<QString> &domain)
{
    if (!domain || domain->isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(*domain);
    // QUrl reads a bare host name without a scheme as a path, which leaves the host empty, so such
    // a domain gives no logo.
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    // Built from parts so that an IPv6 host keeps its brackets.
    QUrl logo;
    logo.setScheme(url.scheme());
    logo.setHost(url.host());
    logo.setPath(QStringLiteral("/storage/images/logo.jpg"));
    return logo.toString();
}

void CustomerDisplayScreenState::_log(const QString &text)
{
    DebugLog::append(QStringLiteral("CFD_SCREEN: "), text);
}

void CustomerDisplayScreenState::handleMethodCall(const QString &name, const Json &argument)
{
    if (name == QLatin1String("syncCart")) {
        _syncCart(argument);
    } else if (name == QLatin1String("window_move")) {
        const Json &x = jsonMember(argument, "x");
        const Json &y = jsonMember(argument, "y");
        // Both coordinates are required, while a width or height that is not a number is passed on
        // as absent and gets its default later.
        if (!x.is_number() || !y.is_number()) {
            _log(QStringLiteral("MOVE_ERROR: ") + AppException(QStringLiteral("window_move needs the numbers x and y")).text());
            return;
        }
        const Json &w = jsonMember(argument, "w");
        const Json &h = jsonMember(argument, "h");
        moveAndFullscreen(x.get<double>(), y.get<double>(),
                           w.is_number() ? std::optional<double>(w.get<double>()) : std::nullopt,
                           h.is_number() ? std::optional<double>(h.get<double>()) : std::nullopt);
    } else if (name == QLatin1String("window_fullscreen")) {
        // Only a JSON boolean is accepted; 0, 1 or "true" is logged and changes nothing.
        if (!argument.is_boolean()) {
            _log(QStringLiteral("METHOD_FULLSCREEN_ERROR: ")
                 + AppException(QStringLiteral("window_fullscreen needs a boolean")).text());
            return;
        }
        _setFullScreenFromCall(argument.get<bool>());
    }
}

// Replaces the picture as a whole or not at all. Everything that can throw works on locals, and
// the members are assigned only after the last value has been read, so a bad last line or amount
// leaves the previous order and figures in place.
void CustomerDisplayScreenState::_syncCart(const Json &argument)
{
    try {
        // The cart arrives as a JSON string that itself holds a JSON document, so it is parsed a
        // second time below.
        if (!argument.is_string()) {
            badCart("the cart is not JSON text");
        }
        const std::string &text = argument.get_ref<const std::string &>();
        const Json cart = parseBoundedJson(text.data(), text.data() + text.size(), true);
        if (!cart.is_object()) {
            badCart("the cart is not a JSON object");
        }
        QVariantList lines;
        const Json &items = jsonMember(cart, "items");
        // A missing or null list is a valid empty order and clears the lines, whereas a value of
        // another type rejects the cart.
        if (!items.is_null()) {
            if (!items.is_array()) {
                badCart("items is not a list");
            }
            for (const Json &item : items) {
                if (!item.is_object()) {
                    badCart("an order line is not an object");
                }
                lines.append(orderLineOf(item));
            }
        }
        // An amount left out becomes 0; it does not keep its value from the previous cart.
        const double total = amountOf(cart, "total");
        const double discount = amountOf(cart, "discount");
        const double grandTotal = amountOf(cart, "grandTotal");
        const double tendered = amountOf(cart, "tendered");
        const double change = amountOf(cart, "change");

        _orderLines = std::move(lines);
        _total = total;
        _discount = discount;
        _grandTotal = grandTotal;
        _tendered = tendered;
        _change = change;
        // Sent once, after the last assignment, so a view never reads new lines beside old
        // figures.
        Q_EMIT cartChanged();
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Failed to parse cart sync data: ") + errorText(error));
    }
}

// The caller does not await this task, so failures are logged here or would go unnoticed. After
// the wait only the static _log() is used, which is why no check for a destroyed object is needed.
QCoro::Task<> CustomerDisplayScreenState::_setFullScreenFromCall(bool on)
{
    try {
        auto request = m_placement.setFullScreen(on);
        co_await std::move(request);
    } catch (const std::exception &error) {
        _log(QStringLiteral("METHOD_FULLSCREEN_ERROR: ") + errorText(error));
    } catch (...) {
        _log(QStringLiteral("METHOD_FULLSCREEN_ERROR: unknown error"));
    }
}

QCoro::Task<> CustomerDisplayScreenState::initWindow()
{
    const QPointer<CustomerDisplayScreenState> alive(this);
    try {
        auto ready = m_placement.waitUntilReady();
        co_await std::move(ready);
        if (!alive) {
            co_return;
        }
        // Only x and y decide here. With x and y but no width, the window is still moved, using
        // the default width.
        if (!m_start.targetX || !m_start.targetY) {
            auto size = m_placement.setSize(QSizeF(UntargetedWidth, UntargetedHeight));
            co_await std::move(size);
            if (!alive) {
                co_return;
            }
            // Centred after the resize, because the centred position depends on the size.
            auto centre = m_placement.center();
            co_await std::move(centre);
        } else {
            // Not awaited: the move logs its own failures and makes its own checks for a destroyed
            // object.
            moveAndFullscreen(*m_start.targetX, *m_start.targetY, m_start.targetW, m_start.targetH);
        }
    } catch (const std::exception &error) {
        _log(QStringLiteral("INIT_WINDOW_ERROR: ") + errorText(error));
    } catch (...) {
        _log(QStringLiteral("INIT_WINDOW_ERROR: unknown error"));
    }
}

// Places the window in steps: check the area, pause, leave full screen, drop the shadow, set the
// bounds, pause, show, then ask for full screen until it holds. Setting the bounds and going full
// screen have their own error handling, so a failure to set the bounds is logged and the window is
// still shown.
QCoro::Task<> CustomerDisplayScreenState::moveAndFullscreen(double x, double y, std::optional<double> w,
                                                             std::optional<double> h)
{
    // The window may be disposed during any wait; the move then simply ends.
    const QPointer<CustomerDisplayScreenState> alive(this);
    try {
        const QString position = number(x) + QStringLiteral(", ") + number(y);
        _log(QStringLiteral("MOVE_REQUEST: ") + position);
        // Checked before the first wait, so an unusable area leaves the window untouched. The
        // throw ends in the outer handler and is logged as MOVE_ERROR.
        if (!onDesktop(x) || !onDesktop(y) || !onDesktop(w.value_or(DefaultWidth))
            || !onDesktop(h.value_or(DefaultHeight))) {
            throw AppException(QStringLiteral("the area is outside any desktop"));
        }
        auto settle = m_delay(300ms);
        co_await std::move(settle);
        if (!alive) {
            co_return;
        }

        _log(QStringLiteral("SETTING_BOUNDS: ") + position);
        try {
            // Full screen is left first so that the bounds apply to an ordinary window; after an
            // earlier move it may still be full screen.
            auto windowed = m_placement.setFullScreen(false);
            co_await std::move(windowed);
            if (!alive) {
                co_return;
            }
            auto shadow = m_placement.setHasShadow(false);
            co_await std::move(shadow);
            if (!alive) {
                co_return;
            }
            const QRectF bounds(x, y, w.value_or(DefaultWidth), h.value_or(DefaultHeight));
            auto place = m_placement.setBounds(bounds);
            co_await std::move(place);
        } catch (const std::exception &error) {
            _log(QStringLiteral("WM_BOUNDS_ERROR: ") + errorText(error));
        } catch (...) {
            _log(QStringLiteral("WM_BOUNDS_ERROR: unknown error"));
        }
        // Repeated after the handlers, because an exception from one of the waits skips the checks
        // inside the block.
        if (!alive) {
            co_return;
        }

        auto placed = m_delay(500ms);
        co_await std::move(placed);
        if (!alive) {
            co_return;
        }
        // Only start() sets this pointer. When the coroutine is called without it, the bounds have
        // been set by now, but the window is not shown and the error is logged.
        if (!_windowController) {
            throw AppException(QStringLiteral("the window has not been started"));
        }
        auto show = _windowController->show();
        co_await std::move(show);
        if (!alive) {
            co_return;
        }

        try {
            bool fullScreen = false;
            // Stops as soon as the window reports full screen, so later attempts happen only when
            // an earlier request did not take hold.
            for (int attempt = 0; attempt < FullScreenAttempts && !fullScreen; ++attempt) {
                auto request = m_placement.setFullScreen(true);
                co_await std::move(request);
                if (!alive) {
                    co_return;
                }
                // Gives the request time to take effect before asking for the result. The pauses
                // grow by attempt: 200, 300, 400 and 500 ms, at most 1400 ms over four attempts.
                auto wait = m_delay(std::chrono::milliseconds(200 + 100 * attempt));
                co_await std::move(wait);
                if (!alive) {
                    co_return;
                }
                auto query = m_placement.isFullScreen();
                fullScreen = co_await std::move(query);
                if (!alive) {
                    co_return;
                }
            }
            // Running out of attempts is not treated as an error: "false" is logged and the window
            // stays shown as it is.
            _log(QStringLiteral("SET_FULLSCREEN_RESULT: ") + (fullScreen ? QStringLiteral("true") : QStringLiteral("false")));
        } catch (const std::exception &error) {
            _log(QStringLiteral("FULLSCREEN_ERROR: ") + errorText(error));
        } catch (...) {
            _log(QStringLiteral("FULLSCREEN_ERROR: unknown error"));
        }
    } catch (const std::exception &error) {
        _log(QStringLiteral("MOVE_ERROR: ") + errorText(error));
    } catch (...) {
        _log(QStringLiteral("MOVE_ERROR: unknown error"));
    }
}
