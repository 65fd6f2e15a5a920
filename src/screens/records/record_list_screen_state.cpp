// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/records/record_list_screen_state.h"

#include "core/diagnostics.h"
#include "providers/auth_provider.h"
#include "providers/screen_access.h"
#include "screens/records/record_dialogs.h"
#include "screens/records/record_screen_kind.h"
#include "services/api_service.h"
#include "widgets/confirmation_dialog_state.h"

RecordListScreenState::RecordListScreenState(QObject *parent)
    : RecordListScreenState(ApiService::instance(), AuthProvider::instance(), parent)
{
}

RecordListScreenState::RecordListScreenState(ApiService &api, AuthProvider &auth, QObject *parent)
    : RecordListState(api, parent)
    , m_auth(auth)
{
    // The rights come from m_auth on each call, so a change there only needs announcing.
    connect(&m_auth, &AuthProvider::changed, this, &RecordListScreenState::permissionsChanged);
}

const RecordScreenKind &RecordListScreenState::kind() const
{
    // Until a kind is set, the first one in the table stands in, so the other methods needn't test
    // for null. This needs the table to hold at least one kind.
    return m_kind ? *m_kind : RecordScreenKind::all().front();
}

QString RecordListScreenState::kindWord() const
{
    return kind().word;
}

void RecordListScreenState::setKind(const QString &word)
{
    const RecordScreenKind *named = RecordScreenKind::named(word);
    // An unknown word is only printed, and the screen keeps the kind it had.
    if (!named) {
        Diagnostics::print(QStringLiteral("Unknown record kind: ") + word);
        return;
    }
    // Kinds are compared by address. Setting the first kind explicitly still signals once, because
    // m_kind is null until then. The rights depend on the kind's word, so they are announced along
    // with it.
    if (named != m_kind) {
        m_kind = named;
        Q_EMIT kindChanged();
        Q_EMIT permissionsChanged();
    }
}

QString RecordListScreenState::title() const
{
    return kind().title;
}

QString RecordListScreenState::searchHint() const
{
    return kind().searchHint;
}

QString RecordListScreenState::emptyText() const
{
    return kind().emptyText;
}

bool RecordListScreenState::canCreate() const
{
    return m_auth.canCreate(kind().word);
}

bool RecordListScreenState::hasAccess() const
{
    return ScreenAccess::mayViewRecords(m_auth, kind().word);
}

QCoro::Task<HttpReply> RecordListScreenState::fetch(QString search)
{
    return kind().fetch(_apiService, std::move(search));
}

std::string RecordListScreenState::listKey() const
{
    return kind().word.toStdString();
}

QString RecordListScreenState::loadErrorPrefix() const
{
    return kind().loadErrorPrefix;
}

RecordCard RecordListScreenState::cardFor(const Json &record, std::size_t position) const
{
    return kind().card(record, position);
}

void RecordListScreenState::showDetails(int index)
{
    const Json &record = recordAt(index);
    if (!record.is_null()) {
        // The task is dropped and runs on by itself. It takes the record by value, so a later
        // reload of the list doesn't affect it.
        showDetailsTask(record);
    }
}

void RecordListScreenState::showCreateDialog()
{
    showCreateDialogTask();
}

QCoro::Task<> RecordListScreenState::showDetailsTask(Json record)
{
    // Taken once, so the title, rows and rights all describe the same kind.
    const RecordScreenKind &shown = kind();
    auto *dialog = new RecordDetailsDialogState(shown.detailsTitle(record), shown.details(record),
                                                shown.detailsAsFields, m_auth.canEdit(shown.word),
                                                m_auth.canDelete(shown.word), shown.deleteKeepsDetailsOpen, this);
    // Serves the kinds whose details stay open on Delete. For the others remove() closes the
    // dialog with Action::Delete, which is handled after the wait.
    auto answering = runDetails(dialog, [this, record](QPointer<RecordDetailsDialogState> details) {
        deleteRecord(record, details);
    });
    const std::optional<RecordDetailsDialogState::Action> action = co_await std::move(answering);
    if (action == RecordDetailsDialogState::Action::Edit) {
        auto editing = showEditDialog(record);
        co_await std::move(editing);
    } else if (action == RecordDetailsDialogState::Action::Delete) {
        // The details have already closed by now, so there is no dialog to pass on.
        auto deleting = deleteRecord(record, nullptr);
        co_await std::move(deleting);
    }
}

QCoro::Task<> RecordListScreenState::showCreateDialogTask()
{
    return showForm(std::nullopt);
}

QCoro::Task<> RecordListScreenState::showEditDialog(Json record)
{
    return showForm(std::move(record));
}

// One form serves both cases: without a record it creates, with one it edits and starts from the
// record's values.
QCoro::Task<> RecordListScreenState::showForm(std::optional<Json> record)
{
    QPointer<RecordListScreenState> alive(this);
    const RecordScreenKind &shown = kind();
    auto *dialog = new RecordFormDialogState(record ? shown.editTitle : shown.createTitle,
                                             shown.form(record ? &*record : nullptr),
                                             record ? QStringLiteral("Save") : QStringLiteral("Create"), this);
    // Whether the optional is filled, not what the id holds, tells submit() an update from a
    // creation. A record whose id is null is still an update.
    std::optional<Json> id;
    if (record) {
        id = jsonMember(*record, "id");
    }
    QPointer<RecordFormDialogState> form(dialog);
    connect(dialog, &RecordFormDialogState::submitted, this, [this, form, id] { submit(form, id); });
    Q_EMIT formRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    // If the screen went away during the wait, its child dialog went too and must not be touched.
    if (alive) {
        dialog->deleteLater();
    }
}

// Runs once for each press of the confirming button, so a form whose write failed can be submitted
// again.
QCoro::Task<> RecordListScreenState::submit(QPointer<RecordFormDialogState> form, std::optional<Json> id)
{
    if (!form) {
        co_return;
    }
    const RecordScreenKind &shown = kind();
    const QString doing = id ? QStringLiteral("updating") : QStringLiteral("creating");
    // For a singular of "Product" and a filled id the prefix reads "Error updating product: ".
    auto writing = runWrite([this, &shown, form, id] { return shown.write(_apiService, id, form->texts()); },
                            QStringLiteral("Error %1 %2: ").arg(doing, shown.singular.toLower()));
    const bool written = co_await std::move(writing);
    // The form stays open with what was typed, and the list isn't reloaded.
    if (!written) {
        co_return;
    }
    load();
    // The form may have been destroyed while the write ran. Accepting it ends the wait in
    // showForm(), which deletes it.
    if (form) {
        form->accept();
    }
    showNotice(QStringLiteral("%1 %2 successfully").arg(shown.singular, id ? QStringLiteral("updated")
                                                                           : QStringLiteral("created")));
}

QCoro::Task<> RecordListScreenState::deleteRecord(Json record, QPointer<RecordDetailsDialogState> details)
{
    QPointer<RecordListScreenState> alive(this);
    // Tested before asking and once more after the answer, because another write can start while
    // the question is open.
    if (isWriting()) {
        co_return;
    }
    const RecordScreenKind &shown = kind();
    auto *question = new ConfirmationDialogState(shown.deleteTitle, shown.deleteText, QStringLiteral("Delete"), this);
    Q_EMIT confirmationRequested(question);
    auto answering = question->confirmed();
    const bool confirmed = co_await std::move(answering);
    if (!alive) {
        co_return;
    }
    // The answer is already in confirmed, so the question is no longer needed whichever way it
    // went.
    question->deleteLater();
    // A deletion that never starts leaves the details open.
    if (!confirmed || isWriting()) {
        co_return;
    }
    auto deleting = runWrite([this, &shown, record] { return shown.remove(_apiService, jsonMember(record, "id")); },
                             QStringLiteral("Error deleting %1: ").arg(shown.singular.toLower()));
    const bool deleted = co_await std::move(deleting);
    // Everything below uses the screen, which may have been destroyed during the write.
    if (!alive) {
        co_return;
    }
    // Once the write has run, the details close whether it succeeded or not, unlike an invoice's,
    // which stay open on failure. The pointer is null when they had closed before.
    if (details) {
        details->close();
    }
    if (!deleted) {
        co_return;
    }
    load();
    showNotice(shown.singular + QStringLiteral(" deleted successfully"));
}
