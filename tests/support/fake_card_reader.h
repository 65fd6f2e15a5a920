// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors.h"
#include "platform/card_reader.h"

#include <QCoroSignal>
#include <QObject>

#include <optional>

// A card reader a test drives: answers uid, fails, or holds each read until release().
class FakeCardReader : public QObject, public CardReader
{
    Q_OBJECT
public:
    QCoro::Task<QString> readUid() override
    {
        ++reads;
        if (hold) {
            co_await qCoro(this, &FakeCardReader::released);
        }
        if (fail) {
            throw AppException(QStringLiteral("no card in time"));
        }
        co_return QString(uid);
    }

    void release() { Q_EMIT released(); }

    QString uid = QStringLiteral("04A1B2C3D4");
    bool fail = false;
    bool hold = false;
    int reads = 0;

Q_SIGNALS:
    void released();
};
