// SPDX-License-Identifier: GPL-3.0-or-later
#include "auth_service.h"

#include "backoffice_database.h"
#include "password_hasher.h"
#include "request_fields.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <array>

namespace {

// Turns a login into a bearer token, and a bearer token back into a member of staff. login asks
// the throttle first, finds the account, then either signs it in at once or hands the hash check
// to a worker thread, after which signedIn or refused answers on the server's thread. The worker
// gets copies of the password and hash and a pointer to the hasher, so the database and the
// throttle stay off that thread. signedIn adds the row in tokens that userForToken later checks,
// refreshes or deletes, and that logout removes.
const QString kUserColumns = QStringLiteral(
    "SELECT users.id, users.name, users.email, users.staff_id, users.password_hash, users.role, "
    "roles.permissions, roles.shift_permissions FROM users JOIN roles ON roles.name = users.role ");

// A token's last use is written again only after this long, so that reads stay reads.
constexpr qint64 kUseRecordedEvery = 60;

// Storing a token and looking it up must both go through here, or no issued token would be found
// again.
QString tokenHash(const QByteArray &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
}

// Eight 32-bit words from the system's generator make 32 random bytes, written as 64 hex
// characters.
QByteArray newToken()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words)).toHex();
}

// A NULL column arrives as JSON null and becomes no value; optionalJson turns that back into null
// for the reply.
std::optional<QString> optionalText(const Json &value)
{
    return value.is_string() ? std::optional<QString>(qText(value)) : std::nullopt;
}

Json optionalJson(const std::optional<QString> &text)
{
    return text ? Json(jsonText(*text)) : Json(nullptr);
}

// One reply for an unknown account, an e-mail account without a hash and a wrong password, so its
// text does not tell them apart.
ApiReply refused()
{
    return failureReply(HttpStatus::Unauthorized, QStringLiteral("Invalid login or password."));
}

ApiReply throttled(qint64 seconds)
{
    // The text rounds minutes up, so 60 seconds read as 1 minute and 61 as 2, while retryAfter
    // keeps the exact seconds.
    ApiReply reply = failureReply(HttpStatus::TooManyRequests,
                                  QStringLiteral("Too many failed sign-ins. Try again in %1 minute(s).")
                                      .arg((seconds + 59) / 60));
    reply.retryAfter = seconds;
    return reply;
}

// Answered at once rather than after every check queued before it.
ApiReply busy()
{
    ApiReply reply = failureReply(HttpStatus::TooManyRequests,
                                  QStringLiteral("The back office is checking many sign-ins at once. Try again in a moment."));
    reply.retryAfter = 1;
    return reply;
}

// The constructor hashes this text once and keeps only the hash, so no one is ever told a password
// that matches m_standInHash.
QString randomText()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words)).toHex());
}

} // namespace

AuthService::AuthService(BackofficeDatabase &database, const PasswordHasher &hasher, Clock clock,
                         SignInLimits limits)
    : m_database(database)
    , m_hasher(hasher)
    , m_clock(std::move(clock))
    , m_throttle(m_clock, limits)
    , m_standInHash(hasher.hash(randomText()))
{
    // Guessers fill these threads, never the server's, and never more than two cores.
    m_hashing.setMaxThreadCount(2);
}

// Waits for running checks while the members still exist, since a worker reaches the hasher
// through a plain pointer.
AuthService::~AuthService()
{
    m_hashing.waitForDone();
}

// Only a login with an @ is looked up as an e-mail. That column ignores case (COLLATE NOCASE),
// while a staff ID must match exactly.
std::optional<Json> AuthService::userRow(const QString &login) const
{
    if (login.contains(QLatin1Char('@'))) {
        return m_database.selectOne(kUserColumns + QStringLiteral("WHERE users.email = ?"), {login});
    }
    return m_database.selectOne(kUserColumns + QStringLiteral("WHERE users.staff_id = ?"), {login});
}

// Expects a row selected with kUserColumns: at() throws when a column is missing, and parse throws
// when a permissions column does not hold JSON.
StaffUser AuthService::userFromRow(const Json &row) const
{
    StaffUser user;
    user.id = row.at("id").get<qint64>();
    user.name = qText(row.at("name"));
    user.email = optionalText(row.at("email"));
    user.staffId = optionalText(row.at("staff_id"));
    user.role = qText(row.at("role"));
    for (const Json &permission : Json::parse(row.at("permissions").get<std::string>())) {
        user.permissions << qText(permission);
    }
    user.shiftPermissions = Json::parse(row.at("shift_permissions").get<std::string>());
    return user;
}

QFuture<ApiReply> AuthService::login(const Json &body, const QString &clientAddress)
{
    const RequestFields fields(body);
    const QString login = fields.text("login");
    const QString password = fields.optionalText("password").value_or(QString());
    // The throttle's key is in lower case, so that AB7 and ab7 are one account to it.
    const QString account = login.toLower();
    // Asked before the account is looked up, so a login that has to wait costs no query.
    if (const qint64 wait = m_throttle.retryAfter(account, clientAddress); wait > 0) {
        return QtFuture::makeReadyFuture(throttled(wait));
    }
    const std::optional<Json> row = userRow(login);
    const Json stored = row ? row->at("password_hash") : Json();
    // A staff ID without a password signs in by itself; every other sign-in checks a hash.
    if (row && !login.contains(QLatin1Char('@')) && !stored.is_string()) {
        // No check is queued on this path, so the throttle is told of the success directly instead
        // of through begin and end.
        m_throttle.forgive(account, clientAddress);
        return QtFuture::makeReadyFuture(signedIn(*row));
    }
    // Comes after the sign-in without a password, which needs no hashing thread and so is not
    // turned away when the checks are full.
    if (m_throttle.busy()) {
        return QtFuture::makeReadyFuture(busy());
    }
    const QString hash = stored.is_string() ? qText(stored) : m_standInHash;
    const PasswordHasher *hasher = &m_hasher;
    // begin runs before the check is queued and end once its result is back, so the throttle knows
    // of the check while it waits and while it runs.
    m_throttle.begin(account, clientAddress);
    // The continuation holds copies of row and stored because login has returned by then. It runs
    // on the thread of m_serverThread, as a Qt SQL connection may be used only from the thread
    // that opened it.
    return QtConcurrent::run(&m_hashing, [hasher, password, hash] { return hasher->verify(password, hash); })
        .then(&m_serverThread, [this, row, stored, account, clientAddress](bool verified) {
            // verified alone is not enough: without a stored hash the check ran against
            // m_standInHash, and a match with that must sign no one in.
            const bool accepted = row && stored.is_string() && verified;
            m_throttle.end(account, clientAddress, !accepted);
            return accepted ? signedIn(*row) : refused();
        });
}

ApiReply AuthService::signedIn(const Json &row)
{
    const StaffUser user = userFromRow(row);
    const QByteArray token = newToken();
    const QDateTime now = m_clock();
    // The insert comes first so that the new token counts towards the limit: with 20 held, it
    // becomes the 21st, and the delete below drops the one with the lowest rowid.
    m_database.execute(
        QStringLiteral("INSERT INTO tokens(token_hash, user_id, created_at, last_used_at) VALUES(?, ?, ?, ?)"),
        {tokenHash(token), user.id, now.toString(Qt::ISODate), now.toSecsSinceEpoch()});
    // The newest ones stay: a till signing in again is the one in use.
    m_database.execute(QStringLiteral("DELETE FROM tokens WHERE user_id = ? AND rowid NOT IN "
                                      "(SELECT rowid FROM tokens WHERE user_id = ? ORDER BY rowid DESC LIMIT ?)"),
                       {user.id, user.id, MaxTokensPerUser});
    Json permissions = Json::array();
    for (const QString &permission : user.permissions) {
        permissions.push_back(jsonText(permission));
    }
    return successReply(QStringLiteral("Login successful."),
                        {{"token", token.toStdString()},
                         {"user",
                          {{"id", user.id},
                           {"name", jsonText(user.name)},
                           {"email", optionalJson(user.email)},
                           {"staff_id", optionalJson(user.staffId)},
                           {"role", jsonText(user.role)},
                           {"permissions", permissions}}}});
}

// A token that is unknown or already revoked deletes no row and still gets the success reply.
ApiReply AuthService::logout(const QByteArray &token)
{
    m_database.execute(QStringLiteral("DELETE FROM tokens WHERE token_hash = ?"), {tokenHash(token)});
    return successReply(QStringLiteral("Logged out."));
}

std::optional<StaffUser> AuthService::userForToken(const QByteArray &token)
{
    if (token.isEmpty()) {
        return std::nullopt;
    }
    const QString hash = tokenHash(token);
    const auto issued =
        m_database.selectOne(QStringLiteral("SELECT user_id, created_at, last_used_at FROM tokens WHERE token_hash = ?"),
                             {hash});
    if (!issued) {
        return std::nullopt;
    }
    const qint64 now = m_clock().toSecsSinceEpoch();
    const Json &lastUsed = issued->at("last_used_at");
    // A creation time that cannot be read counts as expired. Reaching a limit ends the token: last
    // used 43,199 seconds ago passes the 12 hours, 43,200 does not.
    const QDateTime created = QDateTime::fromString(qText(issued->at("created_at")), Qt::ISODate);
    // A token from before uses were recorded has no last use: it is as good as idle.
    if (!lastUsed.is_number_integer() || now - lastUsed.get<qint64>() >= IdleLimit.count() || !created.isValid() ||
        now - created.toSecsSinceEpoch() >= Lifetime.count()) {
        m_database.execute(QStringLiteral("DELETE FROM tokens WHERE token_hash = ?"), {hash});
        return std::nullopt;
    }
    // The stored time may lag the real last use by up to 59 seconds, so a token can go idle that
    // much sooner.
    if (now - lastUsed.get<qint64>() >= kUseRecordedEvery) {
        m_database.execute(QStringLiteral("UPDATE tokens SET last_used_at = ? WHERE token_hash = ?"), {now, hash});
    }
    // The user and role are read afresh for each token check, so changed permissions apply from
    // the next request on.
    const auto row = m_database.selectOne(kUserColumns + QStringLiteral("WHERE users.id = ?"), {issued->at("user_id")
                                                                                                  .get<qint64>()});
    return row ? std::optional<StaffUser>(userFromRow(*row)) : std::nullopt;
}
