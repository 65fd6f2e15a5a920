#include "core/decimal.h"

#include <QLocale>

std::optional<double> parseDecimal(const QString &text)
{
    bool ok = false;
    // The C locale: the server writes "12.50" whatever the terminal's language.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}
