// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scene.h"

#include <QList>

// The customer-facing window: idle, taking an order, and during payment.
QList<Scene> customerDisplayScenes();
