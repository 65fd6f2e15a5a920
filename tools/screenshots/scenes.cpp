#include "scenes.h"

#include "customer_display_scenes.h"
#include "login_scenes.h"

QList<Scene> allScenes()
{
    QList<Scene> scenes;
    scenes << customerDisplayScenes();
    scenes << loginScenes();
    return scenes;
}
