// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/counter/checkout_dialog_state.h"

#include "core/json_text.h"
#include "core/money.h"
#include "providers/retail_cart.h"

#include <QPointer>

#include <array>

namespace {

// Carries one retail checkout from the cashier's entries to a stored sale. A change of the figures
// goes through the cart to the customer display, and completeSale() starts the runCheckout()
// coroutine, which hands the entries to the cart and waits. A stored sale is kept and finishes the
// dialog, while a failed one leaves it open with a reason. m_processing is true during the wait
// and keeps a second checkout from starting.
constexpr std::array<DialogChoice, 3> PaymentMethods{{
    {"cash", "Cash"},
    {"tng", "TNG"},
    {"duitnow", "DuitNow"},
}};

constexpr std::array<DialogChoice, 2> DiscountTypes{{
    {"fixed", "Fixed"},
    {"percent", "Percent"},
}};

} // namespace

// The discount as asked (the display shows it), and an unreadable tender pays nothing.
CheckoutDialogState::CheckoutDialogState(RetailCart &cart, QObject *parent)
    : SaleDialogState(QStringLiteral("Finalize Sale"), PaymentMethods, DiscountTypes,
                      {.holdDiscountWithinTotal = false, .unreadableTenderPaysGrandTotal = false}, cart.total(), QString(),
                      parent)
    , m_cart(cart)
{
    // Every redraw shows on the customer display, the first included.
    connect(this, &SaleDialogState::figuresChanged, this, [this] {
        m_cart.syncCheckoutToDisplay(figures());
        Q_EMIT canCompleteChanged();
    });
    // The base constructor has already run when the connection above is made, so the first figures
    // are sent directly.
    m_cart.syncCheckoutToDisplay(figures());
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

QString CheckoutDialogState::subtotalText() const
{
    return formatMoney(toRinggit(figures().total));
}

QString CheckoutDialogState::discountLabel() const
{
    const QString unit = isPercentage() ? QStringLiteral("%") : QStringLiteral("RM");
    return QStringLiteral("Discount (") + JsonText::number(discountValue()) + unit + QStringLiteral("):");
}

QString CheckoutDialogState::discountAmountText() const
{
    return QStringLiteral("- ") + formatMoney(toRinggit(figures().discount));
}

void CheckoutDialogState::setProcessing(bool processing)
{
    m_processing = processing;
    Q_EMIT processingChanged();
    Q_EMIT canCompleteChanged();
}

void CheckoutDialogState::completeSale()
{
    if (!isFinished() && canComplete()) {
        runCheckout();
    }
}

QCoro::Task<> CheckoutDialogState::runCheckout()
{
    const QPointer<CheckoutDialogState> alive(this);
    // failure() is announced by processingChanged, so its text is changed before setProcessing()
    // both here and after a failed checkout.
    m_failure.clear();
    setProcessing(true);
    QString reason;
    // The lambda writes into a local of this coroutine, so the connection must end before the
    // coroutine does. If the dialog is destroyed during the wait, Qt drops the connection along
    // with its context object.
    const auto listening = connect(&m_cart, &RetailCart::checkoutFailed, this,
                                   [&reason](const QString &text) { reason = text; });
    // Phone and e-mail only with a receipt, even when the hidden fields still hold text.
    const std::optional<QString> email = m_needReceipt ? std::optional(m_emailText) : std::nullopt;
    const std::optional<QString> phone = m_needReceipt ? std::optional(m_phoneText) : std::nullopt;
    // The WhatsApp choice keeps its value when the receipt is switched off, so it counts only
    // together with m_needReceipt.
    const bool sendReceipt = m_needReceipt && m_sendViaWhatsApp;
    auto checkingOut = m_cart.checkout(discountType(), email, paymentMethod(), phone, sendReceipt, discountValue(),
                                      toRinggit(figures().tendered));
    std::optional<Json> sale = co_await std::move(checkingOut);
    if (!alive) {
        co_return;
    }
    disconnect(listening);
    if (sale) {
        // Stored before finish(), because whoever waits on finished() reads sale() next.
        // m_processing stays true, so canComplete() remains false on the finished dialog.
        m_sale = std::move(sale);
        finish();
        co_return;
    }
    m_failure = QStringLiteral("The sale could not be saved: ") + reason;
    setProcessing(false);
}
