// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scene.h"

#include <QList>

// The retail counter with a cart, its checkout dialog (cash with change; a percentage off),
// the sale's success message and the counter behind the open-shift overlay.
QList<Scene> retailCounterScenes();
