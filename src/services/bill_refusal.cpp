// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/bill_refusal.h"

// Tells a changed bill from other 409 conflicts by the body's flag.
bool BillRefusal::isBillChanged(const HttpError &error)
{
    return error.status() == 409 && jsonMember(error.body(), "bill_changed") == true;
}
