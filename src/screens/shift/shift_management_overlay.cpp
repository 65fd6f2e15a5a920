// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/shift/shift_management_overlay.h"

#include "core/decimal.h"
#include "core/theme.h"
#include "providers/pos_provider.h"

#include <QPointer>

namespace {
} // namespace

OpenShiftOverlayState::OpenShiftOverlayState(QObject *parent)
    : OpenShiftOverlayState(PosProvider::instance(), parent)
{
}

OpenShiftOverlayState::OpenShiftOverlayState(PosProvider &pos, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
{
}

void OpenShiftOverlayState::startShift(const QString &openingCashText)
{
    // The task is started and dropped: it runs on after this call returns, and its outcome reaches
    // the view only through shiftOpened or notice.
    startShiftTask(openingCashText);
}

QCoro::Task<> OpenShiftOverlayState::startShiftTask(QString openingCashText)
{
    // The button is disabled while busy; a press that slips through changes nothing.
    if (m_pos.isLoading()) {
        // Nothing is emitted here, since the opening already under way reports its own outcome.
        co_return;
    }
    // The overlay can be destroyed while openShift is awaited, so this guard is tested before a
    // signal is emitted.
    const QPointer<OpenShiftOverlayState> alive(this);
    const double openingCash = parseDecimal(openingCashText).value_or(0.0);
    // openShift never throws; nothing else here can.
    auto opening = m_pos.openShift(openingCash);
    const bool opened = co_await std::move(opening);
    if (!alive) {
        co_return;
    }
    if (opened) {
        Q_EMIT shiftOpened();
        co_return;
    }
    // The provider's message is read only after the opening has failed; the fixed text stands in
    // when it holds none.
    Q_EMIT notice(m_pos.message().value_or(QStringLiteral("Failed to open shift. Please check your connection.")),
                  4000, Theme::dangerStrong());
}
