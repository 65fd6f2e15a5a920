// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/card_reader.h"

#include <chrono>

// The first PC/SC reader (pcsclite / winscard). The blocking PC/SC calls run on a worker
// thread so the window stays responsive while the reader waits for a card.
class PcscCardReader : public CardReader
{
public:
    explicit PcscCardReader(std::chrono::milliseconds cardTimeout = std::chrono::seconds(20));

    QCoro::Task<QString> readUid() override;

private:
    std::chrono::milliseconds m_cardTimeout;
};
