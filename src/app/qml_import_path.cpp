// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qml_import_path.h"

#include <QQmlEngine>

void addAppQmlImportPath(QQmlEngine &engine)
{
    // Qt 6.4 places the module under the resource prefix "/", which is not a default import path.
    engine.addImportPath(QStringLiteral("qrc:/"));
}
