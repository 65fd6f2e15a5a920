#include "printer_fault.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<PrinterFault, const char *>, 3> Names{{
    {PrinterFault::None, "none"},
    {PrinterFault::Refuse, "refuse"},
    {PrinterFault::Stall, "stall"},
}};

} // namespace

std::optional<PrinterFault> printerFaultNamed(const QString &name)
{
    for (const auto &[fault, faultName] : Names) {
        if (name == QLatin1String(faultName)) {
            return fault;
        }
    }
    return std::nullopt;
}

QString printerFaultName(PrinterFault fault)
{
    for (const auto &[each, name] : Names) {
        if (each == fault) {
            return QLatin1String(name);
        }
    }
    return {};
}
