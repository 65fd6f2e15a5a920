// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scene.h"

#include <QList>

// The restaurant floor wide and narrow, with the drawer open, the open-shift overlay and
// the close-day dialog, against a demo back office on loopback.
QList<Scene> floorScenes();
