// SPDX-License-Identifier: GPL-3.0-or-later
#include "password_hasher.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace {

// 32 bytes is the full output of SHA-256, so PBKDF2 computes exactly one block.
constexpr int kHashBytes = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kHashBytes);
}

// Takes as long for a near miss as for a far one.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    // Differences are gathered with OR and judged after the loop, so the time does not show where
    // the first wrong byte is.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

} // namespace

QString PasswordHasher::hash(const QString &password) const
{
    // Four 32-bit words make a salt of 16 bytes, drawn from the system's generator anew for each
    // hash, so equal passwords get different stored texts.
    std::array<quint32, 4> saltWords{};
    QRandomGenerator::system()->fillRange(saltWords.data(), saltWords.size());
    const QByteArray salt(reinterpret_cast<const char *>(saltWords.data()), sizeof(saltWords));
    return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derive(password, salt, kIterations).toBase64())}
        .join(QLatin1Char('$'));
}

bool PasswordHasher::verify(const QString &password, const QString &stored) const
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // The dollar sign is not in the Base64 alphabet, so a text made by hash() splits into exactly
    // four parts.
    if (parts.size() != 4 || parts[0] != kScheme) {
        return false;
    }
    bool isNumber = false;
    // The count comes from the stored text, not kIterations, so older hashes still verify after
    // that constant is changed.
    const int iterations = parts[1].toInt(&isNumber);
    if (!isNumber || iterations <= 0) {
        return false;
    }
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return sameBytes(derive(password, salt, iterations), expected);
}
