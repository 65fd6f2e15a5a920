#pragma once

#include "core/json.h"
#include "models/sale_figures.h"
#include "screens/table_order_dialogs.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class PosProvider;

// "Finalize Sale": the receipt details, payment method, discount and tender of one retail sale
// as the cashier types them, the figures they give, and the checkout itself. Every redraw
// (the first included) shows the figures on the customer display. "Complete Sale" is refused,
// with a red hint, while the figures do not add up; it runs one checkout at a time, and the
// dialog cannot be left while it runs. A sale that could not be stored keeps the dialog open
// with its entries and says why.
class CheckoutDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(bool needReceipt READ needReceipt WRITE setNeedReceipt NOTIFY inputChanged)
    Q_PROPERTY(bool sendViaWhatsApp READ sendViaWhatsApp WRITE setSendViaWhatsApp NOTIFY inputChanged)
    // Kept while hidden; typing in them redraws nothing.
    Q_PROPERTY(QString phoneText READ phoneText WRITE setPhoneText NOTIFY contactChanged)
    Q_PROPERTY(QString emailText READ emailText WRITE setEmailText NOTIFY contactChanged)
    // The dropdowns' entries, in the order of their indexes.
    Q_PROPERTY(QStringList paymentMethodNames READ paymentMethodNames CONSTANT)
    Q_PROPERTY(QStringList discountTypeNames READ discountTypeNames CONSTANT)
    Q_PROPERTY(int paymentMethodIndex READ paymentMethodIndex WRITE setPaymentMethodIndex NOTIFY inputChanged)
    Q_PROPERTY(int discountTypeIndex READ discountTypeIndex WRITE setDiscountTypeIndex NOTIFY inputChanged)
    Q_PROPERTY(QString discountText READ discountText WRITE setDiscountText NOTIFY inputChanged)
    Q_PROPERTY(QString tenderText READ tenderText WRITE setTenderText NOTIFY inputChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText CONSTANT)
    Q_PROPERTY(bool showsDiscount READ showsDiscount NOTIFY figuresChanged)
    Q_PROPERTY(QString discountLabel READ discountLabel NOTIFY figuresChanged)
    Q_PROPERTY(QString discountAmountText READ discountAmountText NOTIFY figuresChanged)
    Q_PROPERTY(QString grandTotalText READ grandTotalText NOTIFY figuresChanged)
    Q_PROPERTY(QString changeText READ changeText NOTIFY figuresChanged)
    // Why "Complete Sale" is refused; empty while the figures allow it.
    Q_PROPERTY(QString refusal READ refusal NOTIFY figuresChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY processingChanged)
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY canCompleteChanged)
    // Why the last checkout stored nothing; empty otherwise.
    Q_PROPERTY(QString failure READ failure NOTIFY processingChanged)

public:
    // Receipt wanted over WhatsApp, cash, no discount, and the cart's total tendered.
    explicit CheckoutDialogState(PosProvider &pos, QObject *parent = nullptr);

    static QStringList paymentMethodNames();
    static QStringList discountTypeNames();

    bool needReceipt() const { return m_needReceipt; }
    void setNeedReceipt(bool need);
    bool sendViaWhatsApp() const { return m_sendViaWhatsApp; }
    void setSendViaWhatsApp(bool send);
    const QString &phoneText() const { return m_phoneText; }
    void setPhoneText(const QString &text);
    const QString &emailText() const { return m_emailText; }
    void setEmailText(const QString &text);
    int paymentMethodIndex() const { return m_paymentMethodIndex; }
    void setPaymentMethodIndex(int index);
    int discountTypeIndex() const { return m_discountTypeIndex; }
    void setDiscountTypeIndex(int index);
    const QString &discountText() const { return m_discountText; }
    void setDiscountText(const QString &text);
    const QString &tenderText() const { return m_tenderText; }
    void setTenderText(const QString &text);

    // "cash", "tng", "duitnow"; "fixed", "percent".
    QString paymentMethod() const;
    QString discountType() const;
    // As typed (ringgit or percent), 0 when it does not read as a number.
    double discountValue() const;

    const SaleFigures &figures() const { return m_figures; }
    QString subtotalText() const;
    bool showsDiscount() const { return m_figures.discount > 0; }
    // "Discount (10.0%):", "Discount (5.0RM):".
    QString discountLabel() const;
    // "- RM 5.00".
    QString discountAmountText() const;
    QString grandTotalText() const;
    QString changeText() const;
    const QString &refusal() const { return m_refusal; }
    bool isProcessing() const { return m_processing; }
    bool canComplete() const { return m_refusal.isEmpty() && !m_processing; }
    const QString &failure() const { return m_failure; }

    // "Complete Sale": starts the checkout while allowed; the dialog closes once the sale is
    // stored.
    Q_INVOKABLE void completeSale();
    // The checkout's result once the sale is stored; absent otherwise.
    const std::optional<Json> &sale() const { return m_sale; }

Q_SIGNALS:
    void inputChanged();
    void contactChanged();
    void figuresChanged();
    void processingChanged();
    void canCompleteChanged();

private:
    void inputEdited();
    void redraw();
    void setProcessing(bool processing);
    QCoro::Task<> runCheckout();

    PosProvider &m_pos;
    bool m_needReceipt = true;
    bool m_sendViaWhatsApp = true;
    QString m_phoneText;
    QString m_emailText;
    int m_paymentMethodIndex = 0;
    int m_discountTypeIndex = 0;
    QString m_discountText;
    QString m_tenderText;
    SaleFigures m_figures;
    QString m_refusal;
    bool m_processing = false;
    QString m_failure;
    std::optional<Json> m_sale;
};
