// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "models/row_list_model.h"
#include "widgets/awaited_dialog_state.h"

#include <QList>
#include <QStringList>

// A correction or deletion of an invoice must say why: at least 3 characters once the blanks
// at both ends are gone.
bool isReasonGiven(const QString &reason);

// One line of the invoice being corrected.
struct InvoiceEditLine
{
    qint64 key = 0; // its place in the invoice as received, which stays its key
    Json line;
    QString name;      // "Nasi Lemak x2"
    QString totalText; // "RM 12.00"

    bool operator==(const InvoiceEditLine &) const = default;
};

// The lines left in the invoice being corrected.
class InvoiceEditLineModel : public RowListModel<InvoiceEditLine>
{
    Q_OBJECT

public:
    enum Role { NameRole = Qt::UserRole + 1, TotalTextRole };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    qint64 keyOf(const InvoiceEditLine &line) const override { return line.key; }
};

// "Edit Invoice": client name, status and the invoice's lines as a working copy. Removing a
// line recomputes the amount (updateTotals); nothing reaches the server before "Save Changes",
// which needs a reason. Save hands the correction to the screen without closing: the dialog
// closes once the server took it, and a failure leaves everything as it was for another try.
class InvoiceEditDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(QString clientName READ clientName WRITE setClientName NOTIFY clientNameChanged)
    Q_PROPERTY(QString amountText READ amountText NOTIFY amountTextChanged)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY statusChanged)
    // The chosen status among statusChoices, or -1 for a status that is none of them.
    Q_PROPERTY(int statusIndex READ statusIndex NOTIFY statusChanged)
    Q_PROPERTY(QStringList statusChoices READ statusChoices CONSTANT)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY reasonChanged)
    Q_PROPERTY(QAbstractListModel *lines READ lineModel CONSTANT)

public:
    explicit InvoiceEditDialogState(const Json &invoice, QObject *parent = nullptr);

    const QString &clientName() const { return m_clientName; }
    void setClientName(const QString &name);
    const QString &amountText() const { return m_amountText; }
    const QString &status() const { return m_status; }
    void setStatus(const QString &status);
    int statusIndex() const;
    static QStringList statusChoices();
    const QString &reason() const { return m_reason; }
    void setReason(const QString &reason);
    bool canSave() const { return isReasonGiven(m_reason); }
    InvoiceEditLineModel *lineModel() { return &m_lines; }

    Q_INVOKABLE void removeLine(int index);
    // The sum of the remaining lines' totals less the invoice's discount, never below 0.
    void updateTotals();
    Q_INVOKABLE void save();
    // The server took the correction: the dialog closes.
    void accept();

    // The ids of the remaining lines; throws AppException for a line without an integer id.
    QList<qint64> lineIds() const;
    // The amount as a number: the received grand total until a line is removed.
    double amount() const;

Q_SIGNALS:
    void clientNameChanged();
    void amountTextChanged();
    void statusChanged();
    void reasonChanged();
    void saveRequested();

private:
    QString m_clientName;
    QString m_amountText;
    QString m_status;
    QString m_reason;
    double m_discount = 0.0;
    InvoiceEditLineModel m_lines;
};

// A question that needs a reason ("Delete Invoice?"): the confirming button waits for one.
class ReasonDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString reasonLabel READ reasonLabel CONSTANT)
    Q_PROPERTY(QString reasonHint READ reasonHint CONSTANT)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY reasonChanged)

public:
    ReasonDialogState(QString title, QString text, QString reasonLabel, QString reasonHint, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    const QString &reasonLabel() const { return m_reasonLabel; }
    const QString &reasonHint() const { return m_reasonHint; }
    const QString &reason() const { return m_reason; }
    void setReason(const QString &reason);
    bool canConfirm() const { return isReasonGiven(m_reason); }

    Q_INVOKABLE void confirm();
    // Confirmed with a reason; false when cancelled or dismissed.
    bool isConfirmed() const { return m_confirmed; }

Q_SIGNALS:
    void reasonChanged();

private:
    QString m_text;
    QString m_reasonLabel;
    QString m_reasonHint;
    QString m_reason;
    bool m_confirmed = false;
};
