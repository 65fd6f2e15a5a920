// SPDX-License-Identifier: GPL-3.0-or-later
#include "providers/shift_state.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/iso_time.h"
#include "core/json_text.h"
#include "core/json_variant.h"
#include "providers/loading_flag.h"
#include "services/api_service.h"

#include <QPointer>

#include <utility>

namespace {

// A fresh till may settle and manage invoices until the server says otherwise.
const Json kDefaultPermissions = {{"settle_restaurant_pos", true}, {"view_restaurant_pos", true},
                                  {"view_invoices", true},         {"edit_invoices", true},
                                  {"delete_invoices", true},       {"is_admin", false}};

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Shift replies: a value of the wrong kind makes the whole reply a failure.
[[noreturn]] void rejectReply(const char *key, const char *expected)
{
    throw AppException(QStringLiteral("The shift reply's \"%1\" is not %2.")
                           .arg(QLatin1String(key), QLatin1String(expected)));
}

// Returns the argument itself, not a copy, so the reply must outlive the reference.
const Json &replyObject(const Json &body)
{
    if (!body.is_object()) {
        throw AppException(QStringLiteral("The shift reply is not an object."));
    }
    return body;
}

// Strict on purpose of the caller's catch: a null, a number or the text "true" throws instead of
// being converted.
bool requiredBool(const Json &body, const char *key)
{
    const Json &value = jsonMember(body, key);
    if (!value.is_boolean()) {
        rejectReply(key, "a boolean");
    }
    return value.get<bool>();
}

bool optionalBool(const Json &body, const char *key)
{
    // Null reads as false, but a value of another wrong kind, such as 1, still throws through
    // requiredBool.
    const Json &value = jsonMember(body, key);
    return value.is_null() ? false : requiredBool(body, key);
}

std::optional<Json> optionalObject(const Json &body, const char *key)
{
    const Json &value = jsonMember(body, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_object()) {
        rejectReply(key, "an object");
    }
    return value;
}

// The reply's permission map when it sent one.
std::optional<Json> permissionsOf(const Json &body)
{
    std::optional<Json> permissions = optionalObject(body, "permissions");
    if (permissions) {
        // One flag that is not a boolean rejects the whole map. Callers assign only the returned
        // map, so the permissions in force are never half replaced.
        for (const auto &[name, flag] : permissions->items()) {
            if (!flag.is_boolean()) {
                rejectReply("permissions", "a map of booleans");
            }
        }
    }
    return permissions;
}

} // namespace

// Holds the last known shift, changed by two paths: checkStatus() reads the server's view, and
// changeShift() carries out an open or close. Both write the members first and then call
// announce(), so listeners read finished state. The two request counters decide which status
// answers may still be applied.
ShiftState::ShiftState(ApiService &api, LoadingFlag &loading, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_loading(loading)
    , m_permissions(kDefaultPermissions)
{
}

QVariant ShiftState::sessionValue() const
{
    return m_session ? jsonToVariant(*m_session) : QVariant();
}

QVariant ShiftState::summaryValue() const
{
    return m_summary ? jsonToVariant(*m_summary) : QVariant();
}

QVariant ShiftState::lastStatusReplyValue() const
{
    return m_lastStatusReply ? jsonToVariant(*m_lastStatusReply) : QVariant();
}

QVariantMap ShiftState::permissionMap() const
{
    return jsonToVariant(m_permissions).toMap();
}

bool ShiftState::permission(const char *key) const
{
    return JsonText::isTrue(jsonMember(m_permissions, key));
}

bool ShiftState::canSettle() const
{
    return permission("settle_restaurant_pos");
}

bool ShiftState::canEditInvoices() const
{
    return permission("edit_invoices");
}

bool ShiftState::canDeleteInvoices() const
{
    return permission("delete_invoices");
}

// Requests may overlap and answer out of order. If 1 and 2 are under way and 2 answers first,
// m_outdatedStatusRequests becomes 2, and the later answer to 1 is dropped because 1 <= 2.
QCoro::Task<> ShiftState::checkStatus()
{
    // The object may be destroyed while the request is awaited; the guard tells whether members
    // may still be touched afterwards.
    const QPointer<ShiftState> self(this);
    const quint64 request = ++m_statusRequestsSent;
    // A newer request has answered, or an open or close was accepted, since this one was sent:
    // its answer tells an older state.
    const auto outdated = [this, request] { return request <= m_outdatedStatusRequests; };
    bool answered = false;
    try {
        auto asking = m_api.getShiftStatus();
        const HttpReply reply = co_await std::move(asking);
        // The guard must be tested first, since outdated() reads a member.
        if (!self || outdated()) {
            co_return;
        }
        // Marked before the body is checked, so even a malformed answer outdates the requests sent
        // before it.
        m_outdatedStatusRequests = request;
        // From here outdated() is true for this request itself. The flag lets the catch block tell
        // a bad reply, which must be recorded, from a failure that came too late to matter.
        answered = true;
        const Json &body = replyObject(reply.body);
        m_lastStatusReply = body;
        if (!requiredBool(body, "success")) {
            co_return;
        }
        // Field by field: a bad value stops here and what was read before it stays.
        setOpen(optionalBool(body, "is_open"));
        // The value is not kept; reading it only makes a wrong kind fail the reply before the
        // fields below are applied.
        optionalBool(body, "is_owner");
        m_canManageSession = optionalBool(body, "can_manage_session");
        m_session = optionalObject(body, "session");
        m_summary = optionalObject(body, "summary");
        // Without a map in the reply, the permissions already held stay in force.
        if (std::optional<Json> permissions = permissionsOf(body)) {
            m_permissions = std::move(*permissions);
        }
        announce();
    } catch (const std::exception &error) {
        if (!self || (!answered && outdated())) {
            co_return;
        }
        // A failure counts as this request's answer too: if 2 fails while 1 is still under way, 1
        // is ignored when it arrives.
        m_outdatedStatusRequests = request;
        Diagnostics::print(QStringLiteral("Error checking shift: ") + errorText(error));
        Json record = Json::object();
        record["error"] = errorText(error).toStdString();
        record["timestamp"] = isoNow().toStdString();
        record["base_url"] = m_api.baseUrl().toStdString();
        m_lastStatusReply = std::move(record);
        // Announced on failure as well, because lastStatusReply has changed and some fields may
        // have been applied before the bad value.
        announce();
    }
}

QCoro::Task<bool> ShiftState::open(double openingCash)
{
    return changeShift(Change::Open, [this, openingCash] { return m_api.openShift(openingCash); });
}

QCoro::Task<bool> ShiftState::close(QString note, double countedCash)
{
    return changeShift(Change::Close, [this, note, countedCash] { return m_api.closeShift(note, countedCash); });
}

void ShiftState::applyChangeReply(Change change, const Json &body)
{
    if (change == Change::Close) {
        // The last Z-report figures stay readable after the close.
        setOpen(false);
        m_canManageSession = false;
        m_session.reset();
        return;
    }
    // The server took the opening, so the day was closed until now, whatever this till had heard.
    m_shiftKnown = true;
    // With m_shiftKnown already true, setOpen() flags this as an opening even if no status reply
    // has arrived yet.
    setOpen(true);
    // Whoever opened the shift may close it, whatever the reply says.
    m_canManageSession = true;
    m_session = optionalObject(body, "session");
    m_summary = optionalObject(body, "summary");
    if (std::optional<Json> permissions = permissionsOf(body)) {
        m_permissions = std::move(*permissions);
    }
}

// Shared course of open and close: send the request, apply an accepted reply, then announce. A
// refusal or an exception ends in m_message and the result false.
QCoro::Task<bool> ShiftState::changeShift(Change change, std::function<QCoro::Task<HttpReply>()> send)
{
    const QPointer<ShiftState> self(this);
    m_loading.set(true);
    m_message.reset();
    bool accepted = false;
    try {
        auto sending = send();
        const HttpReply reply = co_await std::move(sending);
        if (!self) {
            co_return false;
        }
        const Json &body = replyObject(reply.body);
        if (requiredBool(body, "success")) {
            applyChangeReply(change, body);
            // Outdates every status request sent so far. With three sent, answers to 1 to 3 are
            // dropped, since they may describe the shift before this change, and number 4 is the
            // first to count.
            m_outdatedStatusRequests = m_statusRequestsSent;
            accepted = true;
        } else {
            const Json &message = jsonMember(body, "message");
            m_message = message.is_null() ? std::nullopt : std::optional<QString>(JsonText::text(message));
        }
    } catch (const std::exception &error) {
        if (!self) {
            // Leaves without clearing the loading flag, because m_loading is reached through the
            // destroyed object.
            co_return false;
        }
        const QString prefix = change == Change::Open ? QStringLiteral("Error opening shift: ")
                                                      : QStringLiteral("Error closing shift: ");
        Diagnostics::print(prefix + errorText(error));
        const QString shown = Errors::userText(error);
        m_message = shown.isEmpty() ? std::nullopt : std::optional<QString>(shown);
    }
    // Comes before closed(), so that listeners to either signal find the new state and message in
    // place.
    announce();
    if (accepted && change == Change::Close) {
        Q_EMIT closed();
    }
    m_loading.set(false);
    co_return accepted;
}

// Flags an opening only on a known change from closed to open. A first status reply of open flags
// nothing; closed followed by open flags one; a repeated open adds none.
void ShiftState::setOpen(bool open)
{
    if (open && !m_isOpen && m_shiftKnown) {
        m_openedUnannounced = true;
    }
    m_isOpen = open;
    m_shiftKnown = true;
}

void ShiftState::announce()
{
    Q_EMIT changed();
    // The flag is cleared before the signal goes out, so a slot that leads back here does not
    // announce the same opening twice.
    if (std::exchange(m_openedUnannounced, false)) {
        Q_EMIT opened();
    }
}
