// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/display_state_seam.h"

#include "screens/display/customer_display_screen_state.h"

#include <QJsonDocument>
#include <QSaveFile>
#include <QVariantMap>

namespace {

void writeShownState(const CustomerDisplayScreenState &state, const QString &path)
{
    const QVariantMap shown{
        {QStringLiteral("businessName"), state.businessName()},
        {QStringLiteral("lines"), state.orderLines()},
        {QStringLiteral("total"), state.total()},
        {QStringLiteral("discount"), state.discount()},
        {QStringLiteral("grandTotal"), state.grandTotal()},
        {QStringLiteral("tendered"), state.tendered()},
        {QStringLiteral("change"), state.change()},
        {QStringLiteral("amountToPay"), state.amountToPay()},
    };
    // Whole files only: the reader never sees half a write.
    QSaveFile file(path);
    // A file that cannot be opened is passed over without a message; the display carries on.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument::fromVariant(shown).toJson(QJsonDocument::Compact));
        // Only commit() puts the finished file in place of the one at path. Without it, QSaveFile
        // throws away what was written when it is destroyed.
        file.commit();
    }
}

} // namespace

void writeShownStateIfAsked(CustomerDisplayScreenState &state)
{
    const QString path = qEnvironmentVariable("TALLYVANE_DISPLAY_STATE_FILE");
    if (path.isEmpty()) {
        return;
    }
    // The starting state is written directly, because cartChanged reports only what happens later.
    writeShownState(state, path);
    // The state is also the connection's context, so the connection ends with it and the captured
    // reference is not used afterwards. The path is captured by value because the local is gone by
    // the time the signal comes.
    QObject::connect(&state, &CustomerDisplayScreenState::cartChanged, &state,
                     [&state, path] { writeShownState(state, path); });
}
