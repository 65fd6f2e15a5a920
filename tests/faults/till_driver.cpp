// SPDX-License-Identifier: GPL-3.0-or-later
// A till that makes numbered retail sales, or numbered kitchen sends from one table, against a
// back office, for the crash test: it may be killed at any instruction and started again on the
// same data folder.
//
//   till_driver --api URL --login STAFF --data DIR --journal FILE --sales N
//       signs in, pulls the catalogue and sells one product per sale until the journal holds N
//       acknowledged sales. Sale numbers go on in the journal across restarts.
//   till_driver ... --sales N --table ID --dish ID
//       the same with kitchen sends: each adds the dish to the table with the note "K<n>" and
//       saves and sends it to the kitchen.
//   till_driver ... --sales N --table ID --dish ID --till A --seed S
//       one of several tills on one table: operation n adds the dish with the note "A<n>" and
//       holds it, sends it, or also gives an earlier held line of this till one unit more and
//       holds (FaultRun::tableOperation); the journal gets "target <n> <note>" before such an
//       edit goes out.
//   till_driver ... --sales N --table ID --dish ID --till A --seed S --comment TEXT
//       the same with identical lines: every line gets that comment, the journal names each line
//       this till adds by its key ("key <n> <line_uuid>") and the line an edit gives one unit
//       more ("target <n> <line_uuid>"), so that lines are followed by key, not by note.
//   till_driver --api URL --login STAFF --data DIR --drain
//       delivers what is still queued and exits 0 once nothing is (2 when it stays queued).
//
// --timeout-ms sets the limit of one request (15 s by default); --password-env names a variable
// holding the password of the login; --open-display opens the customer display after sign-in.
//
// Each sale carries its number as the customer's phone ("F<number>"), so the back office's
// invoices name the sale they book. The journal gets "attempt <n>" before the sale or send starts
// and "ack <n>" only after it returned done or queued, each in one write, and the same lines go to
// standard output for the supervisor to time its kills by.

#include "app/app_config.h"
#include "core/delay.h"
#include "fault_run.h"
#include "fault_till.h"
#include "navigation/navigator.h"
#include "screens/table/restaurant_table_screen_state.h"
#include "screens/table/table_kitchen_dispatch.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Lost replies are expected here: each step is tried again this often before the driver gives up.
constexpr int Attempts = 30;
constexpr std::chrono::milliseconds Pause(200);

struct Options
{
    QString apiUrl;
    QString login;
    std::optional<QString> password;
    bool openDisplay = false;
    QString dataDirectory;
    QString journalPath;
    int sales = 0;
    // Kitchen sends from this table instead of sales, of this dish.
    std::optional<qint64> tableId;
    qint64 dishId = 0;
    // One of several tills on the table, mixing operations: its letter and the run's seed.
    std::optional<QString> till;
    quint32 seed = 0;
    // Every line with this comment, followed by its key.
    std::optional<QString> comment;
    bool drain = false;
    std::chrono::milliseconds httpTimeout = ApiConfig{}.httpTimeout;
};

// The highest sale number the journal has seen and how many sales it acknowledged.
struct JournalState
{
    int lastNumber = 0;
    int acknowledged = 0;
};

JournalState readJournal(const QString &path)
{
    JournalState state;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return state;
    }
    while (!file.atEnd()) {
        const QList<QByteArray> words = file.readLine().trimmed().split(' ');
        if (words.size() != 2) {
            continue;
        }
        state.lastNumber = std::max(state.lastNumber, words.at(1).toInt());
        if (words.at(0) == "ack") {
            ++state.acknowledged;
        }
    }
    return state;
}

class Journal
{
public:
    explicit Journal(const QString &path)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::Append | QIODevice::Unbuffered)) {
            qFatal("cannot open the journal %s", qPrintable(path));
        }
    }

    // One write per line: a kill leaves the line whole or absent.
    void write(const char *what, int number)
    {
        const QByteArray line = QByteArray(what) + ' ' + QByteArray::number(number) + '\n';
        if (m_file.write(line) != line.size()) {
            qFatal("cannot write the journal");
        }
        std::fputs(line.constData(), stdout);
        std::fflush(stdout);
    }

private:
    QFile m_file;
};

// A line of its own beside the numbered ones, in one write.
void journalLine(const QString &path, const QByteArray &what, int number, const QString &about)
{
    QFile journal(path);
    const QByteArray line = what + ' ' + QByteArray::number(number) + ' ' + about.toUtf8() + '\n';
    if (!journal.open(QIODevice::Append | QIODevice::Unbuffered) || journal.write(line) != line.size()) {
        qFatal("cannot write the journal");
    }
}

// The keys of the lines this till added, as its journal names them.
QSet<QString> journaledKeys(const QString &path)
{
    QSet<QString> keys;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QList<QByteArray> words = file.readLine().trimmed().split(' ');
            if (words.size() == 3 && words.at(0) == "key") {
                keys << QString::fromUtf8(words.at(2));
            }
        }
    }
    return keys;
}

// Numbered pieces of work until the journal holds `count` acknowledgements, numbers going on from
// the journal's last; 1 as soon as a piece fails, else 0.
QCoro::Task<int> workThrough(const QString &journalPath, int count, std::function<QCoro::Task<bool>(int)> piece)
{
    Journal journal(journalPath);
    JournalState state = readJournal(journalPath);
    while (state.acknowledged < count) {
        const int number = ++state.lastNumber;
        journal.write("attempt", number);
        auto doing = piece(number);
        const bool done = co_await std::move(doing);
        if (!done) {
            co_return 1;
        }
        journal.write("ack", number);
        ++state.acknowledged;
    }
    co_return 0;
}

QCoro::Task<int> sell(FaultTill &till, const Options &options)
{
    for (int attempt = 0; attempt < Attempts && till.pos.products().empty(); ++attempt) {
        co_await till.pos.fetchProducts();
    }
    const std::vector<Product> catalogue = till.pos.products();
    if (catalogue.empty()) {
        std::fputs("no product to sell\n", stderr);
        co_return 1;
    }
    auto selling = workThrough(options.journalPath, options.sales, [&till, &catalogue](int number) -> QCoro::Task<bool> {
        const Product &product = catalogue.at(static_cast<size_t>(number) % catalogue.size());
        till.pos.addToCart(product);
        auto checkout = till.pos.checkout(QStringLiteral("fixed"), std::nullopt, QStringLiteral("Cash"),
                                          FaultRun::saleTag(number), false, 0, product.price);
        const std::optional<Json> result = co_await std::move(checkout);
        if (!result) {
            std::fprintf(stderr, "sale %d was refused\n", number);
        }
        co_return result.has_value();
    });
    const int status = co_await std::move(selling);
    co_return status;
}

// The table's screen as a waiter uses it: each dialog answered as soon as it opens, the
// success dialog and the notices kept as the outcome of the send.
class Waiter : public QObject
{
public:
    Waiter(FaultTill &till, qint64 tableId)
        : m_navigator(nullptr)
        , m_table(till.api, till.pos, till.database, till.restaurantQueue, till.display, m_navigator,
                  LocalKitchenPrinterService::Limits{})
    {
        m_table.setTableId(tableId);
        m_table.setTableName(QString::number(tableId));
        connect(&m_table, &RestaurantTableScreenState::itemCommentRequested, this,
                [this](ItemCommentDialogState *dialog) { dialog->save(m_note); }, Qt::QueuedConnection);
        connect(&m_table, &RestaurantTableScreenState::messageRequested, this,
                [this](MessageDialogState *dialog) {
                    m_outcomes << dialog->text();
                    dialog->dismiss();
                },
                Qt::QueuedConnection);
        // The printers are the back office's and stay up: a failed ticket is tried again.
        connect(&m_table, &RestaurantTableScreenState::printerErrorRequested, this,
                [](KitchenPrinterErrorDialogState *dialog) { dialog->retryFailed(); }, Qt::QueuedConnection);
        connect(&m_table, &RestaurantTableScreenState::notice, this,
                [this](const QString &text) { m_outcomes << text; });
    }

    // Until the menu holds the dish: a lost reply leaves the screen without one.
    QCoro::Task<bool> open(qint64 dishId)
    {
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            co_await m_table.loadTableDataTask();
            const auto &menu = m_table.products();
            if (std::any_of(menu.begin(), menu.end(), [dishId](const WaiterProduct &product) { return product.id == dishId; })) {
                co_return true;
            }
            co_await waitFor(Pause);
        }
        co_return false;
    }

    // Told the new line's key before it goes out.
    using Added = std::function<void(const QString &lineUuid)>;

    // The dish with that note, sent; true when the screen said it was sent, queued, or kept
    // refused because its bill was closed or moved meanwhile.
    QCoro::Task<bool> send(qint64 dishId, const QString &note, const Added &added = {})
    {
        co_await addWithNote(dishId, note, added);
        m_outcomes.clear();
        co_await m_table.saveAndSendToKitchen();
        const bool sent = std::any_of(m_outcomes.begin(), m_outcomes.end(), [](const QString &outcome) {
            return outcome.startsWith(QStringLiteral("Done sent."))
                || outcome == QStringLiteral("Offline: Order queued for kitchen. It will sync automatically.")
                || outcome == TableKitchenDispatch::claimedElsewhereNotice() || keptRefused(outcome);
        });
        if (!sent) {
            std::fprintf(stderr, "send %s ended with: %s\n", qPrintable(note), qPrintable(outcomesText()));
        }
        co_return sent;
    }

    // The dish with that note, held; with a line of this till's (`own` tells) one unit more
    // first when asked, named to `edited` before. True when the screen said held, queued, or
    // kept refused because its bill was closed or moved meanwhile.
    QCoro::Task<bool> hold(qint64 dishId, const QString &note, const std::function<bool(const WaiterCartItem &)> &own = {},
                           const std::function<void(const WaiterCartItem &)> &edited = {}, const Added &added = {})
    {
        if (own) {
            const auto &cart = m_table.cart();
            const auto line = std::find_if(cart.begin(), cart.end(),
                                           [&own](const WaiterCartItem &each) { return each.isEditable() && own(each); });
            if (line != cart.end()) {
                edited(*line);
                m_table.changeQuantity(line->lineKey, +1);
            }
        }
        co_await addWithNote(dishId, note, added);
        m_outcomes.clear();
        co_await m_table.holdOrderTask();
        const bool held = std::any_of(m_outcomes.begin(), m_outcomes.end(), [](const QString &outcome) {
            // A save named line by line may come back with notes after its notice.
            return outcome.startsWith(QStringLiteral("Order held successfully.")) || outcome == TableKitchenDispatch::mergedNotice()
                || outcome == QStringLiteral("Offline: Order held locally. It will sync automatically.") || keptRefused(outcome);
        });
        if (!held) {
            std::fprintf(stderr, "hold %s ended with: %s\n", qPrintable(note), qPrintable(outcomesText()));
        }
        co_return held;
    }

private:
    QString outcomesText() const
    {
        return m_outcomes.isEmpty() ? QStringLiteral("nothing") : m_outcomes.join(QStringLiteral(" | "));
    }

    // What the screen says when it keeps an order its bill no longer takes.
    static bool keptRefused(const QString &outcome)
    {
        return outcome.contains(QStringLiteral("The order waits under the queued orders on the floor"));
    }

    QCoro::Task<> addWithNote(qint64 dishId, const QString &note, const Added &added)
    {
        m_table.addProduct(dishId);
        if (added) {
            added(m_table.cart().front().lineUuid);
        }
        m_note = note;
        co_await m_table.editItemNote(m_table.cart().front().lineKey);
    }

    Navigator m_navigator;
    RestaurantTableScreenState m_table;
    QString m_note;
    // What the screen said since the operation began: a reload that falls back to the local
    // menu says so after the operation's own outcome.
    QStringList m_outcomes;
};

// Operation `number` with identical lines: the till knows its own by key, and the journal names
// each key. A waiter takes a moment between orders, in which the till's queued orders of the
// table go out (a few tries at most): the tills do not race through the run while a killed
// till's kitchen claim holds the others' orders back.
QCoro::Task<bool> onIdenticalLines(FaultTill &till, Waiter &waiter, const Options &options, QSet<QString> &ownKeys, int number)
{
    constexpr int CatchUpTries = 3;
    for (int attempt = 0; attempt < CatchUpTries; ++attempt) {
        const bool delivered = co_await till.restaurantQueue.deliverFor(*options.tableId);
        if (delivered) {
            break;
        }
        co_await waitFor(Pause);
    }
    const Waiter::Added added = [&options, &ownKeys, number](const QString &lineUuid) {
        journalLine(options.journalPath, "key", number, lineUuid);
        ownKeys << lineUuid;
    };
    bool done = false;
    switch (FaultRun::tableOperation(options.seed, number)) {
    case FaultRun::TableOperation::Send:
        done = co_await waiter.send(options.dishId, *options.comment, added);
        break;
    case FaultRun::TableOperation::EditAndHold:
        done = co_await waiter.hold(
            options.dishId, *options.comment, [&ownKeys](const WaiterCartItem &line) { return ownKeys.contains(line.lineUuid); },
            [&options, number](const WaiterCartItem &line) { journalLine(options.journalPath, "target", number, line.lineUuid); },
            added);
        break;
    case FaultRun::TableOperation::Hold:
        done = co_await waiter.hold(options.dishId, *options.comment, {}, {}, added);
        break;
    }
    co_return done;
}

QCoro::Task<int> sendToKitchen(FaultTill &till, const Options &options)
{
    Waiter waiter(till, *options.tableId);
    const bool opened = co_await waiter.open(options.dishId);
    if (!opened) {
        std::fputs("the table's menu never came\n", stderr);
        co_return 1;
    }
    // The keys of this till's lines, across its restarts.
    QSet<QString> ownKeys = journaledKeys(options.journalPath);
    auto sending = workThrough(options.journalPath, options.sales, [&till, &waiter, &options, &ownKeys](int number) {
        if (!options.till) {
            return waiter.send(options.dishId, FaultRun::sendTag(number));
        }
        const QString tag = FaultRun::tillTag(*options.till, number);
        if (options.comment) {
            return onIdenticalLines(till, waiter, options, ownKeys, number);
        }
        switch (FaultRun::tableOperation(options.seed, number)) {
        case FaultRun::TableOperation::Send:
            return waiter.send(options.dishId, tag);
        case FaultRun::TableOperation::EditAndHold:
            // Which line it gives a unit more, for the test to count the units.
            return waiter.hold(
                options.dishId, tag,
                [&options](const WaiterCartItem &line) { return line.note.value_or(QString()).startsWith(*options.till); },
                [&options, number](const WaiterCartItem &line) {
                    journalLine(options.journalPath, "target", number, *line.note);
                });
        case FaultRun::TableOperation::Hold:
            break;
        }
        return waiter.hold(options.dishId, tag);
    });
    const int status = co_await std::move(sending);
    co_return status;
}

QCoro::Task<int> drain(FaultTill &till)
{
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        co_await till.pos.forceSync();
        const Rows sales = co_await till.database.getPendingOrders();
        const Rows sends = co_await till.restaurantQueue.pendingRows();
        if (sales.empty() && sends.empty()) {
            co_return 0;
        }
        co_await waitFor(Pause);
    }
    co_return 2;
}

QCoro::Task<> run(const Options &options)
{
    int status = 1;
    try {
        FaultTill till(options.apiUrl, options.dataDirectory, options.httpTimeout);
        co_await till.api.waitInit();
        bool signedIn = false;
        for (int attempt = 0; attempt < Attempts && !signedIn; ++attempt) {
            auto signingIn = till.auth.login(options.apiUrl, options.login, options.password);
            signedIn = co_await std::move(signingIn);
        }
        if (signedIn && options.openDisplay) {
            co_await till.display.toggleCustomerDisplay();
        }
        if (!signedIn) {
            std::fputs("sign-in failed\n", stderr);
        } else if (options.drain) {
            status = co_await drain(till);
        } else if (options.tableId) {
            status = co_await sendToKitchen(till, options);
        } else {
            status = co_await sell(till, options);
        }
        // A delivery still under way (waiting out another terminal's kitchen claim, say) uses
        // the till's parts when it resumes: they outlive it.
        for (int waited = 0; till.pos.syncService().isSyncing() && waited < Attempts * 10; ++waited) {
            co_await waitFor(Pause);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    QCoreApplication::exit(status);
}

Options parse(const QCoreApplication &app)
{
    QCommandLineParser parser;
    const QCommandLineOption api(QStringLiteral("api"), QStringLiteral("Back office API URL."), QStringLiteral("url"));
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("Staff id."), QStringLiteral("id"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Terminal data folder."), QStringLiteral("dir"));
    const QCommandLineOption journal(QStringLiteral("journal"), QStringLiteral("Sale journal."), QStringLiteral("file"));
    const QCommandLineOption sales(QStringLiteral("sales"), QStringLiteral("Sales to acknowledge."), QStringLiteral("n"));
    const QCommandLineOption drain(QStringLiteral("drain"), QStringLiteral("Deliver the queue and exit."));
    const QCommandLineOption timeout(QStringLiteral("timeout-ms"), QStringLiteral("Limit of one request."), QStringLiteral("ms"));
    const QCommandLineOption password(QStringLiteral("password-env"), QStringLiteral("Variable holding the password."),
                                      QStringLiteral("name"));
    const QCommandLineOption display(QStringLiteral("open-display"), QStringLiteral("Open the customer display first."));
    const QCommandLineOption table(QStringLiteral("table"), QStringLiteral("Send to the kitchen from this table."), QStringLiteral("id"));
    const QCommandLineOption dish(QStringLiteral("dish"), QStringLiteral("The product each send carries."), QStringLiteral("id"));
    const QCommandLineOption till(QStringLiteral("till"), QStringLiteral("This till's letter among several."), QStringLiteral("letter"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("The run's seed."), QStringLiteral("n"));
    const QCommandLineOption comment(QStringLiteral("comment"), QStringLiteral("Every line's comment, lines followed by key."),
                                     QStringLiteral("text"));
    parser.addOptions({api, login, data, journal, sales, drain, timeout, password, display, table, dish, till, seed, comment});
    parser.process(app);
    Options options;
    options.apiUrl = parser.value(api);
    options.login = parser.value(login);
    options.dataDirectory = parser.value(data);
    options.journalPath = parser.value(journal);
    options.sales = parser.value(sales).toInt();
    options.drain = parser.isSet(drain);
    if (parser.isSet(password)) {
        options.password = qEnvironmentVariable(parser.value(password).toLocal8Bit().constData());
    }
    options.openDisplay = parser.isSet(display);
    if (parser.isSet(table)) {
        options.tableId = parser.value(table).toLongLong();
        options.dishId = parser.value(dish).toLongLong();
    }
    if (parser.isSet(till)) {
        options.till = parser.value(till);
        options.seed = parser.value(seed).toUInt();
        if (parser.isSet(comment)) {
            options.comment = parser.value(comment);
        }
    }
    if (parser.isSet(timeout)) {
        options.httpTimeout = std::chrono::milliseconds(parser.value(timeout).toInt());
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const Options options = parse(app);
    // Everything the till writes stays in its data folder: the database, the display's debug
    // file and, as at the counter, the settings file.
    qputenv("TALLYVANE_DATA_DIR", options.dataDirectory.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(options.dataDirectory).filePath(QStringLiteral("config")).toLocal8Bit());
    const AppConfig config;
    QTimer::singleShot(0, &app, [&options] { run(options); });
    return app.exec();
}
