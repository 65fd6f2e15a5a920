// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/diagnostics.h"

#include <QStringList>

// Collects the diagnostic lines printed while it lives.
class OutputCapture
{
public:
    OutputCapture()
    {
        Diagnostics::setObserver([this](const QString &line) { m_lines << line; });
    }
    // The observer captured this, so it is replaced before m_lines goes. An empty one is set, not
    // an earlier one: a capture nested in another leaves the outer one collecting nothing more.
    ~OutputCapture() { Diagnostics::setObserver({}); }
    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    QString joined() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QStringList m_lines;
};
