// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/records/invoice_dialogs.h"
#include "screens/records/record_dialogs.h"
#include "screens/records/record_list_state.h"

#include <QPointer>

class PosProvider;

// The invoices held on the server: the list by search, one invoice with its lines, a
// correction (client name, status, lines removed) and a deletion, each with a reason. The
// server's permission map (PosProvider) decides Edit, Delete and the create button.
class InvoicesScreenState : public RecordListState
{
    Q_OBJECT
    QML_ELEMENT

public:
    // For the view: the shared ApiService and PosProvider.
    explicit InvoicesScreenState(QObject *parent = nullptr);
    InvoicesScreenState(ApiService &api, PosProvider &pos, QObject *parent = nullptr);

    // The create button follows the right to correct invoices.
    bool canCreate() const override;
    bool hasAccess() const override;

    // Green, orange, red, grey or blue by status, in any letter case.
    static QColor getStatusColor(const QString &status);

    Q_INVOKABLE void showDetails(int index);
    Q_INVOKABLE void showCreateDialog();

    QCoro::Task<> showInvoiceDetails(Json invoice);
    QCoro::Task<> showEditInvoiceDialog(Json invoice);
    QCoro::Task<> showCreateInvoiceDialog();
    // Asks for a reason over the open details dialog, which closes once the invoice is gone.
    QCoro::Task<> deleteInvoice(Json invoice, QPointer<RecordDetailsDialogState> details);

Q_SIGNALS:
    void editRequested(InvoiceEditDialogState *dialog);
    void reasonRequested(ReasonDialogState *dialog);

protected:
    QCoro::Task<HttpReply> fetch(QString search) override;
    std::string listKey() const override;
    QString loadErrorPrefix() const override;
    RecordCard cardFor(const Json &invoice, std::size_t position) const override;

private:
    QCoro::Task<> saveCorrection(QPointer<InvoiceEditDialogState> dialog, Json id);
    void createEntered(RecordFormDialogState &form);

    PosProvider &m_pos;
};
