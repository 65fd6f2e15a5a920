// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/records/record_dialogs.h"
#include "screens/records/record_list_state.h"
#include "widgets/confirmation_dialog_state.h"

#include <QPointer>

class AuthProvider;
struct RecordScreenKind;

// The clients, suppliers, products and quotes screens: one state, told which kind it lists
// (RecordScreenKind). Lists, shows, creates, edits and deletes records on the server; the
// user's permissions (AuthProvider) decide the create button, and Edit and Delete as each
// details dialog opens.
class RecordListScreenState : public RecordListState
{
    Q_OBJECT
    QML_ELEMENT
    // "clients", "suppliers", "products" or "quotes"; set once, before the first load.
    Q_PROPERTY(QString kind READ kindWord WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString title READ title NOTIFY kindChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY kindChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY kindChanged)

public:
    // For the view: the shared ApiService and AuthProvider.
    explicit RecordListScreenState(QObject *parent = nullptr);
    RecordListScreenState(ApiService &api, AuthProvider &auth, QObject *parent = nullptr);

    QString kindWord() const;
    void setKind(const QString &word);
    QString title() const;
    // Empty for a screen without search.
    QString searchHint() const;
    QString emptyText() const;
    bool canCreate() const override;
    bool hasAccess() const override;

    Q_INVOKABLE void showDetails(int index);
    Q_INVOKABLE void showCreateDialog();

    QCoro::Task<> showDetailsTask(Json record);
    QCoro::Task<> showCreateDialogTask();
    QCoro::Task<> showEditDialog(Json record);
    // Asks first; the open details dialog (the products') closes once the deletion ended.
    QCoro::Task<> deleteRecord(Json record, QPointer<RecordDetailsDialogState> details);

Q_SIGNALS:
    void kindChanged();
    void confirmationRequested(ConfirmationDialogState *dialog);

protected:
    QCoro::Task<HttpReply> fetch(QString search) override;
    std::string listKey() const override;
    QString loadErrorPrefix() const override;
    RecordCard cardFor(const Json &record, std::size_t position) const override;

private:
    QCoro::Task<> showForm(std::optional<Json> record);
    // The form's confirming button: the write, then the form closes; a failure leaves it open.
    QCoro::Task<> submit(QPointer<RecordFormDialogState> form, std::optional<Json> id);
    const RecordScreenKind &kind() const;

    AuthProvider &m_auth;
    const RecordScreenKind *m_kind = nullptr;
};
