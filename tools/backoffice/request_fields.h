#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// Reads the fields of a request body (or of one element of it). A field that is missing or
// of the wrong kind refuses the request with 422 and says which field it was.
class RequestFields
{
public:
    // A body that is not an object refuses the request; null counts as an empty object.
    explicit RequestFields(const Json &body);

    bool has(const char *key) const;

    qint64 integer(const char *key, qint64 minimum) const;
    double number(const char *key, double minimum) const;
    std::optional<double> optionalNumber(const char *key, double minimum) const;
    // Text that is not blank, trimmed.
    QString text(const char *key) const;
    // Text as given (null or missing: nothing).
    std::optional<QString> optionalText(const char *key) const;
    const Json &list(const char *key) const;

private:
    const Json &value(const char *key) const;

    const Json &m_body;
};
