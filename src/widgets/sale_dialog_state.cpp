// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/sale_dialog_state.h"

#include "core/decimal.h"
#include "core/money.h"

// Turns the typed discount and tender into figures. Each setter that changes something goes
// through inputEdited(), which announces the input, recomputes everything in reckon() and then
// announces the figures. The figures, the refusal and the quick tenders are replaced together, so
// they belong to the same input.
SaleDialogState::SaleDialogState(QString title, std::span<const DialogChoice> paymentMethods,
                                 std::span<const DialogChoice> discountTypes, SaleRules rules, double total,
                                 QString discountText, QObject *parent)
    : AwaitedDialogState(std::move(title), parent)
    , m_paymentMethods(paymentMethods)
    , m_discountTypes(discountTypes)
    , m_rules(rules)
    , m_discountText(std::move(discountText))
{
    // Set before reckon(), which reads the total from here. A total of 12.5 becomes 1250 sen and
    // the tender text "12.50".
    m_figures.total = toSen(total);
    m_tenderText = QString::number(toRinggit(m_figures.total), 'f', 2);
    reckon();
}

void SaleDialogState::setPaymentMethodIndex(int index)
{
    // The sign is tested before the cast, since a negative index would wrap to a huge one.
    if (index >= 0 && std::size_t(index) < m_paymentMethods.size() && index != m_paymentMethodIndex) {
        m_paymentMethodIndex = index;
        inputEdited();
    }
}

void SaleDialogState::setDiscountTypeIndex(int index)
{
    if (index >= 0 && std::size_t(index) < m_discountTypes.size() && index != m_discountTypeIndex) {
        m_discountTypeIndex = index;
        inputEdited();
    }
}

void SaleDialogState::setDiscountText(const QString &text)
{
    if (text != m_discountText) {
        m_discountText = text;
        inputEdited();
    }
}

void SaleDialogState::setTenderText(const QString &text)
{
    if (text != m_tenderText) {
        m_tenderText = text;
        inputEdited();
    }
}

QString SaleDialogState::paymentMethod() const
{
    // Not checked here: the setter keeps the index in range, but the starting 0 needs a dropdown
    // with at least one entry.
    return QString::fromLatin1(m_paymentMethods[std::size_t(m_paymentMethodIndex)].value);
}

QString SaleDialogState::discountType() const
{
    return QString::fromLatin1(m_discountTypes[std::size_t(m_discountTypeIndex)].value);
}

double SaleDialogState::discountValue() const
{
    return parseDecimal(m_discountText.trimmed()).value_or(0.0);
}

QString SaleDialogState::grandTotalText() const
{
    return formatMoney(toRinggit(m_figures.grandTotal));
}

QString SaleDialogState::changeText() const
{
    return formatMoney(toRinggit(m_figures.change));
}

QStringList SaleDialogState::quickCashLabels() const
{
    QStringList labels{QStringLiteral("Exact")};
    // Starts at 1 because entry 0 is the grand total, already labelled "Exact"; labels and amounts
    // thus share their indexes.
    for (qsizetype i = 1; i < m_quickCash.size(); ++i) {
        labels << formatMoney(toRinggit(m_quickCash[i]));
    }
    return labels;
}

void SaleDialogState::chooseQuickCash(int index)
{
    if (index >= 0 && index < m_quickCash.size()) {
        setTenderText(QString::number(toRinggit(m_quickCash[index]), 'f', 2));
    }
}

void SaleDialogState::inputEdited()
{
    // Handlers of this signal still see the old figures.
    Q_EMIT inputChanged();
    reckon();
    Q_EMIT figuresChanged();
}

void SaleDialogState::reckon()
{
    // The total is kept only in m_figures, which the result overwrites, so reckonSale must hand
    // the same total back for the next round. An unreadable discount counts as 0, while an
    // unreadable tender is passed on without a substitute.
    const SaleEntry entry{.totalSen = m_figures.total,
                          .discountKind = isPercentage() ? DiscountKind::Percentage : DiscountKind::Fixed,
                          .discountValue = discountValue(),
                          .tendered = parseDecimal(m_tenderText.trimmed())};
    ReckonedSale sale = reckonSale(entry, m_rules);
    m_figures = sale.figures;
    m_refusal = std::move(sale.refusal);
    m_quickCash = QList<qint64>{m_figures.grandTotal} + roundTendersAbove(m_figures.grandTotal);
}
