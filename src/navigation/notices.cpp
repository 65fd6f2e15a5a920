// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/notices.h"

#include "core/theme.h"

// Emits the notice at once and stores nothing, filling in defaults for unusable values.
void Notices::show(const QString &text, int durationMs, const QColor &colour)
{
    Q_EMIT shown(text, durationMs > 0 ? durationMs : DefaultDurationMs,
                 colour.isValid() ? colour : Theme::notice());
}
