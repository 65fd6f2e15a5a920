// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QString>

// A contactless card reader attached to the terminal.
class CardReader
{
public:
    virtual ~CardReader() = default;

    // Waits for a card on the reader and answers its UID as upper-case hex digits. Throws
    // AppException when there is no reader service, no reader, no card in time, or the
    // card does not answer; the reader is released in every case.
    virtual QCoro::Task<QString> readUid() = 0;
};
