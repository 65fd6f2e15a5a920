// SPDX-License-Identifier: GPL-3.0-or-later
#include "scenes.h"

#include "backoffice_scenes.h"
#include "customer_display_scenes.h"
#include "login_scenes.h"
#include "floor_scenes.h"
#include "retail_counter_scenes.h"
#include "table_order_scenes.h"

// Joins the screens' lists into one. Names must differ across all of them, or a later picture
// overwrites an earlier one's PNG.
QList<Scene> allScenes()
{
    QList<Scene> scenes;
    scenes << customerDisplayScenes();
    scenes << loginScenes();
    scenes << floorScenes();
    scenes << tableOrderScenes();
    scenes << retailCounterScenes();
    scenes << backofficeScenes();
    return scenes;
}
