// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/floor/queued_orders_state.h"

#include "core/errors.h"
#include "core/json_text.h"
#include "services/refused_sales.h"
#include "services/restaurant_order_queue.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// Turns the undelivered restaurant orders and the refused counter sales into display rows, and
// carries out staff's retry, add-to-bill and discard on them. reloadTask reads both sources and
// then swaps rows and counts in one go. An action that reached its store ends in another reload,
// failed or not, so the list follows what the stores hold. The object may be destroyed while a
// coroutine waits, so a QPointer is checked after a wait before members are touched.
// m_readsStarted lets only the newest read publish its rows.
QString productNameOf(qint64 id, const QHash<qint64, QString> &productNames)
{
    return productNames.value(id, QStringLiteral("Product %1").arg(id));
}

// "2 x Nasi Lemak, 1 x Teh Tarik" from a row's items as stored, named by the cached menu.
QString itemsTextOf(const Json &items, const QHash<qint64, QString> &productNames)
{
    // Stored items that are no list still get a text, so the row stays visible and can be acted
    // on. An empty list gives an empty text instead.
    if (!items.is_array()) {
        return QStringLiteral("(lines unreadable)");
    }
    QStringList lines;
    for (const Json &item : items) {
        const Json &product = jsonMember(item, "product_id");
        const Json &quantity = jsonMember(item, "quantity");
        // A product_id that is not a number counts as id 0, which reads "Product 0" unless the
        // menu names that id. Both texts go in with one arg call, so a "%2" inside a value is not
        // taken for a place marker.
        lines << QStringLiteral("%1 x %2").arg(JsonText::text(quantity),
                                              productNameOf(product.is_number() ? product.get<qint64>() : 0, productNames));
    }
    return lines.join(QStringLiteral(", "));
}

QString unitsTextOf(const std::vector<WaiterCartItem> &lines, const QHash<qint64, QString> &productNames)
{
    QStringList texts;
    for (const WaiterCartItem &line : lines) {
        // The name kept on the line wins over the cached menu. One of blanks only counts as
        // missing: "  " with product 8 reads as the menu's name for 8, or "Product 8".
        const QString name = line.name.trimmed().isEmpty() ? productNameOf(line.productId, productNames) : line.name;
        texts << QStringLiteral("%1 x %2").arg(line.quantity).arg(name);
    }
    return texts.join(QStringLiteral(", "));
}

// "14:05" of a local ISO time; empty when unreadable.
QString clockTextOf(const QString &createdAt)
{
    // ISO text without an offset parses as local time, so the hour shown is the hour written.
    const QDateTime queued = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    return queued.isValid() ? queued.toString(QStringLiteral("HH:mm")) : QString();
}

} // namespace

QString QueuedOrdersState::linesTextOf(const QueuedTableOrder &order, const QHash<qint64, QString> &productNames)
{
    // Only a mergeable order is told as a difference, units added and units taken. Any other shows
    // its stored lines as they are.
    if (!order.mergeable) {
        return itemsTextOf(order.lines, productNames);
    }
    const QString added = unitsTextOf(RestaurantOrderQueue::unitsToAdd(order), productNames);
    const QString taken = unitsTextOf(RestaurantOrderQueue::unitsToTake(order), productNames);
    // Nothing taken and nothing to add would leave the row blank, so the stored lines stand in.
    if (taken.isEmpty()) {
        return added.isEmpty() ? itemsTextOf(order.lines, productNames) : added;
    }
    const QString removals = tr("removed: %1").arg(taken);
    return added.isEmpty() ? removals : added + QStringLiteral("; ") + removals;
}

QVariant QueuedOrderModel::data(const QModelIndex &index, int role) const
{
    const QueuedOrderRow *row = rowAt(index);
    if (!row) {
        return {};
    }
    switch (role) {
    case OrderIdRole:
        return row->id;
    case TableNameRole:
    case Qt::DisplayRole:
        return row->tableName;
    case LinesTextRole:
        return row->linesText;
    case AgeTextRole:
        return row->ageText;
    case RefusedRole:
        // The presence of a reason marks a refusal, not its text: a refusal with an empty reason
        // still counts as refused here, in ReasonRole and in discardTask.
        return row->refusal.has_value();
    case ReasonRole:
        return row->refusal ? QStringLiteral("Refused: ") + *row->refusal : QStringLiteral("Waiting to be sent");
    case BillChangedRole:
        return row->billChanged;
    case AddableRole:
        return row->addable;
    case TimeTextRole:
        return row->timeText;
    case SaleRole:
        return row->sale;
    default:
        return {};
    }
}

// QML delegates read the rows by these names. A new role needs its entry here and its case in
// data(), or the view gets nothing for it.
QHash<int, QByteArray> QueuedOrderModel::roleNames() const
{
    return {{OrderIdRole, "orderId"},   {TableNameRole, "tableName"}, {LinesTextRole, "linesText"},
            {AgeTextRole, "ageText"}, {RefusedRole, "refused"},     {ReasonRole, "reasonText"},
            {BillChangedRole, "billChanged"}, {AddableRole, "addable"}, {TimeTextRole, "timeText"},
            {SaleRole, "sale"}};
}

// The queue and the sales are borrowed, not owned, and must outlive this object. A null sales is
// allowed: saleRows, retryTask and discardTask check for it.
QueuedOrdersState::QueuedOrdersState(RestaurantOrderQueue &queue, RefusedSales *sales,
                                     std::function<QString(qint64)> tableName, QObject *parent)
    : QObject(parent)
    , m_restaurantQueue(queue)
    , m_sales(sales)
    , m_tableName(std::move(tableName))
    , m_model(this)
{
}

QString QueuedOrdersState::summaryText() const
{
    if (m_waiting == 0 && m_refused == 0) {
        return {};
    }
    return QStringLiteral("%1 waiting, %2 refused").arg(m_waiting).arg(m_refused);
}

QString QueuedOrdersState::ageText(const QString &createdAt, const QDateTime &now)
{
    const QDateTime queued = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    if (!queued.isValid()) {
        return {};
    }
    // Whole minutes, rounded down: 59 seconds give 0 and read "just now". A creation time ahead of
    // the clock would come out negative and is held at 0.
    const qint64 minutes = std::max<qint64>(0, queued.secsTo(now) / 60);
    if (minutes < 1) {
        return QStringLiteral("just now");
    }
    if (minutes < 60) {
        return QStringLiteral("%1 min ago").arg(minutes);
    }
    // Hours run up to two full days: 2879 minutes read "47 h ago" and 2880 read "2 days ago", so
    // "1 days ago" cannot appear.
    if (minutes < 48 * 60) {
        return QStringLiteral("%1 h ago").arg(minutes / 60);
    }
    return QStringLiteral("%1 days ago").arg(minutes / (24 * 60));
}

QString QueuedOrdersState::reasonInNames(const QString &reason, const QHash<qint64, QString> &productNames)
{
    // The word boundaries keep the match to a whole "Product" followed by a whole number. Static,
    // so the pattern is compiled once.
    static const QRegularExpression productById(QStringLiteral("\\bProduct (\\d+)\\b"));
    QString named;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator matches = productById.globalMatch(reason); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        // Digits too long for a qint64 convert to 0, so they are looked up as id 0; an id without
        // a name keeps its original words.
        const auto name = productNames.constFind(match.captured(1).toLongLong());
        // The result is built from the original text, never by replacing within it, so a menu name
        // that itself reads "Product 9" is not looked up again. With only 8 known, as Satay,
        // "Product 8 and Product 9 are off" becomes "Satay and Product 9 are off".
        named += reason.mid(from, match.capturedStart() - from);
        named += name == productNames.constEnd() ? match.captured() : *name;
        from = match.capturedEnd();
    }
    // Adds what follows the last match, or the whole reason when nothing matched.
    return named + reason.mid(from);
}

void QueuedOrdersState::reload()
{
    // A QCoro task starts at once and runs on after its handle is dropped, so this returns at the
    // first wait.
    reloadTask();
}

QCoro::Task<> QueuedOrdersState::reloadTask()
{
    const QPointer<QueuedOrdersState> alive(this);
    // The number is taken before the first wait. If read 2 starts while read 1 waits, read 1 later
    // finds 2 instead of its own 1 and leaves without touching the list.
    const quint64 read = ++m_readsStarted;
    RestaurantOrderQueue::Undelivered undelivered;
    try {
        auto reading = m_restaurantQueue.undelivered();
        undelivered = co_await std::move(reading);
    } catch (const std::exception &error) {
        // Rows and counts stay as they were after a failed read.
        if (alive) {
            Q_EMIT notice(QStringLiteral("The queued orders could not be read: ") + Errors::userText(error));
        }
        co_return;
    }
    // alive must be tested first, since m_readsStarted belongs to the object that may be gone.
    if (!alive || read != m_readsStarted) {
        co_return;
    }
    // These refer into undelivered, which lives in the coroutine's frame and so survives the wait
    // for the sales.
    const std::vector<QueuedTableOrder> &orders = undelivered.orders;
    const QHash<qint64, QString> &productNames = undelivered.productNames;
    const QDateTime now = QDateTime::currentDateTime();
    auto readingSales = saleRows(productNames, now);
    std::vector<QueuedOrderRow> sales = co_await std::move(readingSales);
    // Checked again because reading the sales may have waited too. No wait follows, so counts and
    // rows change together.
    if (!alive || read != m_readsStarted) {
        co_return;
    }
    std::vector<QueuedOrderRow> rows;
    m_waiting = 0;
    m_refused = 0;
    for (const QueuedTableOrder &order : orders) {
        QueuedOrderRow row;
        row.id = order.id;
        // The name is looked up now and kept in the row; a table renamed later shows its new name
        // at the next reload.
        row.tableName = m_tableName(order.save.tableId);
        row.linesText = linesTextOf(order, productNames);
        row.ageText = ageText(order.createdAt, now);
        row.timeText = clockTextOf(order.createdAt);
        if (order.syncStatus == SyncStatus::Refused) {
            row.refusal = reasonInNames(order.refusal, productNames);
            row.billChanged = order.billChanged;
            // An order that only takes units off has nothing to put on a new bill and is not
            // addable.
            row.addable = order.billChanged && !RestaurantOrderQueue::unitsToAdd(order).empty();
            ++m_refused;
        } else {
            ++m_waiting;
        }
        rows.push_back(std::move(row));
    }
    // Listed sales are all refused ones. Two waiting orders, one refused order and two sales give
    // "2 waiting, 3 refused", with the sales after the orders.
    m_refused += int(sales.size());
    std::move(sales.begin(), sales.end(), std::back_inserter(rows));
    m_model.replaceRows(std::move(rows));
    Q_EMIT changed();
}

// Names and time come by value, so the coroutine's frame holds its own copies across the wait. A
// failed read is reported and yields no rows, which still lets the table orders be listed.
QCoro::Task<std::vector<QueuedOrderRow>> QueuedOrdersState::saleRows(QHash<qint64, QString> productNames, QDateTime now)
{
    std::vector<QueuedOrderRow> rows;
    if (!m_sales) {
        co_return rows;
    }
    const QPointer<QueuedOrdersState> alive(this);
    std::vector<RefusedSale> sales;
    try {
        auto reading = m_sales->list();
        sales = co_await std::move(reading);
    } catch (const std::exception &error) {
        if (alive) {
            Q_EMIT notice(tr("The refused sales could not be read: ") + Errors::userText(error));
        }
    }
    for (const RefusedSale &sale : sales) {
        QueuedOrderRow row;
        row.id = sale.localId;
        // Sale ids may equal order ids. This flag makes the model key sale 5 as -5 and tells retry
        // and discard which store the id belongs to.
        row.sale = true;
        row.tableName = tr("Counter sale");
        row.linesText = itemsTextOf(sale.items, productNames);
        row.ageText = ageText(sale.createdAt, now);
        row.timeText = clockTextOf(sale.createdAt);
        row.refusal = reasonInNames(sale.refusal, productNames);
        rows.push_back(std::move(row));
    }
    co_return rows;
}

void QueuedOrdersState::retry(qint64 orderId, bool sale)
{
    retryTask(orderId, sale);
}

// Not a coroutine itself: it picks the store and hands that store's task on. A sale id without a
// sales store only reloads the list.
QCoro::Task<> QueuedOrdersState::retryTask(qint64 orderId, bool sale)
{
    if (sale && !m_sales) {
        return reloadTask();
    }
    if (sale) {
        return actOnRefused(m_sales->retry(orderId), tr("The sale could not be queued again: "));
    }
    return actOnRefused(m_restaurantQueue.retry(orderId), QStringLiteral("The order could not be queued again: "));
}

void QueuedOrdersState::addToNewBill(qint64 orderId)
{
    addToNewBillTask(orderId);
}

QCoro::Task<> QueuedOrdersState::addToNewBillTask(qint64 orderId)
{
    return actOnRefused(m_restaurantQueue.addToNewBill(orderId), tr("The order could not be added to the table's bill: "));
}

QCoro::Task<> QueuedOrdersState::actOnRefused(QCoro::Task<> step, QString failurePrefix)
{
    const QPointer<QueuedOrdersState> alive(this);
    // co_await is not allowed inside a catch handler, so the failure is kept as text and the
    // reload waits after the handler.
    QString failure;
    try {
        co_await std::move(step);
    } catch (const std::exception &error) {
        failure = Errors::userText(error);
    }
    if (!alive) {
        co_return;
    }
    if (!failure.isEmpty()) {
        Q_EMIT notice(failurePrefix + failure);
    }
    auto reloading = reloadTask();
    co_await std::move(reloading);
}

void QueuedOrdersState::discard(qint64 orderId, bool sale)
{
    discardTask(orderId, sale);
}

QCoro::Task<> QueuedOrdersState::discardTask(qint64 orderId, bool sale)
{
    const QPointer<QueuedOrdersState> alive(this);
    // Looks only among the rows now listed, and only for a refused one. A waiting order, or an id
    // already gone from the list, ends here without a question.
    const auto &rows = m_model.rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [orderId, sale](const QueuedOrderRow &entry) {
        return entry.id == orderId && entry.sale == sale && entry.refusal.has_value();
    });
    if (row == rows.end() || (sale && !m_sales)) {
        co_return;
    }
    // Built before the wait, because a reload while the dialog is open replaces the rows and may
    // leave the iterator dangling.
    const QString description = QStringLiteral("%1: %2 (%3)").arg(row->tableName, row->linesText, *row->refusal);
    auto *question = sale ? new ConfirmationDialogState(
                                tr("Discard Sale?"),
                                tr("%1 will never be booked on the server. Discard it?").arg(description), tr("Discard"),
                                this)
                          : new ConfirmationDialogState(
                                QStringLiteral("Discard Order?"),
                                QStringLiteral("%1 will never reach the kitchen or the bill. Discard it?").arg(description),
                                QStringLiteral("Discard"), this);
    Q_EMIT confirmationRequested(question);
    auto answering = question->confirmed();
    const bool confirmed = co_await std::move(answering);
    // The dialog is this object's child and goes with it, so this check must come before question
    // is used again.
    if (!alive) {
        co_return;
    }
    question->deleteLater();
    // Declining leaves the stores and the list untouched.
    if (!confirmed) {
        co_return;
    }
    QString failure;
    try {
        auto discarding = sale ? m_sales->discard(orderId, description) : m_restaurantQueue.discard(orderId, description);
        co_await std::move(discarding);
    } catch (const std::exception &error) {
        failure = Errors::userText(error);
    }
    if (!alive) {
        co_return;
    }
    if (!failure.isEmpty()) {
        Q_EMIT notice(QStringLiteral("The order could not be discarded: ") + failure);
    }
    auto reloading = reloadTask();
    co_await std::move(reloading);
}
