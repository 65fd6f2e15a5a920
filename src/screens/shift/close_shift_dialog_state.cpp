// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/shift/close_shift_dialog_state.h"

#include "core/errors.h"
#include "core/json_text.h"
#include "core/money.h"
#include "core/theme.h"
#include "core/time_limit.h"
#include "models/table_floor.h"
#include "providers/pos_provider.h"
#include "services/api_service.h"
#include "widgets/confirmation_dialog_state.h"

#include <QLocale>
#include <QPointer>
#include <QVariantMap>

#include <cmath>

namespace {

// Backs the close-day dialog by deriving its texts from the provider's summary whenever they are
// read, keeping only the typed input, the fetch results and the open bills itself. Opening starts
// two coroutines side by side: one refreshes the shift status and prefills the counted cash, the
// other lists tables with unpaid totals. The close then checks permission, the typed amount and
// those tables, asks if needed, and sends the request. A coroutine here may outlive the dialog, so
// after a wait a QPointer is tested before any member is touched.
const QString kNotAnAmount = QStringLiteral("Enter the counted cash as an amount, such as 1,234.50.");
const QString kOpenBillsAsked = QStringLiteral("Checking the tables for open bills...");

const Json &summaryOf(const PosProvider &pos)
{
    // Static because a reference is returned: without a summary the callers still get an object
    // that outlives the call, and lookups in it find nothing.
    static const Json empty = Json::object();
    return pos.summary() ? *pos.summary() : empty;
}

// A figure of the summary; missing (and anything that is not a number) counts as 0.
double amountOf(const Json &value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

QString textOrMark(const Json &value, const QString &mark)
{
    return value.is_null() ? mark : JsonText::text(value);
}

} // namespace

CloseShiftDialogState::CloseShiftDialogState(PosProvider &pos, ApiService &api, std::chrono::milliseconds fetchLimit,
                                             QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_api(api)
    , m_fetchLimit(fetchLimit)
{
    // Listening for the dialog's lifetime: figures, busy state and raw data follow the provider.
    connect(&m_pos, &PosProvider::shiftChanged, this, &CloseShiftDialogState::changed);
    connect(&m_pos, &PosProvider::loadingChanged, this, &CloseShiftDialogState::changed);
}

QString CloseShiftDialogState::formatShiftTime(const QDateTime &time)
{
    // With AP in the pattern, hh counts on the 12-hour clock: 15:05 reads "03:05 PM".
    return QLocale(QLocale::English).toString(time, QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

QString CloseShiftDialogState::openTimeText(const Json &openedAt)
{
    if (openedAt.is_null()) {
        return QStringLiteral("N/A");
    }
    if (!openedAt.is_string()) {
        return QStringLiteral("Invalid Date");
    }
    // Shown as written: a time with a zone keeps its own clock reading.
    const QDateTime time = QDateTime::fromString(QString::fromStdString(openedAt.get<std::string>()), Qt::ISODateWithMs);
    return time.isValid() ? formatShiftTime(time) : QStringLiteral("Invalid Date");
}

void CloseShiftDialogState::setCountedCash(const QString &text)
{
    // Unchanged text emits nothing, so a field bound in both directions does not keep triggering
    // itself.
    if (text == m_countedCash) {
        return;
    }
    m_countedCash = text;
    Q_EMIT changed();
}

std::optional<double> CloseShiftDialogState::countedAmount() const
{
    return parseAmount(m_countedCash);
}

QString CloseShiftDialogState::countedCashError() const
{
    return countedAmount() ? QString() : kNotAnAmount;
}

void CloseShiftDialogState::setNote(const QString &text)
{
    if (text == m_note) {
        return;
    }
    m_note = text;
    Q_EMIT changed();
}

const Json &CloseShiftDialogState::summaryValue(const char *key) const
{
    return jsonMember(summaryOf(m_pos), key);
}

double CloseShiftDialogState::summaryAmount(const char *key) const
{
    return amountOf(summaryValue(key));
}

bool CloseShiftDialogState::busy() const
{
    return m_pos.isLoading();
}

bool CloseShiftDialogState::canClose() const
{
    return !m_pos.isLoading() && m_pos.canManageSession();
}

bool CloseShiftDialogState::showErrorBox() const
{
    // Tests the same three sources as errorText(), so the box is not shown without a text. A new
    // source has to be added to both.
    return m_fetchError || !summaryValue("error").is_null() || m_pos.message();
}

QString CloseShiftDialogState::errorText() const
{
    // The order is the priority: the provider's message hides a failed fetch, and that hides an
    // error inside the summary.
    if (m_pos.message()) {
        return *m_pos.message();
    }
    if (m_fetchError) {
        return *m_fetchError;
    }
    const Json &error = summaryValue("error");
    return error.is_null() ? QString() : QStringLiteral("Calculation Error: ") + JsonText::text(error);
}

bool CloseShiftDialogState::showRestricted() const
{
    return !m_pos.canManageSession();
}

bool CloseShiftDialogState::showServerUpdate() const
{
    // A missing opened_by stands for figures that have not come yet; while loading or after a
    // failed fetch, other parts of the dialog tell the state.
    return summaryValue("opened_by").is_null() && !m_pos.isLoading() && !m_fetchError;
}

QString CloseShiftDialogState::openedBy() const
{
    return textOrMark(summaryValue("opened_by"), QStringLiteral("Checking..."));
}

QString CloseShiftDialogState::openTime() const
{
    return openTimeText(summaryValue("opened_at"));
}

QString CloseShiftDialogState::closeTime() const
{
    // Read from the clock at each call, so the shown time moves on only when the view redraws
    // after changed().
    return formatShiftTime(QDateTime::currentDateTime());
}

QString CloseShiftDialogState::openingCashText() const
{
    return formatMoney(summaryAmount("opening_cash"));
}

QString CloseShiftDialogState::cashSalesText() const
{
    return formatMoney(summaryAmount("cash_sales"));
}

bool CloseShiftDialogState::showNetCash() const
{
    // Exact comparison is enough: a missing or non-numeric figure is exactly 0.0 and hides the
    // row, and negative amounts still show.
    return summaryAmount("net_cash_transaction") != 0.0;
}

QString CloseShiftDialogState::netCashText() const
{
    return formatMoney(summaryAmount("net_cash_transaction"));
}

QString CloseShiftDialogState::totalSalesText() const
{
    return formatMoney(summaryAmount("total_sales"));
}

bool CloseShiftDialogState::showBreakdown() const
{
    return summaryValue("payment_breakdown").is_object();
}

QVariantList CloseShiftDialogState::breakdown() const
{
    QVariantList lines;
    const Json &methods = summaryValue("payment_breakdown");
    if (!methods.is_object()) {
        return lines;
    }
    for (const auto &[method, amount] : methods.items()) {
        lines.append(QVariantMap{{QStringLiteral("method"), QString::fromStdString(method).toUpper()},
                                 {QStringLiteral("amount"), formatMoney(amountOf(amount))}});
    }
    return lines;
}

QString CloseShiftDialogState::totalDiscountText() const
{
    return formatMoney(summaryAmount("total_discount"));
}

double CloseShiftDialogState::expected() const
{
    return summaryAmount("expected_cash");
}

double CloseShiftDialogState::variance() const
{
    // Text that is no amount counts as 0, so with 500.00 expected the variance reads as 500.00
    // short. "1,234.50" against 1200 gives 34.50 over.
    return countedAmount().value_or(0.0) - expected();
}

QString CloseShiftDialogState::expectedText() const
{
    return formatMoney(expected());
}

QString CloseShiftDialogState::varianceText() const
{
    return formatMoney(variance());
}

bool CloseShiftDialogState::varianceBalanced() const
{
    // Sums of doubles rarely meet exactly, so a difference such as 0.004 still counts as balanced,
    // while 0.02 does not.
    return std::abs(variance()) < 0.01;
}

QString CloseShiftDialogState::debugLine() const
{
    const Json &debug = summaryValue("debug");
    const QString unknown = QStringLiteral("?");
    return QStringLiteral("Debug: Payments found: ") + textOrMark(jsonMember(debug, "payments_count"), unknown)
        + QStringLiteral(". Store: ") + textOrMark(jsonMember(debug, "session_store_id"), unknown);
}

QString CloseShiftDialogState::rawText() const
{
    const std::optional<Json> &reply = m_pos.lastStatusReply();
    // Without a session the lookup goes to a null value, whose missing id then prints as "NONE".
    const Json &sessionId = m_pos.session() ? jsonMember(*m_pos.session(), "id") : jsonMember(Json(), "id");
    return QStringLiteral("Raw Response: ") + (reply ? JsonText::text(*reply) : QStringLiteral("NULL"))
        + QStringLiteral("\n\nSession ID: ") + textOrMark(sessionId, QStringLiteral("NONE"))
        + QStringLiteral("\nIs Shift Open: ") + (m_pos.isOpen() ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral("\nBase URL: ") + m_api.baseUrl();
}

void CloseShiftDialogState::fetch()
{
    // Neither task is awaited. Both run at once up to their first wait and catch their own
    // failures, so a failed table list does not spoil the figures, nor the reverse.
    fetchTask();
    fetchOpenBills();
}

QCoro::Task<> CloseShiftDialogState::fetchOpenBills()
{
    const QPointer<CloseShiftDialogState> alive(this);
    // Numbers this request: if a refresh raises the counter from 1 to 2 while the first is under
    // way, the reply to 1 no longer matches and is dropped.
    const int fetch = ++m_openBillsFetch;
    // Set before the wait, so that a close attempted meanwhile finds the bills unknown and asks
    // the cashier.
    m_openBillsUnknown = kOpenBillsAsked;
    Q_EMIT changed();
    std::vector<OpenBill> open;
    QString unknown;
    try {
        auto asking = m_api.getRestaurantTables();
        const HttpReply reply = co_await std::move(asking);
        if (!alive || fetch != m_openBillsFetch) {
            co_return;
        }
        const Json &tables = jsonMember(reply.body, "data");
        // A refused or malformed reply is thrown as a failure; read as an empty list, it would let
        // the day close without a question.
        if (!JsonText::isTrue(jsonMember(reply.body, "success")) || !tables.is_array()) {
            throw AppException(QStringLiteral("The server did not list the tables."));
        }
        for (const Json &json : tables) {
            const RestaurantTableFloor table = RestaurantTableFloor::fromJson(json);
            // A table without a total, or whose total comes to zero or less in sen, has no open
            // bill.
            if (table.grandTotal && toSen(*table.grandTotal) > 0) {
                open.push_back({.name = table.name, .amount = *table.grandTotal});
            }
        }
    } catch (const std::exception &error) {
        unknown = QStringLiteral("The open bills could not be checked: ") + Errors::userText(error);
    }
    // Checked again because an exception from the wait skips the check above and lands here,
    // possibly after the dialog is gone or a newer request has started.
    if (alive && fetch == m_openBillsFetch) {
        m_openBills = std::move(open);
        m_openBillsUnknown = std::move(unknown);
        Q_EMIT changed();
    }
}

QVariantList CloseShiftDialogState::openBills() const
{
    QVariantList bills;
    for (const OpenBill &bill : m_openBills) {
        bills.append(QVariantMap{{QStringLiteral("name"), bill.name}, {QStringLiteral("amount"), formatMoney(bill.amount)}});
    }
    return bills;
}

QCoro::Task<> CloseShiftDialogState::fetchTask()
{
    const QPointer<CloseShiftDialogState> alive(this);
    m_loading = true;
    m_fetchError.reset();
    Q_EMIT changed();
    try {
        // A status request cut off here still lands in the provider when it arrives.
        auto asking = completesWithin(m_pos.checkShiftStatus(), m_fetchLimit);
        const bool inTime = co_await std::move(asking);
        if (!alive) {
            co_return;
        }
        // Replaces whatever was typed before, also when the figures did not arrive in time.
        m_countedCash = QString::number(expected(), 'f', 2);
        // Thrown only after the prefill, which then rests on the summary the provider already
        // held, or reads "0.00" without one.
        if (!inTime) {
            // The limit is kept in milliseconds; converted to seconds, the default 15000 reads as
            // 15.
            throw AppException(QStringLiteral("The shift status did not arrive within %1 seconds.")
                                   .arg(std::chrono::duration<double>(m_fetchLimit).count()));
        }
        // summaryAmount() turns any non-number into 0, so a string "500" would prefill "0.00"
        // unnoticed. A missing value is accepted as 0, another type is reported.
        const Json &expectedCash = summaryValue("expected_cash");
        if (!expectedCash.is_null() && !expectedCash.is_number()) {
            throw AppException(QStringLiteral("The summary's expected_cash is not a number: ")
                               + JsonText::text(expectedCash));
        }
    } catch (const std::exception &error) {
        // The wait itself can fail after the dialog was deleted, so the error is stored only while
        // there is an object to hold it.
        if (alive) {
            m_fetchError = QStringLiteral("Failed to fetch shift data: ") + Errors::userText(error);
        }
    }
    if (alive) {
        m_loading = false;
        Q_EMIT changed();
    }
}

void CloseShiftDialogState::refreshRawStatus()
{
    // Not awaited: the reply reaches the view through the provider's signals, and the typed
    // counted cash stays as it is.
    m_pos.checkShiftStatus();
}

void CloseShiftDialogState::completeDayClose()
{
    completeDayCloseTask();
}

QCoro::Task<> CloseShiftDialogState::completeDayCloseTask()
{
    if (!canClose()) {
        co_return;
    }
    // Parsed once, before the question: editing the field while it is open does not change the
    // amount sent. The note is read only at sending.
    const std::optional<double> counted = countedAmount();
    if (!counted) {
        Q_EMIT notice(kNotAnAmount, 4000, Theme::dangerStrong());
        co_return;
    }
    const QPointer<CloseShiftDialogState> alive(this);
    // The question is skipped only when no bill is listed and no reason for doubt is set.
    if (!m_openBills.empty() || !m_openBillsUnknown.isEmpty()) {
        QString text;
        if (m_openBills.empty()) {
            text = m_openBillsUnknown;
        } else {
            text = m_openBills.size() == 1 ? QStringLiteral("A table still has an open bill:")
                                           : QStringLiteral("%1 tables still have open bills:").arg(m_openBills.size());
            for (const OpenBill &bill : m_openBills) {
                text += QStringLiteral("\n") + bill.name + QStringLiteral("  ") + formatMoney(bill.amount);
            }
        }
        text += QStringLiteral("\n\nClose the day anyway?");
        // Lives in this coroutine's frame and ends with this block, so the view must not use the
        // pointer once the answer has been handled.
        ConfirmationDialogState question(QStringLiteral("Open Bills"), text, QStringLiteral("Close Day"));
        Q_EMIT confirmationRequested(&question);
        auto answering = question.confirmed();
        const bool confirmed = co_await std::move(answering);
        // While the question was open the dialog may have been deleted or finished, or the
        // provider may have become busy or lost the permission, so everything is tested again.
        if (!alive || m_done || !confirmed || !canClose()) {
            co_return;
        }
    }
    // closeShift never throws.
    auto closing = m_pos.closeShift(m_note, *counted);
    const bool closed = co_await std::move(closing);
    // Cancelling during the request does not withdraw it; its outcome is then simply not announced
    // here.
    if (!alive || m_done) {
        co_return;
    }
    if (closed) {
        // Sent before finish(), since finished() tells the owner that the dialog may go.
        Q_EMIT notice(QStringLiteral("Shift closed successfully. Report emailed to admin."), 4000, QColor());
        finish(true);
        co_return;
    }
    // No finish() here: the dialog stays open with its input, so the cashier can try again.
    Q_EMIT notice(m_pos.message().value_or(QStringLiteral("Failed to close shift. Please check network.")), 4000,
                  Theme::dangerStrong());
}

void CloseShiftDialogState::cancel()
{
    finish(false);
}

void CloseShiftDialogState::finish(bool shiftClosed)
{
    // Lets finished() out once at most, whichever of cancelling and closing comes first.
    if (m_done) {
        return;
    }
    m_done = true;
    Q_EMIT finished(shiftClosed);
}
