// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/printer_status.h"

#include <QString>

#include <optional>
#include <vector>

// What became of one print payload: delivered to its printer, or why not.
struct LocalKitchenPrintResult
{
    int index = 0;
    QString department;
    QString ip;
    int port = 0;
    bool success = false;
    std::optional<QString> error;
    // What the printer said of itself before the job; Unknown when it was not reached or asked.
    PrinterStatus status = PrinterStatus::Unknown;
    // The job was sent to the printer's address: a failure then is the printer's or the
    // network's, not the job's.
    bool sent = false;
};

// "Kitchen: paper low" for each printer that printed with its paper near the end; none when
// no printer did.
std::optional<QString> paperLowNotice(const std::vector<LocalKitchenPrintResult> &results);
