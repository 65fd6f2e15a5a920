// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/awaited_dialog_state.h"

#include <QColor>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

// One row of a record's details: a label and the value shown beside or under it.
struct RecordDetail
{
    QString label;
    QString value;
    bool bold = false;
    bool multiline = false;
    QColor colour; // the text's own colour, when valid
};

// One field of a record's create or edit form, with the text it starts from.
struct RecordFormField
{
    enum class Input { Text, Multiline, Number, ReadOnly, Choice };

    QString label;
    QString text;
    Input input = Input::Text;
    QStringList choices; // for Choice
};

// A record's details: its rows, its line items when it has any (an invoice), and the Edit and Delete the user's permissions allowed when
// it opened. Where deleting keeps the dialog open (the products), Delete only asks the
// screen to delete, which closes the dialog once done.
class RecordDetailsDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
    // Read-only text fields (contacts) rather than label and value pairs.
    Q_PROPERTY(bool asFields READ asFields CONSTANT)
    Q_PROPERTY(bool canEdit READ canEdit CONSTANT)
    Q_PROPERTY(bool canDelete READ canDelete CONSTANT)
    // The "Items:" part: shown when the record has line items, even none.
    Q_PROPERTY(bool hasItems READ hasItems CONSTANT)
    Q_PROPERTY(QVariantList items READ items CONSTANT)

public:
    enum class Action { Edit, Delete };

    RecordDetailsDialogState(QString title, const std::vector<RecordDetail> &rows, bool asFields, bool canEdit,
                             bool canDelete, bool keepsOpenOnDelete, QObject *parent = nullptr);

    const QVariantList &rows() const { return m_rows; }
    bool asFields() const { return m_asFields; }
    bool canEdit() const { return m_canEdit; }
    bool canDelete() const { return m_canDelete; }
    bool hasItems() const { return m_hasItems; }
    const QVariantList &items() const { return m_items; }
    // The line items: each a name and its figure.
    void setItems(const std::vector<RecordDetail> &items);

    Q_INVOKABLE void edit();
    Q_INVOKABLE void remove();
    // Done with the record (deleted): the dialog closes.
    void close();
    // The choice that closed it; none when closed otherwise.
    const std::optional<Action> &action() const { return m_action; }

Q_SIGNALS:
    // Delete on a dialog that stays open while the deletion runs.
    void deleteRequested();

private:
    QVariantList m_rows;
    QVariantList m_items;
    bool m_hasItems = false;
    bool m_asFields;
    bool m_canEdit;
    bool m_canDelete;
    bool m_keepsOpenOnDelete;
    std::optional<Action> m_action;
};

// A record's create or edit form. The confirming button hands the texts to the screen without
// closing: the screen closes the form once the write succeeded, and a failed one leaves it
// open with what was typed. The screen lets one write run at a time.
class RecordFormDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(QVariantList fields READ fields CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)

public:
    RecordFormDialogState(QString title, const std::vector<RecordFormField> &fields, QString confirmText,
                          QObject *parent = nullptr);

    const QVariantList &fields() const { return m_fields; }
    const QString &confirmText() const { return m_confirmText; }

    // The texts of the fields, in their order.
    Q_INVOKABLE void submit(const QStringList &texts);
    const QStringList &texts() const { return m_texts; }
    // The write succeeded: the form closes.
    void accept();

Q_SIGNALS:
    void submitted();

private:
    QVariantList m_fields;
    QString m_confirmText;
    QStringList m_texts;
};
