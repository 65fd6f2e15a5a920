// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/local_kitchen_print_result.h"
#include "widgets/awaited_dialog_state.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>
#include <vector>

// "Enter Price": price and quantity for a product sold without a price.
class PriceEntryDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(QString productName READ productName CONSTANT)

public:
    struct Entry
    {
        double price = 0.0;
        int quantity = 1;
    };

    PriceEntryDialogState(QString productName, QObject *parent = nullptr);

    const QString &productName() const { return m_productName; }
    // "Add": a price that does not parse counts as 0 and a quantity as 1; unless both are
    // above 0, and the quantity at most 9,999, nothing happens and the dialog stays open (false).
    Q_INVOKABLE bool add(const QString &priceText, const QString &quantityText);
    // The entry once added; none when cancelled or dismissed.
    const std::optional<Entry> &entry() const { return m_entry; }

private:
    QString m_productName;
    std::optional<Entry> m_entry;
};

// "Item Comment", named for its dish: the kitchen comment of one line.
class ItemCommentDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(QString note READ note CONSTANT)

public:
    ItemCommentDialogState(const QString &dishName, QString note, QObject *parent = nullptr);

    const QString &note() const { return m_note; }
    // "Save" keeps the trimmed text, unless it is longer than the back office takes (the
    // view offers no Save then); "Clear" an empty note.
    Q_INVOKABLE void save(const QString &text);
    // Whether the text, trimmed, is short enough to be kept.
    Q_INVOKABLE static bool fits(const QString &text);
    Q_INVOKABLE void clear();
    // The new note; none when cancelled or dismissed.
    const std::optional<QString> &newNote() const { return m_newNote; }

private:
    QString m_note;
    std::optional<QString> m_newNote;
};

// What the user chose after some kitchen tickets did not print.
enum class KitchenPrintAction { Retry, SubmitAnyway, Cancel, PrintOnBackup };

// "Printer Not Available": the departments whose tickets did not print.
class KitchenPrinterErrorDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(bool backupOffered READ isBackupOffered CONSTANT)

public:
    enum class Backup { NotOffered, Offered };

    KitchenPrinterErrorDialogState(const std::vector<LocalKitchenPrintResult> &failed, QObject *parent = nullptr);
    // Offered: a failed department has a backup printer to print on.
    KitchenPrinterErrorDialogState(const std::vector<LocalKitchenPrintResult> &failed, Backup backup,
                                   QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    bool isBackupOffered() const { return m_backup == Backup::Offered; }
    Q_INVOKABLE void submitAnyway();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void retryFailed();
    // Ignored unless offered.
    Q_INVOKABLE void printOnBackup();
    // None when dismissed.
    const std::optional<KitchenPrintAction> &action() const { return m_action; }

    // The dialog's text for these failed results: each printer, what went wrong and what to do.
    static QString textFor(const std::vector<LocalKitchenPrintResult> &failed);
    // What to do about one failed result, by its cause, naming the dialog's buttons.
    static QString adviceFor(const LocalKitchenPrintResult &result);

private:
    void choose(KitchenPrintAction action);

    QString m_text;
    Backup m_backup = Backup::NotOffered;
    std::optional<KitchenPrintAction> m_action;
};
