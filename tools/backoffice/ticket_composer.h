// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "business_profile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Lays out the printed tickets as ESC/POS: a kitchen ticket per department, and the bill or
// receipt of a table or sale.
class TicketComposer
{
public:
    struct Line
    {
        QString name;
        qint64 quantity = 0;
        double price = 0.0;
        QString note;
    };
    struct Bill
    {
        QString title; // "RECEIPT", or "BILL" while unpaid
        QString reference;
        QString tableName; // empty for a retail sale
        QString staffName;
        QDateTime at;
        QList<Line> lines;
        double subtotal = 0.0;
        double discount = 0.0;
        double grandTotal = 0.0;
        std::optional<QString> paymentMethod; // only once paid
        double tendered = 0.0;
        double change = 0.0;
    };

    explicit TicketComposer(BusinessProfile business);

    // A possible repeat carries lines the kitchen may have had already from a terminal that never
    // confirmed them: the ticket says so at its head, so the cooks check before cooking twice.
    enum class Repeat { No, Possible };
    QByteArray kitchenTicket(const QString &department, const QString &tableName, qint64 orderId,
                             const QString &staffName, const QList<Line> &lines, Repeat repeat = Repeat::No) const;
    QByteArray bill(const Bill &bill) const;

private:
    BusinessProfile m_business;
};
