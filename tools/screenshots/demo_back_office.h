#pragma once

#include "core/json.h"

#include <QHttpServer>
#include <QString>

// A small restaurant back office on 127.0.0.1 for the floor's pictures: a floor of tables,
// the shift state with its Z-report, sign-in, and day opening and closing.
class DemoBackOffice
{
public:
    explicit DemoBackOffice(bool shiftOpen);

    // "http://127.0.0.1:<port>/api/"
    QString apiUrl() const;

private:
    Json shiftStatus() const;

    QHttpServer m_server;
    quint16 m_port = 0;
    bool m_shiftOpen;
};
