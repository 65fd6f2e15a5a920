// SPDX-License-Identifier: GPL-3.0-or-later
#include "virtual_printers.h"

#include <stdexcept>

// Builds a virtual printer for each department and a last one for receipts, and reaches them by
// name. A job either goes straight to its printer through print(), without the network, or is
// described by payload() for a terminal to send to the printer's port. That port is 0 until open()
// has run, so open() comes first. Names match in any case, and the first match in list order wins.
VirtualPrinters::VirtualPrinters(const QStringList &departments, const QDir &outputDirectory)
{
    for (const QString &department : departments) {
        m_printers.push_back(std::make_unique<VirtualPrinter>(department, outputDirectory));
    }
    m_printers.push_back(std::make_unique<VirtualPrinter>(ReceiptPrinter, outputDirectory));
}

bool VirtualPrinters::open()
{
    // Stops at the first printer that cannot open; those before it stay open.
    for (const auto &printer : m_printers) {
        if (!printer->open()) {
            return false;
        }
    }
    return true;
}

VirtualPrinter *VirtualPrinters::find(const QString &name) const
{
    for (const auto &printer : m_printers) {
        if (printer->name().compare(name, Qt::CaseInsensitive) == 0) {
            return printer.get();
        }
    }
    return nullptr;
}

VirtualPrinter &VirtualPrinters::printer(const QString &name) const
{
    // For callers that need the printer to exist: an unknown name throws here, where find()
    // returns null.
    if (VirtualPrinter *found = find(name)) {
        return *found;
    }
    throw std::runtime_error("no printer named " + name.toStdString());
}

Json VirtualPrinters::payload(const QString &name, const QByteArray &job) const
{
    const VirtualPrinter &target = printer(name);
    return {{"department", name.toStdString()},
            {"ip", "127.0.0.1"},
            {"port", target.port()},
            {"data_base64", job.toBase64().toStdString()}};
}

void VirtualPrinters::print(const QString &name, const QByteArray &job)
{
    printer(name).receive(job);
}
