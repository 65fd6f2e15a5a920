// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QHttpServer>
#include <QString>

// A small restaurant back office on 127.0.0.1 for the pictures: a floor of tables, the shift
// state with its Z-report, sign-in, day opening and closing, one table's menu and order, and
// the back-office lists (demo_records).
// Orders are accepted but not kept; the kitchen tickets go to printers that are not there.
class DemoBackOffice
{
public:
    explicit DemoBackOffice(bool shiftOpen);

    // "http://127.0.0.1:<port>/api/"
    QString apiUrl() const;
    // The kitchen's and the bar's tickets go to these printers from now on.
    void sendKitchenTicketsTo(quint16 kitchenPort, quint16 barPort);

private:
    Json shiftStatus() const;
    Json kitchenPayloads() const;

    QHttpServer m_server;
    quint16 m_port = 0;
    bool m_shiftOpen;
    // Loopback ports nobody listens on unless told: every kitchen ticket fails to print.
    quint16 m_kitchenPort = 0;
    quint16 m_barPort = 0;
};
