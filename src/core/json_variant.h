// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QVariant>

// A JSON value as QML reads it: objects become QVariantMap, lists QVariantList, integers
// qint64 (quint64 only beyond its range), doubles double, null an invalid QVariant (undefined in QML).
QVariant jsonToVariant(const Json &value);
