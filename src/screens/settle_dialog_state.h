#pragma once

#include "core/json.h"
#include "models/sale_figures.h"
#include "screens/table_order_dialogs.h"

#include <QString>
#include <QStringList>

// The figures of one settlement.
using SettleFigures = SaleFigures;

// "Settle Bill": payment method, discount and tender of one table's settlement as the cashier
// types them, and the figures they give. Every figure is rounded to sen before it is shown,
// compared or sent. "Settle" is refused while the figures do not add up; refusal says why.
class SettleDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    // The dropdowns' entries, in the order of their indexes.
    Q_PROPERTY(QStringList paymentMethodNames READ paymentMethodNames CONSTANT)
    Q_PROPERTY(QStringList discountTypeNames READ discountTypeNames CONSTANT)
    Q_PROPERTY(int paymentMethodIndex READ paymentMethodIndex WRITE setPaymentMethodIndex NOTIFY inputChanged)
    Q_PROPERTY(int discountTypeIndex READ discountTypeIndex WRITE setDiscountTypeIndex NOTIFY inputChanged)
    Q_PROPERTY(QString discountText READ discountText WRITE setDiscountText NOTIFY inputChanged)
    Q_PROPERTY(QString tenderText READ tenderText WRITE setTenderText NOTIFY inputChanged)
    Q_PROPERTY(QString grandTotalText READ grandTotalText NOTIFY figuresChanged)
    Q_PROPERTY(QString changeText READ changeText NOTIFY figuresChanged)
    Q_PROPERTY(bool canSettle READ canSettle NOTIFY figuresChanged)
    // Why "Settle" is refused, for a red hint; empty while it is allowed.
    Q_PROPERTY(QString refusal READ refusal NOTIFY figuresChanged)

public:
    // Cash, no discount, and the order total tendered.
    explicit SettleDialogState(double orderTotal, QObject *parent = nullptr);

    static QStringList paymentMethodNames();
    static QStringList discountTypeNames();

    int paymentMethodIndex() const { return m_paymentMethodIndex; }
    void setPaymentMethodIndex(int index);
    int discountTypeIndex() const { return m_discountTypeIndex; }
    void setDiscountTypeIndex(int index);
    const QString &discountText() const { return m_discountText; }
    void setDiscountText(const QString &text);
    const QString &tenderText() const { return m_tenderText; }
    void setTenderText(const QString &text);

    // The server's names: "cash", "card", "ewallet", "bank_transfer"; "fixed", "percentage".
    QString paymentMethod() const;
    QString discountType() const;
    // The discount as typed (ringgit or percent), 0 when it does not read as a number.
    double discountValue() const;

    const SettleFigures &figures() const { return m_figures; }
    QString grandTotalText() const;
    QString changeText() const;
    bool canSettle() const { return m_refusal.isEmpty(); }
    const QString &refusal() const { return m_refusal; }

    // "Settle": answers only while allowed; whether it did.
    Q_INVOKABLE bool settle();
    bool isSettled() const { return m_settled; }
    // The checkout request's body for the figures as they stand.
    Json settlement() const;

Q_SIGNALS:
    void inputChanged();
    // After every change of an input: the view redraws, the screen mirrors the figures on the
    // customer display. Not sent for the opening figures, which figures() gives.
    void figuresChanged(const SettleFigures &figures);

private:
    void inputEdited();
    void computeFigures();

    int m_paymentMethodIndex = 0;
    int m_discountTypeIndex = 0;
    QString m_discountText;
    QString m_tenderText;
    SettleFigures m_figures;
    QString m_refusal;
    bool m_settled = false;
};
