// Sends a table's order to the kitchen from the table order screen's state, over and over:
// the server (on loopback) hands out tickets for eight printers on 127.0.0.1, seven of them
// listening and one on a closed port that refuses. The printer error dialog is answered
// "Submit Anyway" and the success dialog closed the moment each opens. Prints the wall time
// of a send from "To Kitchen" to the success dialog, split at the printer dialog, and the
// print step alone (eight payloads, one refused).
#include "app_services.h"
#include "keystrokes.h"
#include "loopback_printer.h"
#include "screens/table/restaurant_table_screen_state.h"

#include <QCoreApplication>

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

struct Figures
{
    std::vector<double> send;
    std::vector<double> toPrinterDialog;
    std::vector<double> afterPrinterDialog;
    std::vector<double> printStep;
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
    double successAt = 0;
    QObject::connect(state, &RestaurantTableScreenState::messageRequested, &listener, [&](MessageDialogState *dialog) {
        successAt = elapsedMs(timer);
        dialog->dismiss();
    });
    for (int round = 0; round < kRounds; ++round) {
        state->addProduct(kProduct);
        printerDialogAt = successAt = 0;
        timer.start();
        auto sending = state->_saveAndSendToKitchen();
        co_await std::move(sending);
        if (printerDialogAt == 0 || successAt == 0) {
            std::fprintf(stderr, "round %d: the send did not end with its dialogs\n", round);
            co_return;
        }
        figures->send.push_back(successAt);
        figures->toPrinterDialog.push_back(printerDialogAt);
        figures->afterPrinterDialog.push_back(successAt - printerDialogAt);
    }
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        auto printing = state->kitchen().printWithRetry(payloads);
        co_await std::move(printing);
        figures->printStep.push_back(elapsedMs(timer));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AppServices services;
    std::vector<std::unique_ptr<LoopbackPrinter>> printers;
    Json payloads = Json::array();
    for (int department = 1; department <= kPrinters; ++department) {
        // The fifth printer is off: its port refuses.
        quint16 port = 0;
        if (department == 5) {
            port = closedLoopbackPort();
        } else {
            printers.push_back(std::make_unique<LoopbackPrinter>());
            port = printers.back()->port();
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
    RestaurantTableScreenState state(*services.api, *services.pos, *services.database, *services.display, services.navigator,
                                     LocalKitchenPrinterService::Limits{});
    state.setTableId(kTable);
    state.setTableName(QStringLiteral("T1"));

    Figures figures;
    // In the application's own event loop: a test's polling wait would add its naps to every
    // hop between the steps.
    auto running = [&]() -> QCoro::Task<> {
        auto loading = state._loadTableData();
        co_await std::move(loading);
        auto measuring = measure(&state, payloads, &figures);
        co_await std::move(measuring);
    };
    QCoro::connect(running(), &app, [&app] { app.quit(); });
    app.exec();
    if (figures.send.size() != std::size_t(kRounds) || figures.printStep.size() != std::size_t(kRounds)) {
        return 1;
    }
    std::printf("kitchen send: %d printers on 127.0.0.1, one refusing; %d rounds\n", kPrinters, kRounds);
    printLine("send, \"To Kitchen\" to the success dialog:", figures.send);
    printLine("  up to the printer dialog:", figures.toPrinterDialog);
    printLine("  after \"Submit Anyway\":", figures.afterPrinterDialog);
    printLine("print step alone (8 payloads, one refused):", figures.printStep);
    return 0;
}
