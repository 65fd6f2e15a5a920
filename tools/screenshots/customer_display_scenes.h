#pragma once

#include "scene.h"

#include <QList>

// The customer-facing window: idle, taking an order, and during payment.
QList<Scene> customerDisplayScenes();
