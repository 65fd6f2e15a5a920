// SPDX-License-Identifier: GPL-3.0-or-later
// Sends a table's order to the kitchen from the table order screen's state, over and over:
// the server (on loopback) hands out tickets for eight printers on 127.0.0.1. Three cases,
// each with one printer of the eight at fault and the others ready: one on a closed port that
// refuses, one that takes jobs and never answers a status request, one out of paper. The
// printer error dialog is answered "Submit Anyway" and the success dialog closed the moment
// each opens. Prints the wall time of a send from "To Kitchen" to the success dialog, split at
// the printer dialog, and the print step alone.
#include "app_services.h"
#include "keystrokes.h"
#include "loopback_printer.h"
#include "screens/table/restaurant_table_screen_state.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kTable = 1;
constexpr qint64 kProduct = 10;
constexpr int kPrinters = 8;
constexpr int kRounds = 20;
const QString kTablePath = QStringLiteral("/api/restaurant/tables/1");

// A kitchen ticket of a dozen lines, as ESC/POS bytes: initialise, text, feed and cut.
QByteArray ticket(int department)
{
    QByteArray bytes("\x1b@KITCHEN ");
    bytes += QByteArray::number(department) + "\nTable T1   Order #42\n";
    for (int line = 1; line <= 12; ++line) {
        bytes += QByteArray::number(line % 3 + 1) + " x Grilled Chicken Rice (Regular)\n   Note: no chilli\n";
    }
    return bytes + "\n\n\n\x1dV\x41\x03";
}

Json tableDetails()
{
    const Json menu = Json::array({{{"id", kProduct}, {"name", "Grilled Chicken Rice"}, {"price", 12.5},
                                    {"product_category_id", 1}}});
    return {{"success", true},
            {"data",
             {{"categories", Json::array({{{"id", 1}, {"name", "Mains"}}})},
              {"products", menu},
              {"cart", Json::array()},
              {"invoice_id", nullptr},
              {"floor_tables", Json::array()}}}};
}

// The fifth printer of each case.
enum class Fault { Refusing, Silent, PaperOut };

struct Case
{
    Fault fault;
    const char *title;
};

struct Figures
{
    std::vector<double> send;
    std::vector<double> toPrinterDialog;
    std::vector<double> afterPrinterDialog;
    std::vector<double> printStep;
    bool dialogExpected = true;
};

void printLine(const char *what, const std::vector<double> &values)
{
    std::printf("  %-44s median %8.2f ms, longest %8.2f ms\n", what, median(values), longest(values));
}

QCoro::Task<> measure(RestaurantTableScreenState *state, Json payloads, Figures *figures)
{
    QElapsedTimer timer;
    // Its connections end with this run.
    QObject listener;
    double printerDialogAt = 0;
    QObject::connect(state, &RestaurantTableScreenState::printerErrorRequested, &listener,
                     [&](KitchenPrinterErrorDialogState *dialog) {
                         printerDialogAt = elapsedMs(timer);
                         dialog->submitAnyway();
                     });
    const bool dialogExpected = figures->dialogExpected;
    double successAt = 0;
    QObject::connect(state, &RestaurantTableScreenState::messageRequested, &listener, [&](MessageDialogState *dialog) {
        successAt = elapsedMs(timer);
        dialog->dismiss();
    });
    for (int round = 0; round < kRounds; ++round) {
        state->addProduct(kProduct);
        printerDialogAt = successAt = 0;
        timer.start();
        auto sending = state->saveAndSendToKitchen();
        co_await std::move(sending);
        if ((printerDialogAt == 0) == dialogExpected || successAt == 0) {
            std::fprintf(stderr, "round %d: the send did not end with its dialogs\n", round);
            co_return;
        }
        figures->send.push_back(successAt);
        if (dialogExpected) {
            figures->toPrinterDialog.push_back(printerDialogAt);
            figures->afterPrinterDialog.push_back(successAt - printerDialogAt);
        }
    }
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        auto printing = state->kitchen().printWithRetry(payloads);
        co_await std::move(printing);
        figures->printStep.push_back(elapsedMs(timer));
    }
}

// One case: its printers, its rounds, its figures; false when a round went wrong.
bool runCase(QCoreApplication &app, const Case &benchCase)
{
    AppServices services;
    std::vector<std::unique_ptr<LoopbackPrinter>> printers;
    LoopbackPrinter *faulty = nullptr;
    Json payloads = Json::array();
    for (int department = 1; department <= kPrinters; ++department) {
        quint16 port = 0;
        if (department == 5 && benchCase.fault == Fault::Refusing) {
            port = closedLoopbackPort();
        } else {
            LoopbackPrinter::StatusAnswers answers;
            if (department == 5) {
                answers = benchCase.fault == Fault::Silent ? LoopbackPrinter::StatusAnswers::silent()
                                                           : LoopbackPrinter::StatusAnswers::paperOut();
            }
            printers.push_back(std::make_unique<LoopbackPrinter>(0, answers));
            port = printers.back()->port();
            if (department == 5) {
                faulty = printers.back().get();
            }
        }
        payloads.push_back({{"department", "Department " + std::to_string(department)},
                            {"ip", "127.0.0.1"},
                            {"port", port},
                            {"data_base64", ticket(department).toBase64().toStdString()}});
    }
    services.server.setHandler([&payloads](const RecordedRequest &request) {
        if (request.path == kTablePath) {
            return ScriptedReply{.body = tableDetails()};
        }
        if (request.path == kTablePath + QStringLiteral("/kitchen/payloads")) {
            return ScriptedReply{.body = {{"success", true}, {"print_payloads", payloads}}};
        }
        return ScriptedReply{}; // save and confirm
    });
    RestaurantTableScreenState state(*services.api, *services.pos, *services.database, *services.restaurantQueue,
                                     *services.display, services.navigator,
                                     LocalKitchenPrinterService::Limits{});
    state.setTableId(kTable);
    state.setTableName(QStringLiteral("T1"));

    Figures figures;
    figures.dialogExpected = benchCase.fault != Fault::Silent;
    // In the application's own event loop: a test's polling wait would add its naps to every
    // hop between the steps.
    auto running = [&]() -> QCoro::Task<> {
        auto loading = state.loadTableDataTask();
        co_await std::move(loading);
        auto measuring = measure(&state, payloads, &figures);
        co_await std::move(measuring);
    };
    QCoro::connect(running(), &app, [&app] { app.quit(); });
    app.exec();
    if (figures.send.size() != std::size_t(kRounds) || figures.printStep.size() != std::size_t(kRounds)) {
        return false;
    }
    std::printf("kitchen send: %d printers on 127.0.0.1, %s; %d rounds\n", kPrinters, benchCase.title, kRounds);
    printLine("send, \"To Kitchen\" to the success dialog:", figures.send);
    if (figures.dialogExpected) {
        printLine("  up to the printer dialog:", figures.toPrinterDialog);
        printLine("  after \"Submit Anyway\":", figures.afterPrinterDialog);
    }
    printLine("print step alone (8 payloads):", figures.printStep);
    if (benchCase.fault == Fault::PaperOut) {
        // Every connection to it ended without a byte of its ticket.
        const bool nothingSent = std::all_of(faulty->jobs.begin(), faulty->jobs.end(),
                                             [](const QByteArray &job) { return job.isEmpty(); });
        std::printf("  ticket bytes sent to the printer out of paper: %s\n", nothingSent ? "none" : "SOME");
        return nothingSent;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Case cases[] = {{Fault::Refusing, "one refusing"},
                          {Fault::Silent, "one never answering status requests"},
                          {Fault::PaperOut, "one out of paper"}};
    for (const Case &benchCase : cases) {
        if (!runCase(app, benchCase)) {
            return 1;
        }
    }
    return 0;
}
