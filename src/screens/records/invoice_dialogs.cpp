// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/records/invoice_dialogs.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/money.h"
#include "screens/records/record_texts.h"

#include <algorithm>

using namespace RecordTexts;

bool isReasonGiven(const QString &reason)
{
    // " ok " trims to 2 characters and is refused; "dup" has 3 and passes.
    return reason.trimmed().size() >= 3;
}

QVariant InvoiceEditLineModel::data(const QModelIndex &index, int role) const
{
    const InvoiceEditLine *line = rowAt(index);
    if (!line) {
        return {};
    }
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return line->name;
    case TotalTextRole:
        return line->totalText;
    default:
        return {};
    }
}

QHash<int, QByteArray> InvoiceEditLineModel::roleNames() const
{
    return {{NameRole, "name"}, {TotalTextRole, "totalText"}};
}

namespace {

// "Nasi Lemak x2": the product's name, else the description, else "Item", and the quantity.
QString lineName(const Json &line)
{
    const QString name = textOr(line, "product_name", textOr(line, "description", QStringLiteral("Item")));
    return name + QStringLiteral(" x") + textOr(line, "quantity", QStringLiteral("null"));
}

} // namespace

InvoiceEditDialogState::InvoiceEditDialogState(const Json &invoice, QObject *parent)
    : AwaitedDialogState(QStringLiteral("Edit Invoice"), parent)
    , m_clientName(clientNameOf(invoice))
    , m_amountText(textOr(invoice, "grand_total", QStringLiteral("0.0")))
    , m_status(textOr(invoice, "status", QStringLiteral("Paid")))
    , m_discount(numberOf(invoice, "discount_value").value_or(0.0))
    , m_lines(this)
{
    std::vector<InvoiceEditLine> lines;
    const Json &items = jsonMember(invoice, "items");
    if (items.is_array()) {
        for (const Json &line : items) {
            // The key is the list's size before the push, so three lines get 0, 1 and 2. After the
            // middle one is removed, 0 and 2 remain: a key is not a row index.
            lines.push_back({qint64(lines.size()), line, lineName(line), moneyOf(line, "total")});
        }
    }
    m_lines.replaceRows(std::move(lines));
}

void InvoiceEditDialogState::setClientName(const QString &name)
{
    if (name != m_clientName) {
        m_clientName = name;
        Q_EMIT clientNameChanged();
    }
}

void InvoiceEditDialogState::setStatus(const QString &status)
{
    if (status != m_status) {
        m_status = status;
        Q_EMIT statusChanged();
    }
}

int InvoiceEditDialogState::statusIndex() const
{
    // The search is case-sensitive: "Pending" gives 1, but "pending" gives -1.
    return int(statusChoices().indexOf(m_status));
}

QStringList InvoiceEditDialogState::statusChoices()
{
    return {QStringLiteral("Paid"), QStringLiteral("Pending"), QStringLiteral("Overdue"), QStringLiteral("Cancelled")};
}

void InvoiceEditDialogState::setReason(const QString &reason)
{
    if (reason != m_reason) {
        m_reason = reason;
        Q_EMIT reasonChanged();
    }
}

void InvoiceEditDialogState::removeLine(int index)
{
    std::vector<InvoiceEditLine> lines = m_lines.rows();
    if (index < 0 || std::size_t(index) >= lines.size()) {
        return;
    }
    lines.erase(lines.begin() + index);
    m_lines.replaceRows(std::move(lines));
    updateTotals();
}

void InvoiceEditDialogState::updateTotals()
{
    // Summed in whole sen so that fractions of a double don't pile up. Lines of 12.00 and 5.50
    // less a discount of 2.00 give 1200 + 550 - 200 = 1550, shown as "15.50"; a discount of 20.00
    // would stop at "0.00". A line without a numeric total adds 0.
    qint64 sen = 0;
    for (const InvoiceEditLine &line : m_lines.rows()) {
        sen += toSen(numberOf(line.line, "total").value_or(0.0));
    }
    sen = std::max<qint64>(0, sen - toSen(m_discount));
    m_amountText = QString::number(toRinggit(sen), 'f', 2);
    Q_EMIT amountTextChanged();
}

void InvoiceEditDialogState::save()
{
    // Checked here as well as in the view, because QML can call this directly. Nothing is marked
    // as finished, so a failed save can be requested again.
    if (!isFinished() && canSave()) {
        Q_EMIT saveRequested();
    }
}

void InvoiceEditDialogState::accept()
{
    finish();
}

QList<qint64> InvoiceEditDialogState::lineIds() const
{
    QList<qint64> ids;
    for (const InvoiceEditLine &line : m_lines.rows()) {
        const Json &id = jsonMember(line.line, "id");
        if (!id.is_number_integer()) {
            // Leaving the line out instead would return a list in which a line the user kept looks
            // removed.
            throw AppException(QStringLiteral("The line \"%1\" has no id.").arg(line.name));
        }
        ids.append(id.get<qint64>());
    }
    return ids;
}

double InvoiceEditDialogState::amount() const
{
    return parseDecimal(m_amountText).value_or(0.0);
}

ReasonDialogState::ReasonDialogState(QString title, QString text, QString reasonLabel, QString reasonHint,
                                     QObject *parent)
    : AwaitedDialogState(std::move(title), parent)
    , m_text(std::move(text))
    , m_reasonLabel(std::move(reasonLabel))
    , m_reasonHint(std::move(reasonHint))
{
}

void ReasonDialogState::setReason(const QString &reason)
{
    if (reason != m_reason) {
        m_reason = reason;
        Q_EMIT reasonChanged();
    }
}

void ReasonDialogState::confirm()
{
    if (!isFinished() && canConfirm()) {
        // Set before finish(), because whoever awaits the dialog reads isConfirmed() once the wait
        // ends.
        m_confirmed = true;
        finish();
    }
}
