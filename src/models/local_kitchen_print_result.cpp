// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/local_kitchen_print_result.h"

#include <QStringList>

// Joins the low-paper texts of a batch of results into one notice, in the order of the results.
std::optional<QString> paperLowNotice(const std::vector<LocalKitchenPrintResult> &results)
{
    QStringList printers;
    for (const LocalKitchenPrintResult &result : results) {
        // The status was read before the job, so success is checked too: a failed job is left out.
        if (result.success && result.status == PrinterStatus::PaperLow) {
            printers << result.department + QStringLiteral(": ") + PrinterStatusQuery::causeText(result.status);
        }
    }
    if (printers.isEmpty()) {
        return std::nullopt;
    }
    return printers.join(QStringLiteral("; "));
}
