// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The request body's JSON: null when blank. Text that is not JSON, or JSON nested deeper than
// MaxJsonDepth (its readers go down one call per level), refuses the request with 400.
Json parseRequestBody(const QByteArray &bytes);

// A search text from the query, trimmed. One longer than MaxSearchLength refuses the request
// with 422: a search box never sends that much, and the database would refuse it anyway.
inline constexpr qsizetype MaxSearchLength = 200;
QString searchText(const QString &given);

// Reads the fields of a request body (or of one element of it). A field that is missing or
// of the wrong kind refuses the request with 422 and says which field it was.
class RequestFields
{
public:
    // A body that is not an object refuses the request; null counts as an empty object.
    explicit RequestFields(const Json &body);

    bool has(const char *key) const;

    // Texts longer than this refuse the request; no field of any record needs more.
    static constexpr qsizetype MaxTextLength = 1000;

    // No price, payment or discount needs more; with MaxQuantity and the size limit on a
    // request, no total of any bill comes near where a double loses its sen.
    static constexpr double MaxAmount = 1'000'000;
    static constexpr qint64 MaxQuantity = 9'999;

    // A whole number (3.0 counts) of at least minimum that a qint64 holds.
    qint64 integer(const char *key, qint64 minimum) const;
    // A whole number from 1 to MaxQuantity.
    qint64 quantity(const char *key) const;
    // A finite number from minimum to MaxAmount.
    double number(const char *key, double minimum) const;
    std::optional<double> optionalNumber(const char *key, double minimum) const;
    // Text that is not blank, trimmed.
    QString text(const char *key) const;
    // Text as given (null or missing: nothing).
    std::optional<QString> optionalText(const char *key) const;
    // A list of at most MaxListLength elements: a bill never has more lines.
    static constexpr std::size_t MaxListLength = 500;
    const Json &list(const char *key) const;

private:
    const Json &value(const char *key) const;

    const Json &m_body;
};
