#include "auth_service.h"

#include "backoffice_database.h"
#include "password_hasher.h"
#include "request_fields.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

#include <array>

namespace {

const QString kUserColumns = QStringLiteral(
    "SELECT users.id, users.name, users.email, users.staff_id, users.password_hash, users.role, "
    "roles.permissions, roles.shift_permissions FROM users JOIN roles ON roles.name = users.role ");

QString tokenHash(const QByteArray &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
}

QByteArray newToken()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words)).toHex();
}

std::optional<QString> optionalText(const Json &value)
{
    return value.is_string() ? std::optional<QString>(qText(value)) : std::nullopt;
}

Json optionalJson(const std::optional<QString> &text)
{
    return text ? Json(jsonText(*text)) : Json(nullptr);
}

} // namespace

AuthService::AuthService(BackofficeDatabase &database, const PasswordHasher &hasher)
    : m_database(database)
    , m_hasher(hasher)
{
}

std::optional<Json> AuthService::userRow(const QString &login) const
{
    if (login.contains(QLatin1Char('@'))) {
        return m_database.selectOne(kUserColumns + QStringLiteral("WHERE users.email = ?"), {login});
    }
    return m_database.selectOne(kUserColumns + QStringLiteral("WHERE users.staff_id = ?"), {login});
}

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

ApiReply AuthService::login(const Json &body)
{
    const RequestFields fields(body);
    const QString login = fields.text("login");
    const QString password = fields.optionalText("password").value_or(QString());
    const auto row = userRow(login);
    const Json &stored = row ? row->at("password_hash") : Json();
    // An e-mail login always needs a password; a staff ID needs one only when the account has one.
    const bool needsPassword = login.contains(QLatin1Char('@')) || stored.is_string();
    const bool accepted = row && (needsPassword ? stored.is_string() && m_hasher.verify(password, qText(stored)) : true);
    if (!accepted) {
        throw ApiError(HttpStatus::Unauthorized, QStringLiteral("Invalid login or password."));
    }
    const StaffUser user = userFromRow(*row);
    const QByteArray token = newToken();
    m_database.execute(QStringLiteral("INSERT INTO tokens(token_hash, user_id, created_at) VALUES(?, ?, ?)"),
                       {tokenHash(token), user.id, QDateTime::currentDateTime().toString(Qt::ISODate)});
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

ApiReply AuthService::logout(const QByteArray &token)
{
    m_database.execute(QStringLiteral("DELETE FROM tokens WHERE token_hash = ?"), {tokenHash(token)});
    return successReply(QStringLiteral("Logged out."));
}

std::optional<StaffUser> AuthService::userForToken(const QByteArray &token) const
{
    if (token.isEmpty()) {
        return std::nullopt;
    }
    const auto row = m_database.selectOne(
        kUserColumns + QStringLiteral("JOIN tokens ON tokens.user_id = users.id WHERE tokens.token_hash = ?"),
        {tokenHash(token)});
    if (!row) {
        return std::nullopt;
    }
    return userFromRow(*row);
}
