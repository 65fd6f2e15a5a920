// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/table/table_order_dialogs.h"

#include "core/decimal.h"
#include "models/waiter_records.h"

#include <QStringList>

// Holds the outcome of dialogs that an operation opens and waits for. The view calls a button's
// method, which checks the input, stores the result in an optional member and then finishes the
// dialog, and the operation reads that member afterwards. An optional left empty means that
// nothing was chosen. The result is stored before finish(), because the waiting operation may read
// it as soon as the dialog ends.
PriceEntryDialogState::PriceEntryDialogState(QString productName, QObject *parent)
    : AwaitedDialogState(QStringLiteral("Enter Price"), parent)
    , m_productName(std::move(productName))
{
}

bool PriceEntryDialogState::add(const QString &priceText, const QString &quantityText)
{
    // A second tap on a finished dialog must not replace the entry that was already taken.
    if (isFinished()) {
        return false;
    }
    // Text such as "abc" becomes 0.0 here and is refused by the range check below.
    const double price = parseDecimal(priceText.trimmed()).value_or(0.0);
    bool isNumber = false;
    // toInt takes whole numbers only, so "2.5" and an empty field both become 1, while "0" parses
    // and is refused below.
    int quantity = quantityText.trimmed().toInt(&isNumber);
    if (!isNumber) {
        quantity = 1;
    }
    // Written as a negation so that a price that is not a number is refused too, since comparing
    // it with 0 is false.
    if (!(price > 0) || quantity <= 0 || quantity > WaiterCartItem::MaxQuantity) {
        return false;
    }
    m_entry = Entry{price, quantity};
    finish();
    return true;
}

ItemCommentDialogState::ItemCommentDialogState(const QString &dishName, QString note, QObject *parent)
    : AwaitedDialogState(tr("Item Comment: %1").arg(dishName), parent)
    , m_note(std::move(note))
{
}

bool ItemCommentDialogState::fits(const QString &text)
{
    // The length counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // takes two.
    return text.trimmed().size() <= WaiterCartItem::MaxNoteLength;
}

void ItemCommentDialogState::save(const QString &text)
{
    if (!isFinished() && fits(text)) {
        m_newNote = text.trimmed();
    }
    finish();
}

void ItemCommentDialogState::clear()
{
    if (!isFinished()) {
        // An empty note is still a value: it tells the caller to remove the comment, where no
        // value means leave it alone.
        m_newNote = QString();
        finish();
    }
}

KitchenPrinterErrorDialogState::KitchenPrinterErrorDialogState(const std::vector<LocalKitchenPrintResult> &failed,
                                                               QObject *parent)
    : KitchenPrinterErrorDialogState(failed, Backup::NotOffered, parent)
{
}

KitchenPrinterErrorDialogState::KitchenPrinterErrorDialogState(const std::vector<LocalKitchenPrintResult> &failed,
                                                               Backup backup, QObject *parent)
    : AwaitedDialogState(QStringLiteral("Printer Not Available"), parent)
    , m_text(textFor(failed))
    , m_backup(backup)
{
}

QString KitchenPrinterErrorDialogState::adviceFor(const LocalKitchenPrintResult &result)
{
    const QString &printer = result.department;
    // A cause reported by the printer goes before the sent flag, which decides only for the
    // remaining statuses.
    switch (result.status) {
    case PrinterStatus::PaperOut:
        return tr("Load paper in the %1 printer, then tap Retry Failed.").arg(printer);
    case PrinterStatus::CoverOpen:
        return tr("Close the cover of the %1 printer, then tap Retry Failed.").arg(printer);
    case PrinterStatus::Error:
        return tr("Check the %1 printer for jammed paper or a fault, then tap Retry Failed.").arg(printer);
    default:
        break;
    }
    if (result.sent) {
        return tr("Make sure the %1 printer is on and on the same network as this till, then tap Retry Failed.")
            .arg(printer);
    }
    // Nothing reached the printer: the ticket itself could not be sent.
    return tr("Tap Retry Failed, or Submit Anyway to send the order without this ticket.");
}

QString KitchenPrinterErrorDialogState::textFor(const std::vector<LocalKitchenPrintResult> &failed)
{
    QStringList lines{QStringLiteral("These department printers are unavailable:")};
    for (const LocalKitchenPrintResult &result : failed) {
        lines << QStringLiteral("- %1 (%2:%3)").arg(result.department, result.ip).arg(result.port);
        // A failure without an error text of its own still gets a reason line.
        lines << QStringLiteral("  ") + result.error.value_or(QStringLiteral("Connection failed"));
        lines << QStringLiteral("  ") + adviceFor(result);
    }
    return lines.join(QLatin1Char('\n'));
}

void KitchenPrinterErrorDialogState::submitAnyway()
{
    choose(KitchenPrintAction::SubmitAnyway);
}

void KitchenPrinterErrorDialogState::cancel()
{
    choose(KitchenPrintAction::Cancel);
}

void KitchenPrinterErrorDialogState::retryFailed()
{
    choose(KitchenPrintAction::Retry);
}

void KitchenPrinterErrorDialogState::printOnBackup()
{
    if (isBackupOffered()) {
        choose(KitchenPrintAction::PrintOnBackup);
    }
}

void KitchenPrinterErrorDialogState::choose(KitchenPrintAction action)
{
    // The first choice wins; later taps change nothing.
    if (!isFinished()) {
        m_action = action;
        finish();
    }
}
