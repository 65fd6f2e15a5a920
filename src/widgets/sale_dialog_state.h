// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/sale_figures.h"
#include "widgets/awaited_dialog_state.h"
#include "widgets/dialog_choices.h"

#include <QString>
#include <QStringList>

#include <span>

// A checkout dialog's payment method, discount and tender as the cashier types them, and the
// figures they give in whole sen, recomputed on every change. Selling is refused while the
// figures do not add up; refusal says why. The table's settlement and the counter's sale
// differ only in their dropdowns and their SaleRules.
class SaleDialogState : public AwaitedDialogState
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
    // "Exact" and the round amounts above the grand total, for one-tap tenders.
    Q_PROPERTY(QStringList quickCashLabels READ quickCashLabels NOTIFY figuresChanged)
    // Why selling is refused, for a red hint; empty while it is allowed.
    Q_PROPERTY(QString refusal READ refusal NOTIFY figuresChanged)

public:
    QStringList paymentMethodNames() const { return namesOf(m_paymentMethods); }
    QStringList discountTypeNames() const { return namesOf(m_discountTypes); }

    int paymentMethodIndex() const { return m_paymentMethodIndex; }
    // An index outside the dropdown is ignored.
    void setPaymentMethodIndex(int index);
    int discountTypeIndex() const { return m_discountTypeIndex; }
    void setDiscountTypeIndex(int index);
    const QString &discountText() const { return m_discountText; }
    void setDiscountText(const QString &text);
    const QString &tenderText() const { return m_tenderText; }
    void setTenderText(const QString &text);

    // The server's names of the chosen entries.
    QString paymentMethod() const;
    QString discountType() const;
    // The discount as typed (ringgit or percent), 0 when it does not read as a number.
    double discountValue() const;
    bool isPercentage() const { return m_discountTypeIndex == PercentageIndex; }

    QStringList quickCashLabels() const;
    // Tenders the amount of quickCashLabels' entry; another index is ignored.
    Q_INVOKABLE void chooseQuickCash(int index);

    const SaleFigures &figures() const { return m_figures; }
    QString grandTotalText() const;
    QString changeText() const;
    const QString &refusal() const { return m_refusal; }

Q_SIGNALS:
    void inputChanged();
    // After every change of an input; not sent for the opening figures.
    void figuresChanged();

protected:
    // The second entry of every discount dropdown is the percentage.
    static constexpr int PercentageIndex = 1;

    // The first payment method and discount type, the discount text given, and the total
    // tendered.
    SaleDialogState(QString title, std::span<const DialogChoice> paymentMethods,
                    std::span<const DialogChoice> discountTypes, SaleRules rules, double total, QString discountText,
                    QObject *parent);

    // Another input of a subclass changed: announced like the shared ones.
    void inputEdited();

private:
    void reckon();

    std::span<const DialogChoice> m_paymentMethods;
    std::span<const DialogChoice> m_discountTypes;
    SaleRules m_rules;
    int m_paymentMethodIndex = 0;
    int m_discountTypeIndex = 0;
    QString m_discountText;
    QString m_tenderText;
    SaleFigures m_figures;
    // The grand total first (Exact), then the round amounts above it.
    QList<qint64> m_quickCash;
    QString m_refusal;
};
