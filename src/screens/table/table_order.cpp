// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/table/table_order.h"

#include "core/json.h"
#include "core/money.h"
#include "screens/table/table_busy_gate.h"
#include "services/customer_display_cart.h"
#include "services/display_service.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>

// Keeps the lines shown for one table, whether the server's, queued or newly added, and passes
// their changes on to the list model and the customer display. A load calls replace(), which drops
// queued rows with all others, so showQueued() has to come after it. Edits and the mark functions
// end in edited(), which refreshes the rows and the display. The mark functions also reset
// m_loadedUnsent, the base against which hasRemovals() tells whether a loaded line has gone.
TableOrder::TableOrder(TableBusyGate &gate, DisplayService &display, QObject *parent)
    : QObject(parent)
    , m_gate(gate)
    , m_display(display)
    , m_model(this)
{
}

double TableOrder::total() const
{
    double total = 0;
    for (const WaiterCartItem &line : m_lines) {
        total += line.price * line.quantity;
    }
    return total;
}

QString TableOrder::totalText() const
{
    return formatMoney(total());
}

int TableOrder::unsavedCount() const
{
    // Counts lines, not units: one new line of 3 adds 1 here but 3 in neverSentCount().
    return int(std::count_if(m_lines.begin(), m_lines.end(),
                             [](const WaiterCartItem &line) { return line.isEditable() && !line.invoiceItemId; }));
}

int TableOrder::neverSentCount() const
{
    int count = 0;
    for (const WaiterCartItem &line : m_lines) {
        count += line.sent ? 0 : line.quantity;
    }
    return count;
}

std::vector<WaiterCartItem> TableOrder::unsentLines() const
{
    std::vector<WaiterCartItem> lines;
    std::copy_if(m_lines.begin(), m_lines.end(), std::back_inserter(lines),
                 [](const WaiterCartItem &line) { return line.isEditable(); });
    return lines;
}

void TableOrder::replace(std::vector<WaiterCartItem> lines, std::optional<qint64> invoiceId, QByteArray version,
                         bool keyed)
{
    m_keyed = keyed;
    for (WaiterCartItem &line : lines) {
        // Keys are given out before unsentLines() copies the lines into the base below, because
        // hasRemovals() matches base and shown lines by key.
        line.lineKey = nextLineKey();
    }
    m_lines = std::move(lines);
    m_invoiceId = invoiceId;
    m_version = std::move(version);
    m_loadedUnsent = unsentLines();
    m_model.replaceRows(m_lines);
    Q_EMIT changed();
}

void TableOrder::showQueued(std::vector<WaiterCartItem> lines)
{
    // Rows queued earlier go first, including those flagged by markQueued(), so a repeated call
    // replaces them instead of showing them twice.
    std::erase_if(m_lines, [](const WaiterCartItem &line) { return line.queued; });
    // A queued line the server holds already (its save landed, its reply did not) is shown once,
    // as the server's.
    std::erase_if(lines, [this](const WaiterCartItem &queued) {
        // A line without a uuid is kept: two empty uuids would compare equal and hide an unrelated
        // line.
        return !queued.lineUuid.isEmpty() && std::any_of(m_lines.begin(), m_lines.end(), [&queued](const WaiterCartItem &line) {
                   return line.lineUuid == queued.lineUuid;
               });
    });
    // Walking backwards while inserting at the front keeps the order: queued A, B over the
    // server's S shows as A, B, S.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        line->queued = true;
        line->lineKey = nextLineKey();
        m_lines.insert(m_lines.begin(), std::move(*line));
    }
    m_model.replaceRows(m_lines);
    Q_EMIT changed();
}

void TableOrder::edited()
{
    // The model is refreshed before changed() goes out, so a listener that reads the rows finds
    // the new ones.
    m_model.replaceRows(m_lines);
    Q_EMIT changed();
    showOnDisplay();
}

std::vector<WaiterCartItem>::iterator TableOrder::lineWithKey(qint64 lineKey)
{
    // Gives end() when the line has gone. The iterator dies with the next insert or erase, so code
    // that waits for a dialog must look the key up again.
    return std::find_if(m_lines.begin(), m_lines.end(), [lineKey](const WaiterCartItem &line) { return line.lineKey == lineKey; });
}

QCoro::Task<> TableOrder::add(WaiterProduct product)
{
    // Written as a negation so that a NaN price asks for an entry too, like zero and negative
    // ones.
    if (!(product.price > 0)) {
        auto prompting = promptPriceEntry(std::move(product));
        co_await std::move(prompting);
        co_return;
    }
    // Sent lines and lines with a comment are never merged into.
    const auto line = std::find_if(m_lines.begin(), m_lines.end(), [&](const WaiterCartItem &entry) {
        return entry.productId == product.id && entry.isPlainUnsent();
    });
    if (line != m_lines.end()) {
        // A full line refuses the tap instead of starting a second line for the same product.
        if (line->quantity >= WaiterCartItem::MaxQuantity) {
            refuseQuantity();
            co_return;
        }
        ++line->quantity;
    } else {
        // Checked only when a new line is needed: on a full bill, another unit of a plain unsent
        // line still goes in.
        if (isFull()) {
            co_return;
        }
        WaiterCartItem added;
        added.productId = product.id;
        added.name = product.name;
        added.price = product.price;
        added.quantity = 1;
        added.note = QString();
        added.lineKey = nextLineKey();
        // The uuid is what showQueued() compares to recognise a line the server already holds;
        // lineKey only finds the row within this object.
        added.lineUuid = WaiterCartItem::newLineUuid();
        m_lines.insert(m_lines.begin(), std::move(added));
    }
    edited();
}

// Checks for room before asking, so nobody types a price for a line that cannot be added. The
// entry becomes a line of its own and is not merged with an equal product.
QCoro::Task<> TableOrder::promptPriceEntry(WaiterProduct product)
{
    if (isFull()) {
        co_return;
    }
    // The dialog is a child of this object and is destroyed with it, so after the wait neither may
    // be touched until this pointer has been checked.
    const QPointer<TableOrder> alive(this);
    auto *dialog = new PriceEntryDialogState(product.name, this);
    Q_EMIT priceEntryRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    if (!alive) {
        co_return;
    }
    const std::optional<PriceEntryDialogState::Entry> entry = dialog->entry();
    dialog->deleteLater();
    if (!entry) {
        co_return;
    }
    WaiterCartItem added;
    added.productId = product.id;
    added.name = product.name;
    added.price = entry->price;
    added.quantity = entry->quantity;
    added.note = QString();
    added.lineKey = nextLineKey();
    added.lineUuid = WaiterCartItem::newLineUuid();
    m_lines.insert(m_lines.begin(), std::move(added));
    edited();
}

void TableOrder::changeQuantity(qint64 lineKey, int delta)
{
    const auto line = lineWithKey(lineKey);
    // Only lines this screen may change offer quantity buttons.
    if (m_gate.isBusy() || line == m_lines.end() || !line->isEditable()) {
        return;
    }
    if (line->quantity + delta > WaiterCartItem::MaxQuantity) {
        refuseQuantity();
        return;
    }
    line->quantity += delta;
    // Taking one from a quantity of 1 leaves 0 and removes the line, which also ends the
    // iterator's use.
    if (line->quantity < 1) {
        m_lines.erase(line);
    }
    edited();
}

// More than a query: it emits the notice itself, so callers just return. Sent and queued lines
// count towards the limit as well.
bool TableOrder::isFull()
{
    if (m_lines.size() < WaiterCartItem::MaxLinesPerBill) {
        return false;
    }
    Q_EMIT notice(tr("This table holds %1 lines, the most one bill takes: settle or split it before adding more.")
                      .arg(WaiterCartItem::MaxLinesPerBill));
    return true;
}

void TableOrder::refuseQuantity()
{
    Q_EMIT notice(QStringLiteral("A line can hold at most %1.").arg(QLocale(QLocale::English).toString(WaiterCartItem::MaxQuantity)));
}

// Returns end() for any refusal. A busy gate or a missing line is refused silently, the other
// cases with a notice. Sent is tested first, so a line both queued and sent, as markQueued()
// leaves it for the kitchen, gets the caller's text.
std::vector<WaiterCartItem>::iterator TableOrder::editableLine(qint64 lineKey, const QString &sentRefusal)
{
    const auto line = lineWithKey(lineKey);
    if (m_gate.isBusy() || line == m_lines.end()) {
        return m_lines.end();
    }
    if (line->sent) {
        Q_EMIT notice(sentRefusal);
        return m_lines.end();
    }
    if (line->queued) {
        Q_EMIT notice(QStringLiteral("Queued items go to the server as they are once it answers again."));
        return m_lines.end();
    }
    if (line->held) {
        Q_EMIT notice(QStringLiteral("Refresh the table to change items it has just held."));
        return m_lines.end();
    }
    return line;
}

void TableOrder::removeLine(qint64 lineKey)
{
    const auto line = editableLine(lineKey, QStringLiteral("Sent items cannot be removed."));
    if (line != m_lines.end()) {
        // If the line came with the last load, it stays in m_loadedUnsent, and hasRemovals()
        // reports it from here on.
        m_lines.erase(line);
        edited();
    }
}

QCoro::Task<> TableOrder::editNote(qint64 lineKey)
{
    const auto line = editableLine(lineKey, QStringLiteral("Cannot edit note for sent items."));
    if (line == m_lines.end()) {
        co_return;
    }
    const QPointer<TableOrder> alive(this);
    auto *dialog = new ItemCommentDialogState(line->name, line->note.value_or(QString()), this);
    Q_EMIT itemCommentRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    if (!alive) {
        co_return;
    }
    const std::optional<QString> note = dialog->newNote();
    dialog->deleteLater();
    // The line may have gone (a reload) or been handed over while the dialog was open.
    const auto still = lineWithKey(lineKey);
    if (!note || still == m_lines.end() || !still->isEditable()) {
        co_return;
    }
    still->note = *note;
    edited();
}

void TableOrder::markSent(const std::vector<WaiterCartItem> &lines)
{
    // Empties the base: hasRemovals() also counts a loaded line that is still shown but no longer
    // editable, so lines gone to the kitchen would otherwise pass for removals.
    handedOver(lines, true);
    for (const WaiterCartItem &line : lines) {
        const auto shown = lineWithKey(line.lineKey);
        if (shown != m_lines.end()) {
            shown->sent = true;
        }
    }
    edited();
}

void TableOrder::handedOver(const std::vector<WaiterCartItem> &lines, bool toKitchen)
{
    // The server's lines as handed over are the base from now on; those removed or gone to the
    // kitchen are not.
    std::vector<WaiterCartItem> base;
    if (!toKitchen) {
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(base), [this](const WaiterCartItem &line) {
            // Keeps only lines that were in the old base. With 10 and 11 loaded, 11 removed and a
            // new line added, handing over 10 and the new line leaves a base of just 10, so the
            // removal of 11 is no longer reported.
            return line.invoiceItemId && std::any_of(m_loadedUnsent.begin(), m_loadedUnsent.end(), [&line](const WaiterCartItem &loaded) {
                       return loaded.invoiceItemId == line.invoiceItemId;
                   });
        });
    }
    m_loadedUnsent = std::move(base);
}

bool TableOrder::hasRemovals() const
{
    return std::any_of(m_loadedUnsent.begin(), m_loadedUnsent.end(), [this](const WaiterCartItem &loaded) {
        return std::none_of(m_lines.begin(), m_lines.end(), [&loaded](const WaiterCartItem &line) {
            return line.lineKey == loaded.lineKey && line.isEditable();
        });
    });
}

void TableOrder::markHeld(const std::vector<WaiterCartItem> &lines)
{
    handedOver(lines, false);
    for (const WaiterCartItem &line : lines) {
        const auto shown = lineWithKey(line.lineKey);
        // Only lines without an invoice line id are flagged; editableLine() then asks for a
        // refresh before they can be changed. Lines the server already numbered are left as they
        // are.
        if (shown != m_lines.end() && !shown->invoiceItemId) {
            shown->held = true;
        }
    }
    edited();
}

void TableOrder::markRefused(const std::vector<WaiterCartItem> &lines)
{
    handedOver(lines, false);
    // Takes the refused lines that have no invoice line id off the screen; those with one stay
    // shown and stay in the base.
    std::erase_if(m_lines, [&lines](const WaiterCartItem &shown) {
        return !shown.invoiceItemId && std::any_of(lines.begin(), lines.end(), [&shown](const WaiterCartItem &line) {
                   return line.lineKey == shown.lineKey;
               });
    });
    edited();
}

void TableOrder::markQueued(const std::vector<WaiterCartItem> &lines, bool forKitchen)
{
    handedOver(lines, forKitchen);
    for (const WaiterCartItem &line : lines) {
        const auto shown = lineWithKey(line.lineKey);
        if (shown == m_lines.end()) {
            continue;
        }
        // Only a line without an invoice line id becomes queued, so a later showQueued() drops it
        // and leaves the server's rows. Sent is not taken back: a queued hold keeps it as it was,
        // a queued kitchen send sets it on every line handed over.
        shown->queued = !shown->invoiceItemId;
        shown->sent = shown->sent || forKitchen;
    }
    edited();
}

void TableOrder::showOnDisplay(const SaleFigures &figures)
{
    std::vector<CustomerDisplayLine> shown;
    shown.reserve(m_lines.size());
    for (const WaiterCartItem &line : m_lines) {
        shown.push_back({line.name, line.quantity, line.price});
    }
    const CustomerDisplayCart cart(std::move(shown), CustomerDisplayCart::LineOrder::PriceThenQuantity);
    // The cart replaces a paid message, so leaveDisplay() may clear the display again.
    m_paidShown = false;
    m_display.syncCartToDisplay(cart.message(total(), figures));
}

void TableOrder::showPaidOnDisplay(const SaleFigures &figures)
{
    m_paidShown = true;
    m_display.syncCartToDisplay(CustomerDisplayCart::paidMessage(figures));
}

void TableOrder::leaveDisplay()
{
    // A paid message stays up when the table is left; anything else gives way to the idle message.
    if (!m_paidShown) {
        m_display.syncCartToDisplay(CustomerDisplayCart::idleMessage());
    }
}
