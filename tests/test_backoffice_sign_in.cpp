// SPDX-License-Identifier: GPL-3.0-or-later
// The back office's sign-in on its own, over a database made from the seed: token expiry and
// the throttle on a clock of the test's, and the password checks through a hasher that records
// them and can hold them.
#include "auth_service.h"
#include "backoffice_database.h"
#include "json_compare.h"
#include "password_hasher.h"
#include "seed_loader.h"

#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Checks passwords as the server does, and records each check: the stored hash it was
// against and the thread it ran on. With a gate, each check waits for the gate first.
class RecordingHasher : public PasswordHasher
{
public:
    bool verify(const QString &password, const QString &stored) const override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_checked << stored;
            m_threads << QThread::currentThread();
        }
        if (QSemaphore *gate = m_gate.load()) {
            gate->acquire();
        }
        return PasswordHasher::verify(password, stored);
    }

    QStringList checked() const
    {
        QMutexLocker lock(&m_mutex);
        return m_checked;
    }
    QList<QThread *> threads() const
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }
    void setGate(QSemaphore *gate) { m_gate = gate; }

private:
    mutable QMutex m_mutex;
    mutable QStringList m_checked;
    mutable QList<QThread *> m_threads;
    std::atomic<QSemaphore *> m_gate = nullptr;
};

const QString Terminal = QStringLiteral("192.0.2.10");
const QString ManagerEmail = QStringLiteral("manager@tallyvane.test");
const QString ManagerPassword = QStringLiteral("Bistro-Demo-2024");

Json credentials(const QString &login, const std::optional<QString> &password = std::nullopt)
{
    Json body = {{"login", login.toStdString()}};
    if (password) {
        body["password"] = password->toStdString();
    }
    return body;
}

// "pbkdf2-sha256$<iterations>$..." -> the iterations: what a check costs.
QString costOf(const QString &hash)
{
    return hash.section(QLatin1Char('$'), 0, 1);
}

} // namespace

class TestBackofficeSignIn : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<BackofficeDatabase> m_database;
    RecordingHasher m_hasher;
    QDateTime m_now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

    std::unique_ptr<AuthService> newService(SignInLimits limits = {})
    {
        return std::make_unique<AuthService>(*m_database, m_hasher, [this] { return m_now; }, limits);
    }

    static ApiReply awaited(QFuture<ApiReply> reply)
    {
        if (!QTest::qWaitFor([&] { return reply.isFinished(); }, 30000)) {
            return {};
        }
        return reply.result();
    }

    static int statusOf(AuthService &auth, const Json &body, const QString &address = Terminal)
    {
        return awaited(auth.login(body, address)).status;
    }

    static QByteArray tokenOf(AuthService &auth, const Json &body)
    {
        const ApiReply reply = awaited(auth.login(body, Terminal));
        return reply.succeeded() ? QByteArray::fromStdString(reply.body.at("token").get<std::string>()) : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        QFile seed(QStringLiteral(TALLYVANE_BACKOFFICE_SEED));
        QVERIFY(seed.open(QIODevice::ReadOnly));
        static int databases = 0;
        m_database = std::make_unique<BackofficeDatabase>(
            m_folder.filePath(QStringLiteral("backoffice-%1.db").arg(++databases)));
        SeedLoader(*m_database, m_hasher).load(Json::parse(seed.readAll().toStdString()));
    }

    void cleanup() { m_database.reset(); }

    void tokensExpireAfterAWorkingDayIdle_data()
    {
        QTest::addColumn<int>("idleSeconds");
        QTest::addColumn<bool>("valid");
        QTest::newRow("used an hour ago") << 3600 << true;
        QTest::newRow("idle a minute short of 12 hours") << 12 * 3600 - 60 << true;
        QTest::newRow("idle 12 hours") << 12 * 3600 << false;
        QTest::newRow("idle a week") << 7 * 24 * 3600 << false;
    }
    void tokensExpireAfterAWorkingDayIdle()
    {
        QFETCH(int, idleSeconds);
        QFETCH(bool, valid);
        const auto auth = newService();
        const QByteArray token = tokenOf(*auth, credentials(QStringLiteral("2001")));
        QVERIFY(auth->userForToken(token));
        m_now = m_now.addSecs(idleSeconds);
        QCOMPARE(auth->userForToken(token).has_value(), valid);
        // Once expired it stays so, even for a server started since.
        QCOMPARE(newService()->userForToken(token).has_value(), valid);
    }

    // Each use starts the idle time again, also across restarts of the server.
    void aTokenInUseStaysValid()
    {
        const QByteArray token = tokenOf(*newService(), credentials(QStringLiteral("1001")));
        for (int day = 0; day < 3; ++day) {
            m_now = m_now.addSecs(11 * 3600);
            const auto restarted = newService();
            const std::optional<StaffUser> user = restarted->userForToken(token);
            QVERIFY(user);
            QCOMPARE(user->staffId, std::optional<QString>(QStringLiteral("1001")));
        }
        m_now = m_now.addSecs(12 * 3600);
        QVERIFY(!newService()->userForToken(token));
    }

    // In use or not, a token lasts a week from its sign-in.
    void tokensLastAWeekHoweverOftenUsed()
    {
        const QByteArray token = tokenOf(*newService(), credentials(QStringLiteral("1001")));
        const QDateTime issued = m_now;
        while (issued.secsTo(m_now.addSecs(11 * 3600)) < AuthService::Lifetime.count()) {
            m_now = m_now.addSecs(11 * 3600);
            QVERIFY(newService()->userForToken(token));
        }
        m_now = issued.addSecs(AuthService::Lifetime.count());
        QVERIFY(!newService()->userForToken(token));
    }

    // Signing in again and again leaves the newest tokens of a member of staff, never more.
    void aMemberOfStaffHoldsALimitedNumberOfTokens()
    {
        const auto auth = newService();
        QList<QByteArray> tokens;
        for (int signIn = 0; signIn < AuthService::MaxTokensPerUser + 5; ++signIn) {
            tokens << tokenOf(*auth, credentials(QStringLiteral("2001")));
        }
        const QByteArray other = tokenOf(*auth, credentials(QStringLiteral("1001")));
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            QCOMPARE(auth->userForToken(tokens.at(i)).has_value(), i >= 5);
        }
        QVERIFY(auth->userForToken(other));
    }

    // Once the limit is reached, each further failure makes a wait twice the last, until a
    // window passes without one after the last wait: then the count starts afresh.
    void waitsGrowWhileTheFailuresGoOn()
    {
        const auto auth = newService();
        const Json wrong = credentials(ManagerEmail, QStringLiteral("guess"));
        for (int failure = 0; failure < 5; ++failure) {
            QCOMPARE(statusOf(*auth, wrong), 401);
        }
        for (const qint64 wait : {15 * 60, 30 * 60, 60 * 60, 120 * 60}) {
            QCOMPARE(awaited(auth->login(wrong, Terminal)).retryAfter, std::optional<qint64>(wait));
            m_now = m_now.addSecs(wait);
            QCOMPARE(statusOf(*auth, wrong), 401);
        }
        m_now = m_now.addSecs(4 * 60 * 60 + 15 * 60);
        for (int failure = 0; failure < 4; ++failure) {
            QCOMPARE(statusOf(*auth, wrong), 401);
        }
        QCOMPARE(statusOf(*auth, wrong), 401);
        QCOMPARE(awaited(auth->login(wrong, Terminal)).retryAfter, std::optional<qint64>(15 * 60));
    }

    // A stranger's guesses from another address leave the account's own till alone; the
    // address's own count still holds for the stranger.
    void aStrangerCannotLockAnAccountOut()
    {
        const auto auth = newService();
        const QString stranger = QStringLiteral("192.0.2.66");
        const Json wrong = credentials(ManagerEmail, QStringLiteral("guess"));
        for (int failure = 0; failure < 5; ++failure) {
            QCOMPARE(statusOf(*auth, wrong, stranger), 401);
        }
        QCOMPARE(statusOf(*auth, credentials(ManagerEmail, ManagerPassword), stranger), 429);
        QCOMPARE(statusOf(*auth, credentials(ManagerEmail, ManagerPassword), Terminal), 200);
    }

    // With as many checks waiting as may, a sign-in that needs one is answered at once; one
    // that needs none still signs in.
    void waitingPasswordChecksAreCapped()
    {
        const auto auth = newService({.waitingChecks = 3});
        QSemaphore gate;
        m_hasher.setGate(&gate);
        QList<QFuture<ApiReply>> waiting;
        for (int address = 1; address <= 3; ++address) {
            waiting << auth->login(credentials(ManagerEmail, QStringLiteral("guess")),
                                   QStringLiteral("192.0.2.%1").arg(address));
        }
        const QFuture<ApiReply> refused = auth->login(credentials(ManagerEmail, ManagerPassword), Terminal);
        QVERIFY(refused.isFinished());
        QCOMPARE(refused.result().status, 429);
        QCOMPARE(refused.result().retryAfter, std::optional<qint64>(1));
        QCOMPARE(statusOf(*auth, credentials(QStringLiteral("2001"))), 200);
        gate.release(3);
        m_hasher.setGate(nullptr);
        for (const QFuture<ApiReply> &each : waiting) {
            QCOMPARE(awaited(each).status, 401);
        }
        QCOMPARE(statusOf(*auth, credentials(ManagerEmail, ManagerPassword)), 200);
    }

    // Five failures a quarter of an hour per account: the sixth try waits until the first of
    // them is a quarter of an hour old, and is not checked at all meanwhile.
    void failedSignInsWaitOnceTheLimitIsReached()
    {
        const auto auth = newService();
        const Json wrong = credentials(ManagerEmail, QStringLiteral("guess"));
        const Json right = credentials(ManagerEmail, ManagerPassword);
        for (int failure = 0; failure < 5; ++failure) {
            QCOMPARE(statusOf(*auth, wrong), 401);
            m_now = m_now.addSecs(60);
        }
        const qsizetype checks = m_hasher.checked().size();
        for (const Json &body : {wrong, right}) {
            const ApiReply throttled = awaited(auth->login(body, Terminal));
            QCOMPARE(throttled.status, 429);
            QCOMPARE(throttled.retryAfter, std::optional<qint64>(15 * 60 - 5 * 60));
            QCOMPARE(throttled.body.at("message"), Json("Too many failed sign-ins. Try again in 10 minute(s)."));
        }
        QCOMPARE(m_hasher.checked().size(), checks);

        m_now = m_now.addSecs(10 * 60 - 1);
        QCOMPARE(awaited(auth->login(right, Terminal)).retryAfter, std::optional<qint64>(1));
        m_now = m_now.addSecs(1);
        QCOMPARE(statusOf(*auth, right), 200);
    }

    // Guesses sent all at once do not pass together: checks under way count until they end.
    void guessesSentTogetherCountWhileTheyAreChecked()
    {
        const auto auth = newService();
        const Json wrong = credentials(ManagerEmail, QStringLiteral("guess"));
        QSemaphore gate;
        m_hasher.setGate(&gate);
        QList<QFuture<ApiReply>> guesses;
        for (int guess = 0; guess < 5; ++guess) {
            guesses << auth->login(wrong, Terminal);
        }
        const ApiReply meanwhile = awaited(auth->login(wrong, Terminal));
        QCOMPARE(meanwhile.status, 429);
        QCOMPARE(meanwhile.retryAfter, std::optional<qint64>(1));
        gate.release(5);
        m_hasher.setGate(nullptr);
        for (const QFuture<ApiReply> &guess : guesses) {
            QCOMPARE(awaited(guess).status, 401);
        }
        QCOMPARE(awaited(auth->login(wrong, Terminal)).retryAfter, std::optional<qint64>(15 * 60));
    }

    // A success forgives the account's failures, but not the address's: a guesser who knows
    // one login cannot wipe the count of the others.
    void aSuccessForgivesTheAccountNotTheAddress()
    {
        const auto auth = newService();
        const Json wrong = credentials(ManagerEmail, QStringLiteral("guess"));
        for (int failure = 0; failure < 4; ++failure) {
            QCOMPARE(statusOf(*auth, wrong), 401);
        }
        QCOMPARE(statusOf(*auth, credentials(ManagerEmail, ManagerPassword)), 200);
        for (int failure = 0; failure < 5; ++failure) {
            QCOMPARE(statusOf(*auth, wrong), 401);
        }
        QCOMPARE(statusOf(*auth, wrong), 429);

        // 9 failures from this address so far; 11 more, each on another staff ID, reach its 20.
        for (int staffId = 1002; staffId < 1013; ++staffId) {
            QCOMPARE(statusOf(*auth, credentials(QString::number(staffId))), 401);
        }
        QCOMPARE(statusOf(*auth, credentials(QStringLiteral("2001"))), 429);
        QCOMPARE(statusOf(*auth, credentials(QStringLiteral("2001")), QStringLiteral("192.0.2.11")), 200);
        m_now = m_now.addSecs(15 * 60);
        QCOMPARE(statusOf(*auth, credentials(QStringLiteral("2001"))), 200);
    }

    // Every refused sign-in checks exactly one hash of the cost of a real one, known account
    // or not, so the time taken tells nothing.
    void aRefusedSignInChecksOneHashOfTheSameCost_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password"); // empty: none sent
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("checks");
        QTest::newRow("wrong password") << ManagerEmail << "guess" << 401 << 1;
        QTest::newRow("unknown e-mail") << "nobody@tallyvane.test" << "guess" << 401 << 1;
        QTest::newRow("known e-mail without password") << ManagerEmail << "" << 401 << 1;
        QTest::newRow("unknown staff ID") << "1099" << "" << 401 << 1;
        QTest::newRow("unknown staff ID with a password") << "1099" << "guess" << 401 << 1;
        QTest::newRow("right password") << ManagerEmail << ManagerPassword << 200 << 1;
        QTest::newRow("staff ID without a password of its own") << "1001" << "" << 200 << 0;
    }
    void aRefusedSignInChecksOneHashOfTheSameCost()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(int, checks);
        const auto auth = newService();
        const QString managerHash = QString::fromStdString(
            m_database->selectOne(QStringLiteral("SELECT password_hash FROM users WHERE email = ?"), {ManagerEmail})
                ->at("password_hash")
                .get<std::string>());
        const qsizetype before = m_hasher.checked().size();
        QCOMPARE(statusOf(*auth, credentials(login, password.isEmpty() ? std::nullopt : std::optional(password))),
                 status);
        const QStringList checked = m_hasher.checked().mid(before);
        QCOMPARE(checked.size(), checks);
        for (const QString &hash : checked) {
            QCOMPARE(costOf(hash), costOf(managerHash));
        }
    }

    // While a password is being checked, the server's thread serves other requests.
    void passwordsAreCheckedOffTheServerThread()
    {
        const auto auth = newService();
        const QByteArray waiterToken = tokenOf(*auth, credentials(QStringLiteral("2001")));
        QSemaphore gate;
        m_hasher.setGate(&gate);
        QFuture<ApiReply> signingIn = auth->login(credentials(ManagerEmail, ManagerPassword), Terminal);
        QVERIFY(QTest::qWaitFor([&] { return !m_hasher.threads().isEmpty(); }, 30000));
        QVERIFY(!signingIn.isFinished());
        QVERIFY(auth->userForToken(waiterToken));
        QVERIFY(m_hasher.threads().constLast() != QThread::currentThread());
        gate.release();
        m_hasher.setGate(nullptr);
        QCOMPARE(awaited(signingIn).status, 200);
    }
};

QTEST_GUILESS_MAIN(TestBackofficeSignIn)
#include "test_backoffice_sign_in.moc"
