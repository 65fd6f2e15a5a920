// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <optional>
#include <vector>

class ApiService;
class ConfirmationDialogState;
class PosProvider;

// The close-day dialog: fetches the Z-report figures, takes the counted cash and a note,
// shows the variance against the expected cash and closes the shift. Every figure is read
// from the shared PosProvider at each redraw, so the dialog follows its notifications.
class CloseShiftDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that shows the dialog")

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString countedCash READ countedCash WRITE setCountedCash NOTIFY changed)
    // Why the counted cash cannot be sent; empty while it reads as an amount.
    Q_PROPERTY(QString countedCashError READ countedCashError NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canClose READ canClose NOTIFY changed)
    Q_PROPERTY(bool showErrorBox READ showErrorBox NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool showRestricted READ showRestricted NOTIFY changed)
    Q_PROPERTY(bool showServerUpdate READ showServerUpdate NOTIFY changed)
    Q_PROPERTY(QString openedBy READ openedBy NOTIFY changed)
    Q_PROPERTY(QString openTime READ openTime NOTIFY changed)
    Q_PROPERTY(QString closeTime READ closeTime NOTIFY changed)
    Q_PROPERTY(QString openingCashText READ openingCashText NOTIFY changed)
    Q_PROPERTY(QString cashSalesText READ cashSalesText NOTIFY changed)
    Q_PROPERTY(bool showNetCash READ showNetCash NOTIFY changed)
    Q_PROPERTY(QString netCashText READ netCashText NOTIFY changed)
    Q_PROPERTY(QString totalSalesText READ totalSalesText NOTIFY changed)
    // [{method, amount}] in the server's order; empty when the summary has no breakdown object.
    Q_PROPERTY(bool showBreakdown READ showBreakdown NOTIFY changed)
    Q_PROPERTY(QVariantList breakdown READ breakdown NOTIFY changed)
    Q_PROPERTY(QString totalDiscountText READ totalDiscountText NOTIFY changed)
    Q_PROPERTY(QString expectedText READ expectedText NOTIFY changed)
    Q_PROPERTY(QString varianceText READ varianceText NOTIFY changed)
    Q_PROPERTY(bool varianceBalanced READ varianceBalanced NOTIFY changed)
    // [{name, amount}] of the tables whose bills are still open, as the server last told.
    Q_PROPERTY(QVariantList openBills READ openBills NOTIFY changed)
    // Why the open bills are not known (being asked for, or the server did not tell); empty
    // once they are, and before they were first asked for.
    Q_PROPERTY(QString openBillsUnknown READ openBillsUnknown NOTIFY changed)
    Q_PROPERTY(QString debugLine READ debugLine NOTIFY changed)
    Q_PROPERTY(QString rawText READ rawText NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds DefaultFetchLimit = std::chrono::seconds(15);

    CloseShiftDialogState(PosProvider &pos, ApiService &api,
                          std::chrono::milliseconds fetchLimit = DefaultFetchLimit, QObject *parent = nullptr);

    // "dd MMM yyyy, hh:mm AM" in English whatever the system locale.
    static QString formatShiftTime(const QDateTime &time);
    // The open-time row for an opened_at value: "N/A" when missing, "Invalid Date" when it
    // does not read as an ISO 8601 date-time.
    static QString openTimeText(const Json &openedAt);

    bool loading() const { return m_loading; }
    const std::optional<QString> &fetchError() const { return m_fetchError; }
    const QString &countedCash() const { return m_countedCash; }
    void setCountedCash(const QString &text);
    // The counted cash as an amount ("1,234.50" reads as 1234.5); nothing when it is none.
    std::optional<double> countedAmount() const;
    QString countedCashError() const;
    const QString &note() const { return m_note; }
    void setNote(const QString &text);

    bool busy() const;
    bool canClose() const;
    bool showErrorBox() const;
    QString errorText() const;
    bool showRestricted() const;
    bool showServerUpdate() const;
    QString openedBy() const;
    QString openTime() const;
    QString closeTime() const;
    QString openingCashText() const;
    QString cashSalesText() const;
    bool showNetCash() const;
    QString netCashText() const;
    QString totalSalesText() const;
    bool showBreakdown() const;
    QVariantList breakdown() const;
    QString totalDiscountText() const;
    double expected() const;
    double variance() const;
    QString expectedText() const;
    QString varianceText() const;
    // Green when the unrounded difference is below one cent either way.
    bool varianceBalanced() const;
    QVariantList openBills() const;
    const QString &openBillsUnknown() const { return m_openBillsUnknown; }
    QString debugLine() const;
    QString rawText() const;

    // Fetch: on opening and on "Refresh Metrics"; resets the counted cash to the expected cash.
    // The tables' open bills are asked for beside it.
    Q_INVOKABLE void fetch();
    QCoro::Task<> fetchTask();
    QCoro::Task<> fetchOpenBills();
    // "Refresh Raw Status": the status request alone.
    Q_INVOKABLE void refreshRawStatus();
    // COMPLETE DAY CLOSE; a counted cash that is no amount is refused before anything is sent,
    // and while tables have open bills, or they are not known, the cashier is asked first.
    Q_INVOKABLE void completeDayClose();
    QCoro::Task<> completeDayCloseTask();
    // Cancel, in either view.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    void notice(const QString &text, int msec, const QColor &colour);
    // A question the close waits for; the view shows it.
    void confirmationRequested(ConfirmationDialogState *question);
    // The dialog closes.
    void finished(bool shiftClosed);

private:
    const Json &summaryValue(const char *key) const;
    double summaryAmount(const char *key) const;
    void finish(bool shiftClosed);

    PosProvider &m_pos;
    ApiService &m_api;
    std::chrono::milliseconds m_fetchLimit;
    bool m_loading = true;
    std::optional<QString> m_fetchError;
    struct OpenBill
    {
        QString name;
        double amount = 0.0;
    };
    std::vector<OpenBill> m_openBills;
    QString m_openBillsUnknown;
    // Of overlapping table fetches only the newest answers.
    int m_openBillsFetch = 0;
    QString m_countedCash;
    QString m_note;
    bool m_done = false;
};
