// A till that makes numbered retail sales against a back office, for the crash test: it may be
// killed at any instruction and started again on the same data folder.
//
//   sale_driver --api URL --login STAFF --data DIR --journal FILE --sales N
//       signs in, pulls the catalogue and sells one product per sale until the journal holds N
//       acknowledged sales. Sale numbers go on in the journal across restarts.
//   sale_driver --api URL --login STAFF --data DIR --drain
//       delivers what is still queued and exits 0 once nothing is (2 when it stays queued).
//
// --timeout-ms sets the limit of one request (15 s by default); --password-env names a variable
// holding the password of the login; --open-display opens the customer display after sign-in.
//
// Each sale carries its number as the customer's phone ("F<number>"), so the back office's
// invoices name the sale they book. The journal gets "attempt <n>" before the sale starts and
// "ack <n>" only after checkout returned it, each in one write, and the same lines go to standard
// output for the supervisor to time its kills by.

#include "app/app_config.h"
#include "core/delay.h"
#include "fault_run.h"
#include "fault_till.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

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
    Journal journal(options.journalPath);
    JournalState state = readJournal(options.journalPath);
    while (state.acknowledged < options.sales) {
        const int number = ++state.lastNumber;
        journal.write("attempt", number);
        const Product &product = catalogue.at(static_cast<size_t>(number) % catalogue.size());
        till.pos.addToCart(product);
        auto checkout = till.pos.checkout(QStringLiteral("fixed"), std::nullopt, QStringLiteral("Cash"),
                                          FaultRun::saleTag(number), false, 0, product.price);
        const std::optional<Json> result = co_await std::move(checkout);
        if (!result) {
            std::fprintf(stderr, "sale %d was refused\n", number);
            co_return 1;
        }
        journal.write("ack", number);
        ++state.acknowledged;
    }
    co_return 0;
}

QCoro::Task<int> drain(FaultTill &till)
{
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        co_await till.pos.forceSync();
        const Rows queued = co_await till.database.getPendingOrders();
        if (queued.empty()) {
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
        co_await till.api._waitInit();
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
        } else {
            status = co_await sell(till, options);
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
    parser.addOptions({api, login, data, journal, sales, drain, timeout, password, display});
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
