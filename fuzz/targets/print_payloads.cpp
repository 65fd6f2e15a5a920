// SPDX-License-Identifier: GPL-3.0-or-later
// Print payloads: the till reads each job the server prepared (department, printer address,
// port, Base64 data) and decodes its bytes; the back office turns the bytes a virtual printer
// receives into readable text. The input is a payload list, and also taken as raw job bytes.
#include "escpos_text.h"
#include "core/bounded_json.h"
#include "fuzz_target.h"
#include "services/local_kitchen_printer_service.h"

namespace {

void decode(const Json &payload)
{
    if (!payload.is_object()) {
        return;
    }
    const LocalKitchenPrinterService::Payload fields = LocalKitchenPrinterService::readPayload(payload);
    LocalKitchenPrinterService::portOf(fields.portText);
    if (const std::optional<QByteArray> bytes = LocalKitchenPrinterService::decodeBase64(fields.dataBase64)) {
        EscPosText::readable(*bytes);
    }
}

} // namespace

TALLYVANE_FUZZ_TARGET(print_payloads)
{
    EscPosText::readable(input);
    const Json payloads = parseBoundedJson(input.constData(), input.constData() + input.size());
    if (payloads.is_array()) {
        for (const Json &payload : payloads) {
            decode(payload);
        }
    } else {
        decode(payloads);
    }
}
