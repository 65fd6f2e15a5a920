// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scene.h"

#include <QList>

// A table's order screen, wide and narrow, with its bottom sheet and its dialogs (the price of
// a product sold without one, a line's comment, kitchen printers that did not answer), against
// a demo back office on loopback.
QList<Scene> tableOrderScenes();
