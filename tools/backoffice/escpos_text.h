// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The readable text of an ESC/POS job: printer commands and their parameters are removed,
// line feeds kept, so a person can read what the printer would have printed.
namespace EscPosText {

QString readable(const QByteArray &job);

} // namespace EscPosText
