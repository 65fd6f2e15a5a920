#include "scenes.h"

#include "customer_display_scenes.h"

QList<Scene> allScenes()
{
    QList<Scene> scenes;
    scenes << customerDisplayScenes();
    return scenes;
}
