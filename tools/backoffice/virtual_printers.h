// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "virtual_printer.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <vector>

// The restaurant's printers: one per kitchen department and one for receipts, all virtual,
// keeping their jobs under one folder.
class VirtualPrinters
{
public:
    static inline const QString ReceiptPrinter = QStringLiteral("Receipt");

    VirtualPrinters(const QStringList &departments, const QDir &outputDirectory);

    bool open();
    const std::vector<std::unique_ptr<VirtualPrinter>> &printers() const { return m_printers; }
    // The printer of that name in any case, or null.
    VirtualPrinter *find(const QString &name) const;

    // A job for a terminal to send: {department, ip, port, data_base64}.
    Json payload(const QString &printer, const QByteArray &job) const;
    // A job the back office prints itself.
    void print(const QString &printer, const QByteArray &job);

private:
    VirtualPrinter &printer(const QString &name) const;

    std::vector<std::unique_ptr<VirtualPrinter>> m_printers;
};
