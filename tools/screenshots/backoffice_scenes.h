// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scene.h"

#include <QList>

// The back office: each record list, a client's and a product's details, the invoices with
// one invoice's details and its correction, the settings with each WhatsApp provider and the
// about dialog.
QList<Scene> backofficeScenes();
