#pragma once

#include <QString>

#include <optional>

// How a virtual printer fails, so that a broken printer can be shown and tested without one.
enum class PrinterFault {
    None,   // prints
    Refuse, // connecting to it is refused
    Stall,  // takes the connection but reads nothing: once the socket buffers are full, writing stalls
};

// "none", "refuse" or "stall"; nothing for any other name.
std::optional<PrinterFault> printerFaultNamed(const QString &name);
QString printerFaultName(PrinterFault fault);
