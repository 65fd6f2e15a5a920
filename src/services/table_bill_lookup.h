// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QCoroTask>

#include <optional>

class ApiService;

// Which bill the server holds open on a table now, as the table's details name it.
class TableBillLookup
{
public:
    struct Bill
    {
        // NotSaid: the server's details carry no "invoice_id" at all, so bills cannot be told apart.
        enum class Answer { Open, NoBill, NotSaid, NoAnswer };
        Answer answer = Answer::NoAnswer;
        std::optional<qint64> invoiceId; // set when Open
    };

    // Never throws: a failed, refused or unreadable reply is NoAnswer.
    static QCoro::Task<Bill> current(ApiService &api, qint64 tableId);
};
