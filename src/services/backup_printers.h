// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Where a department's tickets go when its own printer fails: one printer per department
// name (any case), from the settings file's [backup_printers] group, such as
// "Kitchen=192.168.1.40:9100" for the receipt printer at the counter.
class BackupPrinters
{
public:
    static inline const QString SettingsGroup = QStringLiteral("backup_printers");

    struct Printer
    {
        QString address;
        int port = 0;
    };

    static BackupPrinters fromSettingsFile(const QString &settingsFile);
    // "address", "address:port", "[v6 address]:port"; none when there is no address or the
    // port is not one.
    static std::optional<Printer> parse(const QString &text);

    void add(const QString &department, Printer printer);
    std::optional<Printer> find(const QString &department) const;
    // The payload sent to its department's backup instead, under a first line naming the
    // department; none when the department has no backup.
    std::optional<Json> redirect(const Json &payload) const;

private:
    QList<std::pair<QString, Printer>> m_printers;
};
