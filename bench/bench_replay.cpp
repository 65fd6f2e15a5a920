// SPDX-License-Identifier: GPL-3.0-or-later
// Replay throughput: 1,000 queued sales delivered by the sync engine's push to the built back
// office, against the same checkout requests sent one after another by a plain loop in the same
// process (each against a fresh back office, so neither meets the other's invoices). Prints both
// rates and the push's share of the loop's; the goal is at least 80 %.
#include "await_task.h"
#include "backoffice_process.h"
#include "fault_run.h"
#include "fault_till.h"
#include "services/sync_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

constexpr int Sales = 1000;

// A till signed in to a back office of its own.
struct Stand
{
    BackofficeProcess backoffice;
    QTemporaryDir data;
    std::unique_ptr<FaultTill> till;
    qint64 seededInvoices = 0;

    bool start(const Json &seed)
    {
        if (!backoffice.start() || !backoffice.openShift()) {
            return false;
        }
        seededInvoices = FaultRun::lastInvoiceId(backoffice.dataDirectory());
        till = std::make_unique<FaultTill>(backoffice.apiUrl(), data.path(), 15s);
        TestAwait::result(till->api.waitInit());
        return TestAwait::result(till->auth.login(backoffice.apiUrl(), FaultRun::cashierLogin(seed), std::nullopt));
    }

    int booked() const { return FaultRun::bookedSales(backoffice.dataDirectory(), seededInvoices).invoices; }
};

double perSecond(int count, qint64 nanoseconds)
{
    return count * 1e9 / double(nanoseconds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Json seed = BackofficeProcess::seed();
    const FaultRun::Dish product = FaultRun::firstProductOf(seed, std::nullopt);

    // Both run in a real event loop (QCoro::waitFor), as at the counter: a test's polling wait
    // would add its sleeps to every hand-over between threads.

    // The plain loop: the same request the push sends, built once per sale, awaited in turn.
    Stand loop;
    if (!loop.start(seed)) {
        std::fputs("the back office did not start\n", stderr);
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    for (int number = 1; number <= Sales; ++number) {
        const Json body{{"phone", FaultRun::saleTag(number).toStdString()}, {"email", nullptr},
                        {"payment_method", "Cash"}, {"tender_amount", product.price}, {"send_receipt", false},
                        {"discount_type", "fixed"}, {"discount_value", 0},
                        {"items", Json::array({{{"id", product.id}, {"quantity", 1}}})}};
        QCoro::waitFor(loop.till->api.checkout(body, QUuid::createUuid().toString(QUuid::WithoutBraces)));
    }
    const qint64 loopTime = clock.nsecsElapsed();

    // The push: the same sales queued first (not timed), then delivered by one pass.
    Stand push;
    if (!push.start(seed)) {
        std::fputs("the back office did not start\n", stderr);
        return 1;
    }
    for (int number = 1; number <= Sales; ++number) {
        FaultRun::queueSale(push.till->database, number, product);
    }
    SyncService sync(push.till->api, push.till->database, push.till->restaurantQueue, push.till->connectivity);
    clock.restart();
    QCoro::waitFor(sync.syncOrders());
    const qint64 pushTime = clock.nsecsElapsed();
    const int left = int(TestAwait::result(push.till->database.getPendingOrders()).size());

    const double loopRate = perSecond(Sales, loopTime);
    const double pushRate = perSecond(Sales, pushTime);
    std::printf("Replay of %d queued sales to the back office on loopback\n", Sales);
    std::printf("  plain loop: %7.1f sales/s (%d booked)\n", loopRate, loop.booked());
    std::printf("  sync push:  %7.1f sales/s (%d booked, %d left queued)\n", pushRate, push.booked(), left);
    std::printf("  push / loop: %.0f %% (goal: at least 80 %%)\n", 100 * pushRate / loopRate);
    return left == 0 && push.booked() == Sales ? 0 : 1;
}
