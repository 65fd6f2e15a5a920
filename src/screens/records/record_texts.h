// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

// How the back-office screens read the values of a record as the server sent it.
namespace RecordTexts {

// The text form of record[key], or fallback when it is missing or null.
QString textOr(const Json &record, const char *key, const QString &fallback);
// record[key] when it is a number.
std::optional<double> numberOf(const Json &record, const char *key);
// "RM " and record[key] with two decimals; 0.00 when it is not a number.
QString moneyOf(const Json &record, const char *key);
// The name inside record["client"], or "Walk-in" when there is no client or it has no name.
QString clientNameOf(const Json &record);

// A whole number typed into a field ("12", " 12.0 "); nothing when the text is not one.
std::optional<int> parseWholeNumber(const QString &text);

} // namespace RecordTexts

// Typed values that cannot be sent (a price that is not a number): the text is the notice.
class RecordInputRefusal : public std::exception
{
public:
    explicit RecordInputRefusal(QString text)
        : m_text(std::move(text))
        , m_what(m_text.toStdString())
    {
    }
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_text;
    std::string m_what;
};
