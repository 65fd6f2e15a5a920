// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QQmlEngine;

// Lets engine find the app's QML module (its QML types, such as the Icons singleton)
// inside the program's resources. Without it the module is found only while a build
// folder with its qmldir sits beside the executable.
void addAppQmlImportPath(QQmlEngine &engine);
