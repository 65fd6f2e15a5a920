// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/records/record_dialogs.h"

#include "core/theme.h"

#include <QVariantMap>

namespace {

// Turns the input kind into the word the view receives in the field's map. With no default case,
// compilers can warn when a new kind is left out.
QString inputName(RecordFormField::Input input)
{
    switch (input) {
    case RecordFormField::Input::Text:
        return QStringLiteral("text");
    case RecordFormField::Input::Multiline:
        return QStringLiteral("multiline");
    case RecordFormField::Input::Number:
        return QStringLiteral("number");
    case RecordFormField::Input::ReadOnly:
        return QStringLiteral("readOnly");
    case RecordFormField::Input::Choice:
        return QStringLiteral("choice");
    }
    return {};
}

// Serves both the details rows and the line items, so both reach the view with the same keys. A
// row without a valid colour gets the emphasis text colour.
QVariantList detailRows(const std::vector<RecordDetail> &rows)
{
    QVariantList shown;
    for (const RecordDetail &row : rows) {
        shown.append(QVariantMap{{QStringLiteral("label"), row.label},
                                 {QStringLiteral("value"), row.value},
                                 {QStringLiteral("bold"), row.bold},
                                 {QStringLiteral("multiline"), row.multiline},
                                 {QStringLiteral("colour"), row.colour.isValid() ? row.colour : Theme::textEmphasis()}});
    }
    return shown;
}

} // namespace

RecordDetailsDialogState::RecordDetailsDialogState(QString title, const std::vector<RecordDetail> &rows,
                                                   bool asFields, bool canEdit, bool canDelete,
                                                   bool keepsOpenOnDelete, QObject *parent)
    : AwaitedDialogState(std::move(title), parent)
    , m_rows(detailRows(rows))
    , m_asFields(asFields)
    , m_canEdit(canEdit)
    , m_canDelete(canDelete)
    , m_keepsOpenOnDelete(keepsOpenOnDelete)
{
}

// Must be called before the view gets the dialog: items and hasItems are constant properties with
// no change signal.
void RecordDetailsDialogState::setItems(const std::vector<RecordDetail> &items)
{
    m_hasItems = true;
    m_items = detailRows(items);
}

void RecordDetailsDialogState::edit()
{
    if (m_canEdit && !isFinished()) {
        // Set before finish(), so that whoever waits for the dialog finds the choice when it
        // resumes. The isFinished() test keeps a late second press from changing it.
        m_action = Action::Edit;
        finish();
    }
}

void RecordDetailsDialogState::remove()
{
    if (!m_canDelete || isFinished()) {
        return;
    }
    // Here the dialog stays unfinished and action() stays empty; the screen calls close() later.
    if (m_keepsOpenOnDelete) {
        Q_EMIT deleteRequested();
        return;
    }
    m_action = Action::Delete;
    finish();
}

void RecordDetailsDialogState::close()
{
    // Leaves m_action alone, so a dialog closed this way after a deletion reports no choice.
    finish();
}

RecordFormDialogState::RecordFormDialogState(QString title, const std::vector<RecordFormField> &fields,
                                             QString confirmText, QObject *parent)
    : AwaitedDialogState(std::move(title), parent)
    , m_confirmText(std::move(confirmText))
{
    for (const RecordFormField &field : fields) {
        m_fields.append(QVariantMap{{QStringLiteral("label"), field.label},
                                    {QStringLiteral("text"), field.text},
                                    {QStringLiteral("input"), inputName(field.input)},
                                    {QStringLiteral("choices"), field.choices}});
    }
}

void RecordFormDialogState::submit(const QStringList &texts)
{
    if (isFinished()) {
        return;
    }
    // Stored before the signal, which carries no arguments: its handlers read texts(). Each new
    // submission replaces the earlier texts.
    m_texts = texts;
    Q_EMIT submitted();
}

void RecordFormDialogState::accept()
{
    finish();
}
