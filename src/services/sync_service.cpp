// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/sync_service.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/iso_time.h"
#include "core/json_text.h"
#include "platform/connectivity_monitor.h"
#include "services/api_service.h"
#include "services/bill_refusal.h"
#include "services/catalogue_reader.h"
#include "services/database_helper.h"
#include "services/pulled_rows.h"
#include "services/restaurant_order_queue.h"
#include "services/table_order_saving.h"

#include <QPointer>

#include <algorithm>
#include <set>

namespace {

// The key a queued order was stored with; it names that one sale or order for ever.
QString idempotencyKeyOf(const Json &row)
{
    return QString::fromStdString(row.at("idempotency_key").get<std::string>());
}

Json checkoutBody(const Json &order, const Rows &lines)
{
    const Json &sendReceipt = jsonMember(order, "send_receipt");
    const Json &discountType = jsonMember(order, "discount_type");
    const Json &discountValue = jsonMember(order, "discount_value");
    Json items = Json::array();
    for (const Json &line : lines) {
        items.push_back({{"id", jsonMember(line, "product_id")}, {"quantity", jsonMember(line, "quantity")}});
    }
    return {{"phone", jsonMember(order, "customer_phone")},
            {"email", jsonMember(order, "email")},
            {"payment_method", jsonMember(order, "payment_method")},
            {"tender_amount", jsonMember(order, "tender_amount")},
            {"send_receipt", sendReceipt.is_number() && sendReceipt.get<double>() == 1.0},
            {"discount_type", discountType.is_null() ? Json("fixed") : discountType},
            {"discount_value", discountValue.is_null() ? Json(0) : discountValue},
            {"items", items}};
}

// The server calls a queued restaurant row still owes, in this order.
struct ReplaySteps
{
    bool save = false;
    bool kitchen = false; // the back office's kitchen call, which prints there
    bool confirm = false; // printed here already: only the confirmation is owed
};

std::optional<ReplaySteps> replayStepsOf(const QString &action)
{
    if (action == PendingAction::Save) {
        return ReplaySteps{.save = true};
    }
    if (action == PendingAction::Kitchen) {
        return ReplaySteps{.save = true, .kitchen = true};
    }
    if (action == PendingAction::KitchenOnly) {
        return ReplaySteps{.kitchen = true};
    }
    if (action == PendingAction::KitchenConfirm) {
        return ReplaySteps{.confirm = true};
    }
    return std::nullopt;
}

// What an error reply means for a queued restaurant row.
enum class RowRefusal {
    Final,   // the same row would be refused again, whoever is signed in
    BillChanged, // made on a bill closed or moved since: staff choose what becomes of it
    SignIn,  // refused for the user signed in
    Passing, // the server could take it later
};

RowRefusal rowRefusalOf(const HttpError &error)
{
    if (BillRefusal::isBillChanged(error)) {
        return RowRefusal::BillChanged;
    }
    if (!error.status()) {
        return RowRefusal::Passing;
    }
    switch (*error.status()) {
    case 400:
    case 404:
    case 410:
    case 413:
    case 422:
        return RowRefusal::Final;
    case 401:
    case 403:
        return RowRefusal::SignIn;
    default:
        return RowRefusal::Passing;
    }
}

} // namespace

// Counts one step as running from its start to every way out of it; a push also holds its
// queue's claim (free when it starts) for as long. The service may be destroyed while a step
// waits (its owner went first): the step then touches nothing more.
class SyncService::RunningStep
{
public:
    explicit RunningStep(SyncService &sync, Push *claim = nullptr)
        : m_sync(&sync)
        , m_claim(claim)
    {
        ++sync.m_runningSteps;
        if (m_claim) {
            m_claim->running = true;
            // This pass reads its queue after now, so it carries everything queued before.
            m_claim->wanted = false;
        }
    }
    ~RunningStep()
    {
        if (m_sync) {
            --m_sync->m_runningSteps;
            if (m_claim) {
                m_claim->running = false;
            }
        }
    }
    RunningStep(const RunningStep &) = delete;
    RunningStep &operator=(const RunningStep &) = delete;

    bool serviceGone() const { return !m_sync; }

private:
    QPointer<SyncService> m_sync;
    Push *m_claim; // the service's own: touched only while it is there
};

SyncService::SyncService(ApiService &api, DatabaseHelper &database, RestaurantOrderQueue &queue,
                         ConnectivityMonitor &connectivity, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_database(database)
    , m_queue(queue)
    , m_connectivity(connectivity)
{
    m_queue.offerDelivery(this, {.forTable = [this](qint64 tableId) { return pushRestaurantOrdersFor(tableId); },
                                 .inBackground = [this] { startRestaurantPush(); }});
    connect(&m_api, &ApiService::serverAnsweredAgain, this, &SyncService::startPushes);
}

QCoro::Task<bool> SyncService::isOnline()
{
    const ConnectionKinds kinds = co_await m_connectivity.checkConnectivity();
    co_return kinds.contains(ConnectionKind::Mobile) || kinds.contains(ConnectionKind::Wifi)
        || kinds.contains(ConnectionKind::Ethernet);
}

QCoro::Task<> SyncService::runAutoSync()
{
    const QPointer<SyncService> self(this);
    if (isSyncing()) {
        co_return;
    }
    const bool online = co_await isOnline();
    if (!self || !online) {
        co_return;
    }
    co_await syncOrders();
    if (!self) {
        co_return;
    }
    co_await syncRestaurantOrders();
    if (!self) {
        co_return;
    }
    co_await syncCategories();
    if (!self) {
        co_return;
    }
    co_await syncProducts();
    if (!self) {
        co_return;
    }
    co_await syncTables();
}

QCoro::Task<> SyncService::syncOrders()
{
    auto pushing = push(&m_ordersPush, [this](const RunningStep *step) { return pushOrders(step); });
    co_await std::move(pushing);
}

QCoro::Task<> SyncService::pushOrders(const RunningStep *step)
{
    try {
        const Rows orders = co_await m_database.getPendingOrders();
        if (orders.empty() || step->serviceGone()) {
            co_return;
        }
        // All lines in one read: each trip to the database's thread costs the push time.
        std::map<qint64, Rows> lines = co_await m_database.getPendingOrderItems();
        // Each delivered sale is marked as soon as its reply is in, while the next sale is on
        // its way: a crash then sends again only a sale whose mark had not landed, under its key
        // (a server that does not honour the key books it twice, so one at most).
        std::optional<QCoro::Task<>> marking;
        for (const Json &order : orders) {
            if (step->serviceGone()) {
                co_return;
            }
            const qint64 localId = order.at("local_id").get<qint64>();
            auto sending = deliverOrder(order, std::move(lines[localId]));
            const bool booked = co_await std::move(sending);
            if (marking) {
                co_await std::move(*marking);
                marking.reset();
            }
            if (step->serviceGone()) {
                co_return;
            }
            if (booked) {
                std::vector<qint64> sale{localId};
                marking.emplace(m_database.markOrdersSynced(std::move(sale)));
            }
        }
        if (marking) {
            co_await std::move(*marking);
        }
    } catch (...) {
        // A database failure or a malformed row ends this pass; the rest waits for the next.
    }
}

QCoro::Task<bool> SyncService::deliverOrder(Json order, std::vector<Json> lines)
{
    const QString key = idempotencyKeyOf(order);
    const Json body = checkoutBody(order, lines);
    const qint64 localId = order.at("local_id").get<qint64>();
    const QPointer<SyncService> self(this);
    QString reason;
    try {
        auto sending = m_api.checkout(body, key);
        const HttpReply reply = co_await std::move(sending);
        co_return JsonText::isTrue(jsonMember(reply.body, "success"));
    } catch (const HttpError &error) {
        // The same sale would be refused again: it must not wait for ever, unseen.
        if (rowRefusalOf(error) != RowRefusal::Final) {
            co_return false;
        }
        reason = Errors::userText(error);
    } catch (...) {
        // Not delivered: the order stays pending and the next one is tried.
        co_return false;
    }
    Diagnostics::print(QStringLiteral("Queued sale %1 refused: %2").arg(localId).arg(reason));
    try {
        auto marking = m_database.markOrderRefused(localId, reason);
        co_await std::move(marking);
        if (self) {
            Q_EMIT retailOrderRefused();
        }
    } catch (...) {
        // Stays pending; the next pass asks again.
    }
    co_return false;
}

QCoro::Task<> SyncService::syncRestaurantOrders()
{
    auto pushing = pushRestaurantQueue(std::nullopt);
    co_await std::move(pushing);
}

QCoro::Task<bool> SyncService::pushRestaurantOrdersFor(qint64 tableId)
{
    const QPointer<SyncService> self(this);
    auto pushing = pushRestaurantQueue(tableId);
    co_await std::move(pushing);
    if (!self) {
        co_return false;
    }
    // Read again rather than trusting the pass: rows another push is replaying now are still
    // pending, and they must go before anything newer of this table.
    try {
        const std::vector<QueuedTableOrder> pending = co_await m_queue.pending();
        co_return std::none_of(pending.begin(), pending.end(),
                               [tableId](const QueuedTableOrder &order) { return order.save.tableId == tableId; });
    } catch (...) {
        co_return false;
    }
}

void SyncService::startRestaurantPush()
{
    startPush(m_restaurantPush);
}

void SyncService::startPushes()
{
    startPush(m_ordersPush);
    startPush(m_restaurantPush);
}

void SyncService::startPush(Push &claim)
{
    if (claim.running) {
        claim.wanted = true;
        return;
    }
    // Not awaited: a QCoro task left unawaited runs on and frees itself when it ends, and the
    // push never throws and stops on its own if the service goes first.
    (this->*claim.wholeQueue)();
}

QCoro::Task<> SyncService::push(Push *claim, PushPass pass)
{
    const QPointer<SyncService> self(this);
    bool online = false;
    try {
        online = co_await isOnline();
    } catch (...) {
    }
    if (!self || claim->running || !online) {
        co_return;
    }
    {
        const RunningStep step(*this, claim);
        try {
            auto passing = pass(&step);
            co_await std::move(passing);
        } catch (...) {
        }
        if (step.serviceGone()) {
            co_return;
        }
    }
    if (claim->wanted) {
        startPush(*claim);
    }
}

QCoro::Task<> SyncService::pushRestaurantQueue(std::optional<qint64> onlyTable)
{
    auto pushing = push(&m_restaurantPush, [this, onlyTable](const RunningStep *) {
        return replayRestaurantRows(onlyTable);
    });
    co_await std::move(pushing);
}

// A table's rows go in the order they were queued: once one of them stays pending, the
// table's later rows wait for the next pass, or an old order replayed late would land on top
// of newer lines. Other tables go on.
QCoro::Task<> SyncService::replayRestaurantRows(std::optional<qint64> onlyTable)
{
    const QPointer<SyncService> self(this);
    bool settled = false; // some row was delivered or refused
    try {
        const std::vector<QueuedTableOrder> orders = co_await m_queue.pending();
        std::set<qint64> heldBack;
        for (const QueuedTableOrder &order : orders) {
            if (!self) {
                co_return;
            }
            const qint64 tableId = order.save.tableId;
            if ((onlyTable && tableId != *onlyTable) || heldBack.contains(tableId)) {
                continue;
            }
            // A row that cannot be read ends the pass (the exception leaves the loop).
            if (!order.lines.is_array()) {
                throw AppException(QStringLiteral("Queued order %1 holds no list of lines.").arg(order.id));
            }
            const ReplayOutcome outcome = co_await replayRestaurantOrder(order);
            if (outcome == ReplayOutcome::SignInNeeded) {
                // Every row would be refused alike; the sync after the next sign-in goes on.
                break;
            }
            if (outcome == ReplayOutcome::Pending) {
                heldBack.insert(tableId);
            } else {
                settled = true;
            }
        }
    } catch (...) {
    }
    if (self && settled) {
        Q_EMIT restaurantOrdersReplayed();
    }
}

QCoro::Task<SyncService::ReplayedSave> SyncService::replaySave(QueuedTableOrder order)
{
    const qint64 id = order.id;
    TableOrderSave save = order.save;
    if (!order.mergeable) {
        // A row kept before rows held their lines whole: its lines are new ones, put on top of
        // what the table holds when it is read, so the row wipes nothing held since.
        if (!order.lines.is_array()
            || !std::all_of(order.lines.begin(), order.lines.end(), [](const Json &line) { return line.is_object(); })) {
            throw AppException(QStringLiteral("Queued order %1 holds no list of lines.").arg(id));
        }
        save.loaded.clear();
        save.lines = WaiterCartItem::fromOrderLines(order.lines);
        save.version.reset();
    }
    // A rewritten save is kept before it goes, so a crash re-sends that body under its key.
    RestaurantOrderQueue &queue = m_queue;
    auto saving = TableOrderSaving::save(m_api, save, [&queue, id](const TableOrderSave &rewritten) -> QCoro::Task<> {
        auto rewriting = queue.rewriteSave(id, rewritten);
        co_await std::move(rewriting);
    });
    TableOrderSaving::Saved saved = co_await std::move(saving);
    co_return ReplayedSave{std::move(saved.reply), save.idempotencyKey, saved.invoiceId};
}

QCoro::Task<SyncService::ReplayOutcome> SyncService::replayRestaurantOrder(QueuedTableOrder order)
{
    const qint64 id = order.id;
    const qint64 tableId = order.save.tableId;
    const std::optional<ReplaySteps> steps = replayStepsOf(order.action);
    if (!steps) {
        co_return ReplayOutcome::Pending;
    }
    const QPointer<SyncService> self(this);
    QString reason;
    bool billChanged = false;
    try {
        // The version the kitchen steps name: the one the save made.
        QByteArray version = order.save.version.value_or(QByteArray());
        QString rowKey = order.save.idempotencyKey;
        // The bill the kitchen steps are for: the one the save landed on.
        std::optional<qint64> bill = order.save.keyed ? order.save.invoiceId : std::nullopt;
        if (steps->save) {
            auto saving = replaySave(order);
            ReplayedSave saved = co_await std::move(saving);
            rowKey = saved.key;
            if (!self || !JsonText::isTrue(jsonMember(saved.reply.body, "success"))) {
                co_return ReplayOutcome::Pending;
            }
            version = saved.reply.etag;
            bill = saved.invoiceId;
            if (steps->kitchen) {
                // Saved: from now on only the kitchen call is owed, so the lines are never saved twice.
                co_await m_queue.markSaved(id, version, bill);
                if (!self) {
                    co_return ReplayOutcome::Pending;
                }
            }
        }
        if (steps->kitchen) {
            auto sending = m_api.sendRestaurantToKitchen(tableId, rowKey + QStringLiteral(":kitchen"), version, bill);
            const HttpReply reply = co_await std::move(sending);
            if (!self || !JsonText::isTrue(jsonMember(reply.body, "success"))) {
                co_return ReplayOutcome::Pending;
            }
        }
        if (steps->confirm) {
            bool claimLost = false;
            try {
                auto confirming = m_api.confirmRestaurantKitchenSent(tableId, rowKey + QStringLiteral(":confirm"), version, bill);
                const HttpReply reply = co_await std::move(confirming);
                if (!self || !JsonText::isTrue(jsonMember(reply.body, "success"))) {
                    co_return ReplayOutcome::Pending;
                }
            } catch (const HttpError &error) {
                claimLost = error.status() == 409;
                if (!claimLost) {
                    throw;
                }
            }
            if (claimLost) {
                // The claim lapsed before its confirmation: the back office prints what is still
                // owed itself, marked as possibly printed already.
                auto sending = m_api.sendRestaurantToKitchen(tableId, rowKey + QStringLiteral(":kitchen"), version, bill);
                const HttpReply reply = co_await std::move(sending);
                if (!self || !JsonText::isTrue(jsonMember(reply.body, "success"))) {
                    co_return ReplayOutcome::Pending;
                }
            }
        }
        co_await m_queue.markDelivered(id);
        co_return ReplayOutcome::Delivered;
    } catch (const HttpError &error) {
        const RowRefusal refusal = rowRefusalOf(error);
        if (refusal == RowRefusal::SignIn) {
            co_return ReplayOutcome::SignInNeeded;
        }
        if (refusal == RowRefusal::Passing) {
            co_return ReplayOutcome::Pending;
        }
        reason = Errors::userText(error);
        billChanged = refusal == RowRefusal::BillChanged;
    } catch (...) {
        // Stays pending.
        co_return ReplayOutcome::Pending;
    }
    // Kept with the server's reason for staff to retry or discard; nothing of it is deleted.
    Diagnostics::print(QStringLiteral("Queued order %1 of table %2 refused: %3").arg(id).arg(tableId).arg(reason));
    try {
        auto marking = m_queue.markRefused(id, reason, billChanged ? RestaurantOrderQueue::Refusal::BillChanged
                                                                   : RestaurantOrderQueue::Refusal::Refused);
        co_await std::move(marking);
    } catch (...) {
        co_return ReplayOutcome::Pending;
    }
    co_return ReplayOutcome::Refused;
}

QCoro::Task<bool> SyncService::pull(PullStep pullStep)
{
    const QPointer<SyncService> self(this);
    const bool online = co_await isOnline();
    if (!self || !online) {
        co_return false;
    }
    // The step lives in this frame, which outlasts the pull it hands it to.
    RunningStep step(*this);
    try {
        auto pulling = (this->*pullStep)(&step);
        const bool pulled = co_await std::move(pulling);
        co_return pulled;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> SyncService::syncCategories()
{
    return pull(&SyncService::pullCategories);
}

QCoro::Task<bool> SyncService::pullCategories(const RunningStep *step)
{
    const HttpReply reply = co_await m_api.getRestaurantCategories();
    if (step->serviceGone() || !JsonText::isTrue(jsonMember(reply.body, "success"))) {
        co_return false;
    }
    Rows rows = PulledRows::categories(reply.body);
    co_await m_database.insertCategories(std::move(rows));
    co_return true;
}

QCoro::Task<bool> SyncService::syncProducts()
{
    return pull(&SyncService::pullProducts);
}

QCoro::Task<bool> SyncService::pullProducts(const RunningStep *step)
{
    // The catalogue becomes rows while it is parsed (on a worker when it is large).
    BodyDecoder toRows = [updatedAt = isoNow()](const QByteArray &bytes) {
        return CatalogueReader::read(bytes, updatedAt);
    };
    auto fetching = m_api.getProducts(std::nullopt, std::move(toRows));
    HttpReply reply = co_await std::move(fetching);
    if (step->serviceGone() || reply.status != 200 || !JsonText::isTrue(jsonMember(reply.body, "success"))) {
        co_return false;
    }
    Json &data = reply.body["data"];
    if (!data.is_array()) {
        co_return false;
    }
    Rows rows = PulledRows::products(std::move(data));
    co_await m_database.insertProducts(std::move(rows));
    co_return true;
}

QCoro::Task<bool> SyncService::syncTables()
{
    return pull(&SyncService::pullTables);
}

QCoro::Task<bool> SyncService::pullTables(const RunningStep *step)
{
    const HttpReply reply = co_await m_api.getRestaurantTables();
    if (step->serviceGone() || !JsonText::isTrue(jsonMember(reply.body, "success"))) {
        co_return false;
    }
    Rows rows = PulledRows::tables(reply.body);
    // One transaction: readers never see an empty floor, a failed pull keeps the old one.
    co_await m_database.replaceTables(std::move(rows));
    co_return true;
}
