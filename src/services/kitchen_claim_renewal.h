// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>

class ApiService;

// Keeps this terminal's kitchen claim on a table alive while it prints, renewing it well
// before it would lapse; a terminal that dies stops renewing, so the table is soon free.
class KitchenClaimRenewal : public QObject
{
    Q_OBJECT
public:
    // claimFor: how long the server holds the claim after each renewal.
    KitchenClaimRenewal(ApiService &api, qint64 tableId, QByteArray version, std::chrono::milliseconds claimFor,
                        QObject *parent = nullptr);

private:
    void renew();

    ApiService &m_api;
    qint64 m_tableId;
    QByteArray m_version;
    QTimer m_timer;
};
