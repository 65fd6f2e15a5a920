// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer_fault.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

// Both directions of the name lookup and the list in messages read this table, and the list
// follows its order. A new fault needs an entry here, or its name comes out empty.
constexpr std::array<std::pair<PrinterFault, const char *>, 7> Names{{
    {PrinterFault::None, "none"},
    {PrinterFault::Refuse, "refuse"},
    {PrinterFault::Stall, "stall"},
    {PrinterFault::PaperOut, "paper-out"},
    {PrinterFault::PaperLow, "paper-low"},
    {PrinterFault::CoverOpen, "cover-open"},
    {PrinterFault::Silent, "silent"},
}};

// The replies' fixed bits: 1 and 4 set, 0 and 7 clear.
constexpr char Ready = 0x12;
// These bits are added to Ready with OR: Offline turns 0x12 into 0x1a.
constexpr char Offline = 0x08;
constexpr char CoverIsOpen = 0x04;
constexpr char StoppedAtPaperEnd = 0x20;
constexpr char PaperNearEnd = 0x0c;
constexpr char PaperEnd = 0x60;

} // namespace

std::optional<PrinterFault> printerFaultNamed(const QString &name)
{
    for (const auto &[fault, faultName] : Names) {
        // The match is exact, so "Stall" or a name with spaces around it finds nothing; callers
        // trim first.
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

QString printerFaultNames()
{
    QStringList names;
    for (const auto &[fault, name] : Names) {
        if (fault != PrinterFault::None) {
            names << QLatin1String(name);
        }
    }
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or none");
}

bool losesJobs(PrinterFault fault)
{
    return fault == PrinterFault::PaperOut || fault == PrinterFault::CoverOpen;
}

QByteArray statusReply(PrinterFault fault, char n)
{
    char reply = Ready;
    // Paper out answers 0x1a to request 1, 0x32 to request 2 and 0x7e to any other. Paper low
    // differs from Ready only for request 4, with 0x1e. An open cover answers 0x1a to request 1
    // and 0x16 to request 2, and its paper sensor still reads Ready.
    switch (fault) {
    case PrinterFault::Silent:
        return {};
    case PrinterFault::PaperOut:
        reply |= n == 1 ? Offline : n == 2 ? StoppedAtPaperEnd : char(PaperNearEnd | PaperEnd);
        break;
    case PrinterFault::PaperLow:
        reply |= n == 4 ? PaperNearEnd : 0;
        break;
    case PrinterFault::CoverOpen:
        reply |= n == 1 ? Offline : n == 2 ? CoverIsOpen : 0;
        break;
    case PrinterFault::None:
    case PrinterFault::Refuse:
    case PrinterFault::Stall:
        break;
    }
    return QByteArray(1, reply);
}
