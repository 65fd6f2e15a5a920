// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "models/sale_figures.h"
#include "widgets/sale_dialog_state.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class RetailCart;

// "Finalize Sale": the receipt details, payment method ("cash", "tng", "duitnow"), discount
// ("fixed", "percent") and tender of one retail sale
// as the cashier types them, the figures they give, and the checkout itself. Every redraw
// (the first included) shows the figures on the customer display. "Complete Sale" is refused,
// with a red hint, while the figures do not add up; it runs one checkout at a time, and the
// dialog cannot be left while it runs. A sale that could not be stored keeps the dialog open
// with its entries and says why.
class CheckoutDialogState : public SaleDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(bool needReceipt READ needReceipt WRITE setNeedReceipt NOTIFY inputChanged)
    Q_PROPERTY(bool sendViaWhatsApp READ sendViaWhatsApp WRITE setSendViaWhatsApp NOTIFY inputChanged)
    // Kept while hidden; typing in them redraws nothing.
    Q_PROPERTY(QString phoneText READ phoneText WRITE setPhoneText NOTIFY contactChanged)
    Q_PROPERTY(QString emailText READ emailText WRITE setEmailText NOTIFY contactChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText CONSTANT)
    Q_PROPERTY(bool showsDiscount READ showsDiscount NOTIFY figuresChanged)
    Q_PROPERTY(QString discountLabel READ discountLabel NOTIFY figuresChanged)
    Q_PROPERTY(QString discountAmountText READ discountAmountText NOTIFY figuresChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY processingChanged)
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY canCompleteChanged)
    // Why the last checkout stored nothing; empty otherwise.
    Q_PROPERTY(QString failure READ failure NOTIFY processingChanged)

public:
    // Receipt wanted over WhatsApp, cash, no discount, and the cart's total tendered.
    explicit CheckoutDialogState(RetailCart &cart, QObject *parent = nullptr);

    bool needReceipt() const { return m_needReceipt; }
    void setNeedReceipt(bool need);
    bool sendViaWhatsApp() const { return m_sendViaWhatsApp; }
    void setSendViaWhatsApp(bool send);
    const QString &phoneText() const { return m_phoneText; }
    void setPhoneText(const QString &text);
    const QString &emailText() const { return m_emailText; }
    void setEmailText(const QString &text);

    QString subtotalText() const;
    bool showsDiscount() const { return figures().discount > 0; }
    // "Discount (10.0%):", "Discount (5.0RM):".
    QString discountLabel() const;
    // "- RM 5.00".
    QString discountAmountText() const;
    bool isProcessing() const { return m_processing; }
    bool canComplete() const { return refusal().isEmpty() && !m_processing; }
    const QString &failure() const { return m_failure; }

    // "Complete Sale": starts the checkout while allowed; the dialog closes once the sale is
    // stored.
    Q_INVOKABLE void completeSale();
    // The checkout's result once the sale is stored; absent otherwise.
    const std::optional<Json> &sale() const { return m_sale; }

Q_SIGNALS:
    void contactChanged();
    void processingChanged();
    void canCompleteChanged();

private:
    void setProcessing(bool processing);
    QCoro::Task<> runCheckout();

    RetailCart &m_cart;
    bool m_needReceipt = true;
    bool m_sendViaWhatsApp = true;
    QString m_phoneText;
    QString m_emailText;
    bool m_processing = false;
    QString m_failure;
    std::optional<Json> m_sale;
};
