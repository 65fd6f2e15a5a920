// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors.h"
#include "core/json_text.h"
#include "platform/window_placement.h"

#include <QStringList>

// Window placement that writes every request, in order, into a journal:
// "waitUntilReady", "setSize 700.0x500.0", "center", "setFullScreen true",
// "isFullScreen", "setHasShadow false", "setBounds 1920.0,0.0 1920.0x1080.0".
// An operation named in failing throws after being written down.
class FakeWindowPlacement : public WindowPlacement
{
public:
    QCoro::Task<> waitUntilReady() override
    {
        record(QStringLiteral("waitUntilReady"));
        co_return;
    }
    QCoro::Task<> setSize(QSizeF size) override
    {
        record(QStringLiteral("setSize ") + JsonText::number(size.width()) + QLatin1Char('x')
               + JsonText::number(size.height()));
        co_return;
    }
    QCoro::Task<> center() override
    {
        record(QStringLiteral("center"));
        co_return;
    }
    QCoro::Task<> setFullScreen(bool on) override
    {
        record(QStringLiteral("setFullScreen ") + (on ? QStringLiteral("true") : QStringLiteral("false")));
        co_return;
    }
    QCoro::Task<bool> isFullScreen() override
    {
        record(QStringLiteral("isFullScreen"));
        ++m_fullScreenQueries;
        co_return fullScreenFromQuery > 0 && m_fullScreenQueries >= fullScreenFromQuery;
    }
    QCoro::Task<> setHasShadow(bool on) override
    {
        record(QStringLiteral("setHasShadow ") + (on ? QStringLiteral("true") : QStringLiteral("false")));
        co_return;
    }
    QCoro::Task<> setBounds(QRectF bounds) override
    {
        record(QStringLiteral("setBounds ") + JsonText::number(bounds.x()) + QLatin1Char(',')
               + JsonText::number(bounds.y()) + QLatin1Char(' ') + JsonText::number(bounds.width())
               + QLatin1Char('x') + JsonText::number(bounds.height()));
        co_return;
    }

    QStringList journal;
    // Operation names (the journal's first word) that throw AppException("<name> refused").
    QStringList failing;
    // isFullScreen answers true from this query on (counted from 1); 0: never.
    int fullScreenFromQuery = 0;

private:
    void record(const QString &entry)
    {
        journal.append(entry);
        const QString name = entry.section(QLatin1Char(' '), 0, 0);
        if (failing.contains(name)) {
            throw AppException(name + QStringLiteral(" refused"));
        }
    }

    int m_fullScreenQueries = 0;
};
