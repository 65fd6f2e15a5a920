// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QQmlEngine>

#include <chrono>

#include "screens/shift/close_shift_dialog_state.h"

class ApiService;
class PosProvider;

// Opens the trading-day dialogs: makes the close-day dialog's state, hands it to the view and
// keeps it until the dialog is done.
class ShiftManagementDialogsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    // For the view: the shared PosProvider and ApiService.
    explicit ShiftManagementDialogsState(QObject *parent = nullptr);
    ShiftManagementDialogsState(PosProvider &pos, ApiService &api,
                                std::chrono::milliseconds fetchLimit = CloseShiftDialogState::DefaultFetchLimit,
                                QObject *parent = nullptr);

    // Returns as soon as the dialog is shown; its first fetch runs at once.
    Q_INVOKABLE void showCloseShiftDialog();

Q_SIGNALS:
    void dialogRequested(CloseShiftDialogState *dialog);

private:
    PosProvider &m_pos;
    ApiService &m_api;
    std::chrono::milliseconds m_fetchLimit;
};
