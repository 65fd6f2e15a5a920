// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scene.h"

#include <QList>

// Every scene the tool can render, in the order it renders them. A screen adds its
// scenes in a file of its own and lists them here.
QList<Scene> allScenes();
