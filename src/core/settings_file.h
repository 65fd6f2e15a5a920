// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The implementer's settings file: settings.ini in the platform's config location, whose
// folder is created on first use, owner-only. Every reader of the file takes its path here.
QString defaultSettingsFile();
