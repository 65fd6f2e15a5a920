/*
 * Holds the inputs of one bill settlement and derives the payable figures from them. A setter that
 * sees a real change calls inputEdited(), which announces the input, lets computeFigures() run
 * everything through reckonSale() and then announces the result. The refusal text from that run
 * decides whether settle() may finish the dialog, and settlement() builds the request body from
 * the same state.
 */
#include "screens/settle_dialog_state.h"

#include "core/decimal.h"
#include "core/money.h"
#include "screens/dialog_choices.h"

namespace {

constexpr std::array<DialogChoice, 4> PaymentMethods{{
    {"cash", "Cash"},
    {"card", "Card"},
    {"ewallet", "E-Wallet"},
    {"bank_transfer", "Bank Transfer"},
}};

// Must stay the position of "percentage" in DiscountTypes: computeFigures() picks the discount
// kind by comparing the selected index with it.
constexpr int PercentageIndex = 1;
constexpr std::array<DialogChoice, 2> DiscountTypes{{
    {"fixed", "Fixed (RM)"},
    {"percentage", "Percentage (%)"},
}};

} // namespace

SettleDialogState::SettleDialogState(double orderTotal, QObject *parent)
    : AwaitedDialogState(QStringLiteral("Settle Bill"), parent)
    , m_discountText(QStringLiteral("0"))
{
    // The tender text is made from the total in sen, so both start equal: an order total of 12.5
    // gives the text "12.50". computeFigures() comes last because it reads both.
    m_figures.total = toSen(orderTotal);
    m_tenderText = QString::number(toRinggit(m_figures.total), 'f', 2);
    computeFigures();
}

QStringList SettleDialogState::paymentMethodNames()
{
    return namesOf(PaymentMethods);
}

QStringList SettleDialogState::discountTypeNames()
{
    return namesOf(DiscountTypes);
}

void SettleDialogState::setPaymentMethodIndex(int index)
{
    // An index outside the list is dropped, which keeps the unchecked array access in
    // paymentMethod() within range.
    if (isIndexOf(PaymentMethods, index) && index != m_paymentMethodIndex) {
        m_paymentMethodIndex = index;
        inputEdited();
    }
}

void SettleDialogState::setDiscountTypeIndex(int index)
{
    if (isIndexOf(DiscountTypes, index) && index != m_discountTypeIndex) {
        m_discountTypeIndex = index;
        inputEdited();
    }
}

void SettleDialogState::setDiscountText(const QString &text)
{
    if (text != m_discountText) {
        m_discountText = text;
        inputEdited();
    }
}

void SettleDialogState::setTenderText(const QString &text)
{
    if (text != m_tenderText) {
        m_tenderText = text;
        inputEdited();
    }
}

QString SettleDialogState::paymentMethod() const
{
    return QString::fromLatin1(PaymentMethods[std::size_t(m_paymentMethodIndex)].value);
}

QString SettleDialogState::discountType() const
{
    return QString::fromLatin1(DiscountTypes[std::size_t(m_discountTypeIndex)].value);
}

double SettleDialogState::discountValue() const
{
    return parseDecimal(m_discountText.trimmed()).value_or(0.0);
}

QString SettleDialogState::grandTotalText() const
{
    return formatMoney(toRinggit(m_figures.grandTotal));
}

QString SettleDialogState::changeText() const
{
    return formatMoney(toRinggit(m_figures.change));
}

void SettleDialogState::inputEdited()
{
    // Listeners of inputChanged still find the previous figures; the new ones are in place only
    // when figuresChanged goes out.
    Q_EMIT inputChanged();
    computeFigures();
    Q_EMIT figuresChanged(m_figures);
}

void SettleDialogState::computeFigures()
{
    // The total is read from m_figures, which the result then overwrites, so each run takes its
    // total from the figures of the run before.
    const SaleEntry entry{.totalSen = m_figures.total,
                          .discountKind = m_discountTypeIndex == PercentageIndex ? DiscountKind::Percentage : DiscountKind::Fixed,
                          .discountValue = discountValue(),
                          .tendered = parseDecimal(m_tenderText.trimmed())};
    // The bill is settled at most in full, and a tender left blank pays it exactly.
    ReckonedSale sale = reckonSale(entry, {.holdDiscountWithinTotal = true, .unreadableTenderPaysGrandTotal = true});
    m_figures = sale.figures;
    m_refusal = std::move(sale.refusal);
}

bool SettleDialogState::settle()
{
    if (isFinished() || !canSettle()) {
        return false;
    }
    // Set before finish(), so whoever reacts to the finish already reads isSettled() as true.
    m_settled = true;
    finish();
    return true;
}

Json SettleDialogState::settlement() const
{
    Json body = Json::object();
    body["payment_method"] = paymentMethod().toStdString();
    body["discount_type"] = discountType().toStdString();
    // As typed, percent or ringgit, and not limited to the total.
    body["discount_amount"] = discountValue();
    // Taken from the reckoned figures, not from the typed text, and turned back from sen: 1250 is
    // sent as 12.5.
    body["grand_total"] = toRinggit(m_figures.grandTotal);
    body["tender_amount"] = toRinggit(m_figures.tendered);
    return body;
}
