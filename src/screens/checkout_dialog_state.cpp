/*
 * Turns the cashier's entries into sale figures and runs the checkout. Setters for entries that
 * affect the sale store a changed value and pass through inputEdited to redraw, which reckons
 * figures and refusal together and sends the figures to the customer display. Amounts are held in
 * sen and converted to ringgit for texts and for the checkout call. completeSale starts
 * runCheckout, which ends by finishing the dialog or by reopening it for another try.
 */
#include "screens/checkout_dialog_state.h"

#include "core/decimal.h"
#include "core/json_text.h"
#include "core/money.h"
#include "providers/pos_provider.h"
#include "screens/dialog_choices.h"

#include <QPointer>

namespace {

constexpr std::array<DialogChoice, 3> PaymentMethods{{
    {"cash", "Cash"},
    {"tng", "TNG"},
    {"duitnow", "DuitNow"},
}};

// Must stay the position of "percent" in DiscountTypes, otherwise a typed 10 would be reckoned as
// ringgit instead of percent.
constexpr int PercentIndex = 1;
constexpr std::array<DialogChoice, 2> DiscountTypes{{
    {"fixed", "Fixed"},
    {"percent", "Percent"},
}};

} // namespace

CheckoutDialogState::CheckoutDialogState(PosProvider &pos, QObject *parent)
    : AwaitedDialogState(QStringLiteral("Finalize Sale"), parent)
    , m_pos(pos)
{
    // The cart's total is read only here; each redraw feeds the stored figure back in, so later
    // cart changes do not reach this dialog.
    m_figures.total = toSen(pos.total());
    // Prefills the exact amount, so 1250 sen becomes "12.50". Writing the member directly leaves
    // the single redraw below to reckon it.
    m_tenderText = QString::number(toRinggit(m_figures.total), 'f', 2);
    redraw();
}

QStringList CheckoutDialogState::paymentMethodNames()
{
    return namesOf(PaymentMethods);
}

QStringList CheckoutDialogState::discountTypeNames()
{
    return namesOf(DiscountTypes);
}

void CheckoutDialogState::setNeedReceipt(bool need)
{
    if (need != m_needReceipt) {
        m_needReceipt = need;
        inputEdited();
    }
}

void CheckoutDialogState::setSendViaWhatsApp(bool send)
{
    if (send != m_sendViaWhatsApp) {
        m_sendViaWhatsApp = send;
        inputEdited();
    }
}

void CheckoutDialogState::setPhoneText(const QString &text)
{
    if (text != m_phoneText) {
        m_phoneText = text;
        // No figure depends on the contact fields, so this skips redraw and sends nothing to the
        // customer display.
        Q_EMIT contactChanged();
    }
}

void CheckoutDialogState::setEmailText(const QString &text)
{
    if (text != m_emailText) {
        m_emailText = text;
        Q_EMIT contactChanged();
    }
}

void CheckoutDialogState::setPaymentMethodIndex(int index)
{
    // The range check matters because paymentMethod() subscripts the array unchecked; a view's -1
    // for "nothing selected" is ignored here.
    if (isIndexOf(PaymentMethods, index) && index != m_paymentMethodIndex) {
        m_paymentMethodIndex = index;
        inputEdited();
    }
}

void CheckoutDialogState::setDiscountTypeIndex(int index)
{
    if (isIndexOf(DiscountTypes, index) && index != m_discountTypeIndex) {
        m_discountTypeIndex = index;
        inputEdited();
    }
}

void CheckoutDialogState::setDiscountText(const QString &text)
{
    if (text != m_discountText) {
        m_discountText = text;
        inputEdited();
    }
}

void CheckoutDialogState::setTenderText(const QString &text)
{
    if (text != m_tenderText) {
        m_tenderText = text;
        inputEdited();
    }
}

QString CheckoutDialogState::paymentMethod() const
{
    return QString::fromLatin1(PaymentMethods[std::size_t(m_paymentMethodIndex)].value);
}

QString CheckoutDialogState::discountType() const
{
    return QString::fromLatin1(DiscountTypes[std::size_t(m_discountTypeIndex)].value);
}

double CheckoutDialogState::discountValue() const
{
    return parseDecimal(m_discountText.trimmed()).value_or(0.0);
}

QString CheckoutDialogState::subtotalText() const
{
    return formatMoney(toRinggit(m_figures.total));
}

QString CheckoutDialogState::discountLabel() const
{
    const QString unit = m_discountTypeIndex == PercentIndex ? QStringLiteral("%") : QStringLiteral("RM");
    return QStringLiteral("Discount (") + JsonText::number(discountValue()) + unit + QStringLiteral("):");
}

QString CheckoutDialogState::discountAmountText() const
{
    return QStringLiteral("- ") + formatMoney(toRinggit(m_figures.discount));
}

QString CheckoutDialogState::grandTotalText() const
{
    return formatMoney(toRinggit(m_figures.grandTotal));
}

QString CheckoutDialogState::changeText() const
{
    return formatMoney(toRinggit(m_figures.change));
}

void CheckoutDialogState::inputEdited()
{
    Q_EMIT inputChanged();
    redraw();
}

void CheckoutDialogState::redraw()
{
    // An unreadable discount has already become 0, while an unreadable tender stays absent for
    // reckonSale to judge. With a cart of RM 8.00, a fixed discount of 10 is still shown as 10.00.
    const SaleEntry entry{.totalSen = m_figures.total,
                          .discountKind = m_discountTypeIndex == PercentIndex ? DiscountKind::Percentage : DiscountKind::Fixed,
                          .discountValue = discountValue(),
                          .tendered = parseDecimal(m_tenderText.trimmed())};
    // The discount as asked (the display shows it), and an unreadable tender pays nothing.
    ReckonedSale sale = reckonSale(entry, {.holdDiscountWithinTotal = false, .unreadableTenderPaysGrandTotal = false});
    m_figures = sale.figures;
    m_refusal = std::move(sale.refusal);
    // Figures and refusal are both replaced before anything is announced, so a handler that reads
    // canComplete sees the matching pair.
    m_pos.syncCheckoutToDisplay(m_figures);
    Q_EMIT figuresChanged();
    Q_EMIT canCompleteChanged();
}

void CheckoutDialogState::setProcessing(bool processing)
{
    m_processing = processing;
    Q_EMIT processingChanged();
    Q_EMIT canCompleteChanged();
}

void CheckoutDialogState::completeSale()
{
    // A second press is ignored: runCheckout marks the dialog as processing before it first
    // suspends, which makes canComplete false.
    if (!isFinished() && canComplete()) {
        runCheckout();
    }
}

QCoro::Task<> CheckoutDialogState::runCheckout()
{
    // The dialog can be destroyed while the checkout is awaited; this pointer then turns null, and
    // no member may be touched afterwards.
    const QPointer<CheckoutDialogState> alive(this);
    m_failure.clear();
    setProcessing(true);
    QString reason;
    // Connected before the checkout starts, since it may refuse at once. The lambda writes to a
    // local of this coroutine, so the connection must be cut before the coroutine ends; destroying
    // the dialog cuts it too.
    const auto listening = connect(&m_pos, &PosProvider::checkoutFailed, this,
                                   [&reason](const QString &text) { reason = text; });
    // Phone and e-mail only with a receipt, even when the hidden fields still hold text.
    const std::optional<QString> email = m_needReceipt ? std::optional(m_emailText) : std::nullopt;
    const std::optional<QString> phone = m_needReceipt ? std::optional(m_phoneText) : std::nullopt;
    const bool sendReceipt = m_needReceipt && m_sendViaWhatsApp;
    auto checkingOut = m_pos.checkout(discountType(), email, paymentMethod(), phone, sendReceipt, discountValue(),
                                      toRinggit(m_figures.tendered));
    std::optional<Json> sale = co_await std::move(checkingOut);
    if (!alive) {
        co_return;
    }
    disconnect(listening);
    if (sale) {
        // Stored before finish() so that the result is there once the dialog counts as finished.
        // Processing stays true, which keeps the button refused.
        m_sale = std::move(sale);
        finish();
        co_return;
    }
    // Set before setProcessing, whose processingChanged is also the signal that makes views read
    // the failure again.
    m_failure = QStringLiteral("The sale could not be saved: ") + reason;
    setProcessing(false);
}
