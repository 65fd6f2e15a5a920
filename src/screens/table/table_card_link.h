// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/table/card_search_dialog_state.h"
#include "widgets/card_wedge.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

class ApiService;
class HardwareService;

// The card a table's order is bound to, found by its UID (typed by a keyboard-emulating
// reader, or read over PC/SC), by its number (validated against the card directory) or
// through the card search. Of overlapping look-ups by UID the newest one counts, and so of
// validations; nothing is shown once the link is gone.
class TableCardLink : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the table order screen")

public:
    TableCardLink(ApiService &api, HardwareService &hardware, QObject *parent);

    // One key-down of the window: feeds the reader's buffer, and a completed UID is looked up
    // without waiting.
    Q_INVOKABLE void handleKeyEvent(bool isRepeat, bool isEnter, const QString &text);
    const QString &wedgeBuffer() const { return m_wedge.buffer(); }

    // "Scan NFC card": one card from the PC/SC reader, looked up by its UID. Ignored while a
    // read runs.
    Q_INVOKABLE void scanNfcCard();
    QCoro::Task<> scanNfcCardTask();
    // "NFC Scanned: <uid>", then the card's number to the field when the directory knows it.
    QCoro::Task<> lookUpUid(QString uid);

    // "Validate & Link card": the card number in the field against the directory. The field
    // stays as typed.
    Q_INVOKABLE void validateCard(const QString &fieldText);
    QCoro::Task<> validateCardTask(QString fieldText);

    // "Search cards": the search dialog; a card chosen there goes to the field and is validated.
    Q_INVOKABLE void searchCards();
    QCoro::Task<> searchCardsDialog();

Q_SIGNALS:
    // A card's number for the card field.
    void cardNumberFound(const QString &number);
    void notice(const QString &text);
    void cardSearchRequested(CardSearchDialogState *dialog);

private:
    ApiService &m_api;
    HardwareService &m_hardware;
    CardWedge m_wedge;
    bool m_scanning = false;
    // Count the look-ups and validations started: only the newest of each may answer.
    quint64 m_lookUpsStarted = 0;
    quint64 m_validationsStarted = 0;
};
