// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

class PosProvider;

// The open-shift overlay: opens the trading day with the cash float typed in. Busy state
// and failure text come from the shared PosProvider.
class OpenShiftOverlayState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto InitialOpeningCash = "0.00";

    // For the view: the shared PosProvider.
    explicit OpenShiftOverlayState(QObject *parent = nullptr);
    explicit OpenShiftOverlayState(PosProvider &pos, QObject *parent = nullptr);

    // START SHIFT NOW with the field's text; text that is not a number opens with 0.
    Q_INVOKABLE void startShift(const QString &openingCashText);
    QCoro::Task<> startShiftTask(QString openingCashText);

Q_SIGNALS:
    // After a successful opening; the owner reloads what the shift unlocks.
    void shiftOpened();
    void notice(const QString &text, int msec, const QColor &colour);

private:
    PosProvider &m_pos;
};
