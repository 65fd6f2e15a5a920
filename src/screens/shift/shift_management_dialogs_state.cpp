// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/shift/shift_management_dialogs_state.h"

#include "providers/pos_provider.h"
#include "services/api_service.h"


// Opens close-shift dialogs on demand: each request creates a new dialog state, hands it to the
// view by signal and starts its fetch. This constructor supplies the application's shared provider
// and service.
ShiftManagementDialogsState::ShiftManagementDialogsState(QObject *parent)
    : ShiftManagementDialogsState(PosProvider::instance(), ApiService::instance(),
                                  CloseShiftDialogState::DefaultFetchLimit, parent)
{
}

ShiftManagementDialogsState::ShiftManagementDialogsState(PosProvider &pos, ApiService &api,
                                                         std::chrono::milliseconds fetchLimit, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_api(api)
    , m_fetchLimit(fetchLimit)
{
}

void ShiftManagementDialogsState::showCloseShiftDialog()
{
    auto *dialog = new CloseShiftDialogState(m_pos, m_api, m_fetchLimit, this);
    // Nothing follows the dialog here, so nobody waits for it: it goes once it is done.
    connect(dialog, &CloseShiftDialogState::finished, dialog, &QObject::deleteLater);
    Q_EMIT dialogRequested(dialog);
    // Comes after the signal, so a view connected directly is already listening when the fetch
    // emits its first change.
    dialog->fetch();
}
