// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scene.h"

#include <QList>

// The sign-in card: the client code (empty, refused) and the sign-in by staff ID and by e-mail.
QList<Scene> loginScenes();
