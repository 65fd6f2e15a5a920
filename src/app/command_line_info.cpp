// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line_info.h"

namespace {

const QString kHelp = QStringLiteral(
    "Usage: tallyvane-pos [--fullscreen]\n"
    "The Tallyvane POS terminal for restaurants and shops.\n"
    "\n"
    "  --fullscreen  open the main window full screen (the kiosk start)\n"
    "  --version     print the version and exit\n"
    "  -h, --help    print this help and exit\n"
    "\n"
    "Settings: settings.ini in ~/.config/Tallyvane/Tallyvane POS/; the local database in\n"
    "~/.local/share/Tallyvane/Tallyvane POS/ (TALLYVANE_DATA_DIR). TALLYVANE_API_URL,\n"
    "TALLYVANE_RESOLVER_URL and TALLYVANE_HOME override the settings. See tallyvane-pos(1).\n");

} // namespace

// TALLYVANE_VERSION has to be a string literal macro: it is joined to the name at compile time,
// inside QStringLiteral.
QString versionText()
{
    return QStringLiteral("Tallyvane POS " TALLYVANE_VERSION);
}

std::optional<QString> commandLineInfo(const QStringList &arguments)
{
    // What follows "multi_window" belongs to the display role, so a "--help" among it is not
    // answered here. On an empty list value(0) gives an empty string, which needs no check of its
    // own.
    if (arguments.value(0) == QLatin1String("multi_window")) {
        return std::nullopt;
    }
    // The first match wins and other arguments are passed over: "--version --help" prints the
    // version.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            return kHelp;
        }
        if (argument == QLatin1String("--version")) {
            // The help text ends its own last line, but versionText() does not, so the line break
            // is added here.
            return versionText() + QLatin1Char('\n');
        }
    }
    return std::nullopt;
}
