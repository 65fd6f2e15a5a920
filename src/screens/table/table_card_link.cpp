// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/table/table_card_link.h"

#include "core/errors.h"
#include "core/json_text.h"
#include "services/api_service.h"
#include "services/hardware_service.h"

#include <QPointer>

namespace {

// Turns a scanned UID, a typed number or a choice from the search into a card number for the
// field, a notice about the directory's answer, or both. Key events and the PC/SC read both end in
// lookUpUid, while the search ends in validateCardTask. The coroutines take a QPointer to this
// before they wait and test it before touching a member or signalling again. Two counters silence
// an answer that a newer request of the same kind has overtaken.
bool succeeded(const HttpReply &reply)
{
    return JsonText::isTrue(jsonMember(reply.body, "success"));
}

// A card's number as the field shows it; empty when the card has none.
QString cardNumberOf(const Json &card)
{
    const Json &number = jsonMember(card, "custom_number");
    return number.is_null() ? QString() : JsonText::text(number);
}

} // namespace

TableCardLink::TableCardLink(ApiService &api, HardwareService &hardware, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_hardware(hardware)
{
}

void TableCardLink::handleKeyEvent(bool isRepeat, bool isEnter, const QString &text)
{
    if (const std::optional<QString> uid = m_wedge.key(isRepeat, isEnter, text)) {
        lookUpUid(*uid);
    }
}

void TableCardLink::scanNfcCard()
{
    scanNfcCardTask();
}

QCoro::Task<> TableCardLink::scanNfcCardTask()
{
    if (m_scanning) {
        co_return;
    }
    const QPointer<TableCardLink> alive(this);
    m_scanning = true;
    Q_EMIT notice(QStringLiteral("Please scan the NFC card now."));
    // Never throws; reports its own failures.
    auto reading = m_hardware.readNfc();
    const std::optional<QString> uid = co_await std::move(reading);
    if (!alive) {
        co_return;
    }
    // Cleared before the look-up starts, so the next card can be read while this one is still
    // looked up.
    m_scanning = false;
    if (!uid || uid->isEmpty()) {
        co_return;
    }
    auto lookingUp = lookUpUid(*uid);
    co_await std::move(lookingUp);
}

QCoro::Task<> TableCardLink::lookUpUid(QString uid)
{
    const QPointer<TableCardLink> alive(this);
    // With look-ups 1 and 2 running the counter stands at 2, so the reply to number 1 finds itself
    // unequal and shows nothing.
    const quint64 lookUp = ++m_lookUpsStarted;
    Q_EMIT notice(QStringLiteral("NFC Scanned: ") + uid);
    std::optional<QString> number;
    QString outcome;
    try {
        auto finding = m_api.findRestaurantCardByUid(uid);
        const HttpReply reply = co_await std::move(finding);
        if (succeeded(reply)) {
            // A known card without a number gives an empty string, not none, so cardNumberFound
            // still goes out, with empty text.
            number = cardNumberOf(jsonMember(reply.body, "data"));
            outcome = QStringLiteral("Card linked via NFC.");
        } else {
            outcome = QStringLiteral("Card not found in database.");
        }
    } catch (const std::exception &error) {
        outcome = QStringLiteral("NFC Error: ") + Errors::userText(error);
    }
    // A card scanned since owns the field.
    if (!alive || lookUp != m_lookUpsStarted) {
        co_return;
    }
    if (number) {
        Q_EMIT cardNumberFound(*number);
    }
    Q_EMIT notice(outcome);
}

void TableCardLink::validateCard(const QString &fieldText)
{
    validateCardTask(fieldText);
}

QCoro::Task<> TableCardLink::validateCardTask(QString fieldText)
{
    const QString number = fieldText.trimmed();
    // A blank field leaves before the counter moves, so a validation already running still gets to
    // answer.
    if (number.isEmpty()) {
        co_return;
    }
    const QPointer<TableCardLink> alive(this);
    const quint64 validation = ++m_validationsStarted;
    QString outcome;
    try {
        auto finding = m_api.findRestaurantCardByCustomNumber(number);
        const HttpReply reply = co_await std::move(finding);
        // A body of another shape is reported as an error, not as a card that was not found.
        if (!reply.body.is_object()) {
            throw AppException(QStringLiteral("The card reply is not an object."));
        }
        outcome = succeeded(reply) ? QStringLiteral("Card linked successfully.") : QStringLiteral("Card not found");
    } catch (const HttpError &error) {
        // A refusal names its reason when it has one; without a status nothing answered.
        if (error.status()) {
            const Json &message = jsonMember(error.body(), "message");
            outcome = message.is_null() ? QStringLiteral("Card not found") : JsonText::text(message);
        } else {
            outcome = Errors::userText(error);
        }
    } catch (const std::exception &error) {
        outcome = Errors::userText(error);
    }
    if (!alive || validation != m_validationsStarted) {
        co_return;
    }
    Q_EMIT notice(outcome);
}

void TableCardLink::searchCards()
{
    searchCardsDialog();
}

QCoro::Task<> TableCardLink::searchCardsDialog()
{
    const QPointer<TableCardLink> alive(this);
    auto *dialog = new CardSearchDialogState(m_api, this);
    Q_EMIT cardSearchRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    // The dialog is a child of this object and is gone with it, so it must not be read then.
    if (!alive) {
        co_return;
    }
    const std::optional<QString> number = dialog->chosenNumber();
    dialog->deleteLater();
    if (!number) {
        co_return;
    }
    // The field gets the number before the validation, and keeps it whatever that says.
    Q_EMIT cardNumberFound(*number);
    auto validating = validateCardTask(*number);
    co_await std::move(validating);
}
