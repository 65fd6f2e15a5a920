// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class CardReader;

// The terminal's own devices as the screens need them.
class HardwareService
{
public:
    explicit HardwareService(CardReader &reader);

    static HardwareService &instance();
    // A terminal without a card reader: every read reports that there is none.
    static HardwareService &withoutReader();
    static void setInstance(HardwareService *service);

    // The UID of the next card put on the reader; absent (after an "NFC Error: " line) when
    // there is no reader, no card or no answer. Never throws.
    QCoro::Task<std::optional<QString>> readNfc();

private:
    CardReader &m_reader;
};
