// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/records/invoices_screen_state.h"

#include "core/money.h"
#include "core/theme.h"
#include "providers/pos_provider.h"
#include "providers/screen_access.h"
#include "screens/records/invoice_dialogs.h"
#include "screens/records/record_dialogs.h"
#include "screens/records/record_texts.h"
#include "services/api_service.h"

using namespace RecordTexts;

namespace {

// The subtotal, discount and grand total an invoice shows: the grand total falls back on the
// subtotal.
struct InvoiceFigures
{
    // Members are initialised in the order they are declared, and the grand total falls back on
    // subtotal, so subtotal has to stay declared above grandTotal. An invoice with total_amount
    // 100, discount_value 10 and no grand_total shows 100, not 90: the discount is never
    // subtracted here.
    double subtotal;
    double discount;
    double grandTotal;

    explicit InvoiceFigures(const Json &invoice)
        : subtotal(numberOf(invoice, "total_amount").value_or(0.0))
        , discount(numberOf(invoice, "discount_value").value_or(0.0))
        , grandTotal(numberOf(invoice, "grand_total").value_or(subtotal))
    {
    }
};

} // namespace

InvoicesScreenState::InvoicesScreenState(QObject *parent)
    : InvoicesScreenState(ApiService::instance(), PosProvider::instance(), parent)
{
}

InvoicesScreenState::InvoicesScreenState(ApiService &api, PosProvider &pos, QObject *parent)
    : RecordListState(api, parent)
    , m_pos(pos)
{
    // canCreate() and hasAccess() read m_pos afresh on each call, so the view only has to be told
    // to ask again when the shift changes.
    connect(&m_pos, &PosProvider::shiftChanged, this, &InvoicesScreenState::permissionsChanged);
}

bool InvoicesScreenState::canCreate() const
{
    return m_pos.canEditInvoices();
}

bool InvoicesScreenState::hasAccess() const
{
    return ScreenAccess::mayViewInvoices(m_pos);
}

QColor InvoicesScreenState::getStatusColor(const QString &status)
{
    // Lowercasing first lets "PAID" match "paid". The rest must match exactly, so any other
    // status, an empty one included, falls through to the info colour.
    const QString lower = status.toLower();
    if (lower == QLatin1String("paid")) {
        return Theme::success();
    }
    if (lower == QLatin1String("pending")) {
        return Theme::warning();
    }
    if (lower == QLatin1String("overdue")) {
        return Theme::danger();
    }
    if (lower == QLatin1String("cancelled")) {
        return Theme::textDisabled();
    }
    return Theme::info();
}

QCoro::Task<HttpReply> InvoicesScreenState::fetch(QString search)
{
    return _apiService.getInvoices(std::move(search));
}

std::string InvoicesScreenState::listKey() const
{
    return "invoices";
}

QString InvoicesScreenState::loadErrorPrefix() const
{
    return QStringLiteral("Error loading invoices: ");
}

RecordCard InvoicesScreenState::cardFor(const Json &invoice, std::size_t position) const
{
    // A missing status counts as "Paid" on the card and takes its colour, whereas the details
    // dialog shows "N/A" for the same invoice.
    const QString status = textOr(invoice, "status", QStringLiteral("Paid"));
    const QColor colour = getStatusColor(status);
    const InvoiceFigures figures(invoice);
    // The badge takes the first two characters of the invoice number, so "INV-001" gives "IN".
    // Without a number the badge still reads "IN" while the title reads "N/A".
    RecordCard card{.key = RecordCard::keyOf(invoice, position),
                    .title = textOr(invoice, "invoice_number", QStringLiteral("N/A")),
                    .badge = textOr(invoice, "invoice_number", QStringLiteral("IN")).left(2),
                    .badgeColour = colour};
    card.lines = {{QString(), clientNameOf(invoice), Theme::textSecondary()},
                  {QString(), QStringLiteral("Date: ") + textOr(invoice, "invoice_date", QStringLiteral("N/A")), Theme::textSecondary()},
                  {QString(), QStringLiteral("Status: ") + status, colour, true}};
    card.trailing = formatMoney(figures.grandTotal);
    // Zero, missing and negative discounts all leave the note empty.
    if (figures.discount > 0) {
        card.trailingNote = QStringLiteral("Disc: ") + formatMoney(figures.discount);
    }
    return card;
}

void InvoicesScreenState::showDetails(int index)
{
    // The reference points at the list's own record. showInvoiceDetails() takes its invoice by
    // value, so the running coroutine keeps a copy that a reload of the list can't change.
    const Json &invoice = recordAt(index);
    if (!invoice.is_null()) {
        showInvoiceDetails(invoice);
    }
}

void InvoicesScreenState::showCreateDialog()
{
    showCreateInvoiceDialog();
}

// Builds the rows and line items, then waits for the details dialog to close. Edit closes it and
// carries on into the edit dialog here, while Delete runs from the callback with the details still
// open.
QCoro::Task<> InvoicesScreenState::showInvoiceDetails(Json invoice)
{
    const InvoiceFigures figures(invoice);
    std::vector<RecordDetail> rows{
        {QStringLiteral("Client"), clientNameOf(invoice)},
        {QStringLiteral("Date"), textOr(invoice, "invoice_date", QStringLiteral("N/A"))},
        {QStringLiteral("Status"), textOr(invoice, "status", QStringLiteral("N/A"))},
        {QStringLiteral("Subtotal"), formatMoney(figures.subtotal)}};
    if (figures.discount > 0) {
        rows.push_back({QStringLiteral("Discount"), formatMoney(figures.discount), false, false, Theme::danger()});
    }
    rows.push_back({QStringLiteral("Grand Total"), formatMoney(figures.grandTotal), true});
    // Anything but a string or a number, such as null or an object, leaves the row out instead of
    // showing a placeholder.
    if (jsonMember(invoice, "payment_method").is_string() || jsonMember(invoice, "payment_method").is_number()) {
        rows.push_back({QStringLiteral("Payment Method"), textOr(invoice, "payment_method", QString())});
    }
    std::vector<RecordDetail> items;
    const Json &lines = jsonMember(invoice, "items");
    if (lines.is_array()) {
        for (const Json &line : lines) {
            // The name falls back from product_name to description and then to "Item". A line
            // named "Tea" with quantity "2" reads "Tea x2".
            const QString name = textOr(line, "product_name", textOr(line, "description", QStringLiteral("Item")));
            items.push_back({name + QStringLiteral(" x") + textOr(line, "quantity", QStringLiteral("null")),
                             moneyOf(line, "total")});
        }
    }
    // The last flag keeps the dialog open on Delete, so remove() emits deleteRequested and never
    // sets Action::Delete. That is why only Edit is tested after the wait.
    auto *dialog = new RecordDetailsDialogState(QStringLiteral("Invoice ") + textOr(invoice, "invoice_number", QStringLiteral("N/A")),
                                                rows, false, m_pos.canEditInvoices(), m_pos.canDeleteInvoices(), true,
                                                this);
    // Set even when the invoice has no lines, and before the dialog is run, because the view reads
    // hasItems and items as constants.
    dialog->setItems(items);
    // The deletion's task is not awaited: a QCoro task starts at once and goes on after its handle
    // is dropped, so the wait for the details dialog continues alongside it.
    auto answering = runDetails(dialog, [this, invoice](QPointer<RecordDetailsDialogState> details) {
        deleteInvoice(invoice, details);
    });
    const std::optional<RecordDetailsDialogState::Action> action = co_await std::move(answering);
    if (action == RecordDetailsDialogState::Action::Edit) {
        auto editing = showEditInvoiceDialog(invoice);
        co_await std::move(editing);
    }
}

QCoro::Task<> InvoicesScreenState::showEditInvoiceDialog(Json invoice)
{
    // The dialog is a child of the screen. If the screen is destroyed during the wait, the dialog
    // goes with it, and the pointer must not be touched afterwards.
    QPointer<InvoicesScreenState> alive(this);
    auto *dialog = new InvoiceEditDialogState(invoice, this);
    QPointer<InvoiceEditDialogState> editing(dialog);
    const Json id = jsonMember(invoice, "id");
    // Connected before the dialog is handed out, so no save request is missed. The dialog is
    // captured as a QPointer because the save outlasts this call.
    connect(dialog, &InvoiceEditDialogState::saveRequested, this, [this, editing, id] { saveCorrection(editing, id); });
    Q_EMIT editRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    if (alive) {
        dialog->deleteLater();
    }
}

QCoro::Task<> InvoicesScreenState::saveCorrection(QPointer<InvoiceEditDialogState> dialog, Json id)
{
    if (!dialog) {
        co_return;
    }
    // The dialog's values are read when the write runs, not when the dialog opened, so a retry
    // after a failure sends what is entered by then.
    auto saving = runWrite(
        [this, dialog, id] {
            return _apiService.updateInvoice(id, dialog->clientName(), dialog->amount(), dialog->status(),
                                             dialog->reason().trimmed(), dialog->lineIds());
        },
        QStringLiteral("Error updating invoice: "));
    const bool saved = co_await std::move(saving);
    // A failed write leaves the dialog open, with no success notice and no reload.
    if (!saved) {
        co_return;
    }
    // Tested again because the dialog may have been destroyed while the write ran.
    if (dialog) {
        dialog->accept();
    }
    showNotice(QStringLiteral("Invoice updated successfully"));
    load();
}

QCoro::Task<> InvoicesScreenState::deleteInvoice(Json invoice, QPointer<RecordDetailsDialogState> details)
{
    QPointer<InvoicesScreenState> alive(this);
    // With another write under way the user isn't even asked for a reason.
    if (isWriting()) {
        co_return;
    }
    auto *question = new ReasonDialogState(
        QStringLiteral("Delete Invoice?"),
        QStringLiteral("Are you sure you want to delete this invoice? This action cannot be undone."),
        QStringLiteral("Reason for deletion (Required)"), QStringLiteral("e.g., Wrong items, Duplicate"), this);
    Q_EMIT reasonRequested(question);
    auto answering = question->finished();
    co_await std::move(answering);
    // The question is a child of the screen, so it is gone too if the screen is.
    if (!alive) {
        co_return;
    }
    // deleteLater() only schedules the deletion for the event loop, so the answer can still be
    // read below. The reason is copied into the write before the next wait, after which the
    // question may no longer exist.
    question->deleteLater();
    if (!question->isConfirmed()) {
        co_return;
    }
    auto deleting = runWrite(
        [this, invoice, reason = question->reason().trimmed()] {
            return _apiService.deleteInvoice(jsonMember(invoice, "id"), reason);
        },
        QStringLiteral("Error deleting invoice: "));
    const bool deleted = co_await std::move(deleting);
    if (!deleted) {
        co_return;
    }
    // The user may have closed the details in the meantime, which leaves this pointer null.
    if (details) {
        details->close();
    }
    showNotice(QStringLiteral("Invoice deleted successfully"));
    load();
}

QCoro::Task<> InvoicesScreenState::showCreateInvoiceDialog()
{
    QPointer<InvoicesScreenState> alive(this);
    using Input = RecordFormField::Input;
    // The order of the fields matters: createEntered() reads the client name at index 0 and the
    // amount at index 1.
    auto *dialog = new RecordFormDialogState(
        QStringLiteral("Create Invoice"),
        {{QStringLiteral("Client Name"), QString()},
         {QStringLiteral("Amount (RM)"), QString(), Input::Number},
         {QStringLiteral("Status"), QStringLiteral("Paid"), Input::Choice,
          {QStringLiteral("Paid"), QStringLiteral("Pending"), QStringLiteral("Overdue")}}},
        QStringLiteral("Create"), this);
    // The plain pointer is enough here, since the dialog itself emits the signal and
    // createEntered() runs to its end without waiting.
    connect(dialog, &RecordFormDialogState::submitted, this, [this, dialog] { createEntered(*dialog); });
    Q_EMIT formRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    if (alive) {
        dialog->deleteLater();
    }
}

// The server has no way to create an invoice: invoices come from sales. Saying so beats
// "Invoice created" for an entry that went nowhere.
void InvoicesScreenState::createEntered(RecordFormDialogState &form)
{
    // value() gives an empty string past the end of the list, so a list that is too short counts
    // as unfilled. Status isn't checked, as it starts on "Paid".
    const QStringList &texts = form.texts();
    if (texts.value(0).isEmpty() || texts.value(1).isEmpty()) {
        showNotice(QStringLiteral("Please fill all fields"));
        return;
    }
    // Finishing the form ends the wait in showCreateInvoiceDialog(), which then deletes it.
    form.accept();
    showNotice(QStringLiteral("Invoices cannot be created from this terminal: they come from sales."));
}
