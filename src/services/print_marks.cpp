// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/print_marks.h"

#include "services/local_kitchen_printer_service.h"

namespace PrintMarks {

Json withFirstLine(const Json &payload, const QString &line)
{
    const LocalKitchenPrinterService::Payload fields = LocalKitchenPrinterService::readPayload(payload);
    const std::optional<QByteArray> bytes = LocalKitchenPrinterService::decodeBase64(fields.dataBase64);
    if (!payload.is_object() || !bytes) {
        return payload;
    }
    // Initialise first: the ticket's own set-up must not carry over to the line, nor the
    // line's bold to the ticket.
    const QByteArray marked = QByteArray("\x1b@\x1b" "E\x01") + line.toUtf8() + QByteArray("\n\x1b" "E\x00", 4) + *bytes;
    Json result = payload;
    result["data_base64"] = marked.toBase64().toStdString();
    return result;
}

} // namespace PrintMarks
