// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/backup_printers.h"

#include "core/diagnostics.h"
#include "services/local_kitchen_printer_service.h"
#include "services/print_marks.h"

#include <QHostAddress>
#include <QSettings>

BackupPrinters BackupPrinters::fromSettingsFile(const QString &settingsFile)
{
    BackupPrinters backups;
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.beginGroup(SettingsGroup);
    for (const QString &department : settings.childKeys()) {
        const QString text = settings.value(department).toString();
        if (const std::optional<Printer> printer = parse(text)) {
            // A blank value simply means no backup, while an unreadable one is reported and
            // skipped, so the remaining departments still load.
            backups.add(department, *printer);
        } else if (!text.trimmed().isEmpty()) {
            Diagnostics::print(QStringLiteral("Warning: The backup printer of %1, \"%2\", is not an address[:port]")
                                   .arg(department, text));
        }
    }
    return backups;
}

// Brackets separate an IPv6 address from its port: "[fe80::1]:9100" has its closing bracket at 8,
// giving "fe80::1" and ":9100", whose colon is then dropped.
std::optional<BackupPrinters::Printer> BackupPrinters::parse(const QString &text)
{
    QString address = text.trimmed();
    QString portText;
    if (address.startsWith(QLatin1Char('['))) {
        const qsizetype closing = address.indexOf(QLatin1Char(']'));
        if (closing < 0) {
            return std::nullopt;
        }
        portText = address.mid(closing + 1);
        address = address.mid(1, closing - 1);
        if (!portText.isEmpty() && !portText.startsWith(QLatin1Char(':'))) {
            return std::nullopt;
        }
        portText = portText.mid(1);
    } else if (address.count(QLatin1Char(':')) == 1) {
        // The port must be taken first, since the next line overwrites the text it is cut from.
        portText = address.section(QLatin1Char(':'), 1);
        address = address.section(QLatin1Char(':'), 0, 0);
    } else if (address.contains(QLatin1Char(':'))
               && QHostAddress(address).protocol() != QAbstractSocket::IPv6Protocol) {
        // More than one colon is an IPv6 address without a port, or a typing error.
        return std::nullopt;
    }
    bool isPort = true;
    const int port = portText.isEmpty() ? LocalKitchenPrinterService::DefaultPort : portText.toInt(&isPort);
    // Host names pass unchecked; a trailing colon with no digits gets the default port.
    if (address.isEmpty() || !isPort || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return Printer{address, port};
}

void BackupPrinters::add(const QString &department, Printer printer)
{
    // Duplicates are kept, and find returns the earliest added.
    m_printers.append({department.trimmed(), std::move(printer)});
}

std::optional<BackupPrinters::Printer> BackupPrinters::find(const QString &department) const
{
    for (const auto &[name, printer] : m_printers) {
        if (name.compare(department.trimmed(), Qt::CaseInsensitive) == 0) {
            return printer;
        }
    }
    return std::nullopt;
}

std::optional<Json> BackupPrinters::redirect(const Json &payload) const
{
    const QString department = LocalKitchenPrinterService::readPayload(payload).department;
    const std::optional<Printer> backup = find(department);
    // Setting members by name below needs a JSON object.
    if (!backup || !payload.is_object()) {
        return std::nullopt;
    }
    Json redirected = PrintMarks::withFirstLine(payload, QStringLiteral("Meant for: ") + department);
    redirected["ip"] = backup->address.toStdString();
    redirected["port"] = backup->port;
    return redirected;
}
