// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include "widgets/confirmation_dialog_state.h"

class AuthProvider;
class Navigator;
class PosProvider;
class TerminalHome;

// What the side menu shows and does: which entries the user's permissions allow, the trading
// day entry that opens or closes the day, and the guarded sign-out.
class AppDrawerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The counter is listed on a shop terminal only; the floor always is.
    Q_PROPERTY(bool showsPointOfSale READ showsPointOfSale CONSTANT)
    // The trading-day entry is for those who may settle; it closes an open day, else leads to
    // the terminal's home screen (the floor or the counter), where the day is opened.
    Q_PROPERTY(bool showsShiftEntry READ showsShiftEntry NOTIFY entriesChanged)
    Q_PROPERTY(bool isShiftOpen READ isShiftOpen NOTIFY entriesChanged)
    Q_PROPERTY(QString shiftEntryText READ shiftEntryText NOTIFY entriesChanged)
    Q_PROPERTY(bool showsInvoices READ showsInvoices NOTIFY entriesChanged)
    Q_PROPERTY(bool showsDailyConsolidated READ showsDailyConsolidated NOTIFY entriesChanged)
    // The back-office lists the user may view, by their route's word ("clients", "suppliers",
    // "products", "quotes"), and the installation's settings for those who may edit them.
    Q_PROPERTY(QStringList recordListsShown READ recordListsShown NOTIFY entriesChanged)
    Q_PROPERTY(bool showsSettings READ showsSettings NOTIFY entriesChanged)

public:
    // For the view: the shared session, POS state, navigator and home setting.
    explicit AppDrawerState(QObject *parent = nullptr);
    AppDrawerState(AuthProvider &auth, PosProvider &pos, Navigator &navigator, const TerminalHome &home,
                   QObject *parent = nullptr);

    bool showsPointOfSale() const;

    bool showsShiftEntry() const;
    bool isShiftOpen() const;
    QString shiftEntryText() const;
    bool showsInvoices() const;
    bool showsDailyConsolidated() const;
    QStringList recordListsShown() const;
    bool showsSettings() const;

    // The trading-day entry, once the drawer has closed.
    Q_INVOKABLE void chooseShiftEntry();

    // Asks first; on yes signs out and shows the login route.
    Q_INVOKABLE void logout();
    QCoro::Task<> logoutTask();

Q_SIGNALS:
    void entriesChanged();
    void closeShiftDialogRequested();
    void dialogRequested(ConfirmationDialogState *dialog);

private:
    AuthProvider &m_auth;
    PosProvider &m_pos;
    Navigator &m_navigator;
    const TerminalHome &m_home;
};
