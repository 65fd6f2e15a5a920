// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class ApiService;
class LoadingFlag;
struct HttpReply;

// The trading-day shift as the server reports it, its open and close, and the permission map
// the server sends along with it.
class ShiftState : public QObject
{
    Q_OBJECT

public:
    ShiftState(ApiService &api, LoadingFlag &loading, QObject *parent = nullptr);

    bool isOpen() const { return m_isOpen; }
    bool canManageSession() const { return m_canManageSession; }
    const std::optional<Json> &session() const { return m_session; }
    const std::optional<Json> &summary() const { return m_summary; }
    const std::optional<Json> &lastStatusReply() const { return m_lastStatusReply; }
    const std::optional<QString> &message() const { return m_message; }
    // Permission name -> flag, in the order received.
    const Json &permissions() const { return m_permissions; }
    bool canSettle() const;
    bool canEditInvoices() const;
    bool canDeleteInvoices() const;

    // For views: maps, or undefined while absent; the message empty while absent.
    QVariant sessionValue() const;
    QVariant summaryValue() const;
    QVariant lastStatusReplyValue() const;
    QString messageText() const { return m_message.value_or(QString()); }
    QVariantMap permissionMap() const;

    // Each never throws: a failed status request is kept in lastStatusReply, a failed open or
    // close in message (with the result false). Of overlapping status requests only the newest
    // answered counts, and none sent before an accepted open or close.
    QCoro::Task<> checkStatus();
    QCoro::Task<bool> open(double openingCash);
    QCoro::Task<bool> close(QString note, double countedCash);

Q_SIGNALS:
    // The members and the permissions: after each applied status reply, open and close.
    void changed();
    // The shift went from closed to open: this till opened it, or a status reply reports it
    // open while it was known closed (reported closed, or closed here). The first status
    // reply only tells what the shift already was.
    void opened();
    // This till closed the day.
    void closed();

private:
    enum class Change { Open, Close };

    void setOpen(bool open);
    // changed, then opened when the shift opened since the last announcement.
    void announce();
    bool permission(const char *key) const;
    QCoro::Task<bool> changeShift(Change change, std::function<QCoro::Task<HttpReply>()> send);
    void applyChangeReply(Change change, const Json &body);

    ApiService &m_api;
    LoadingFlag &m_loading;
    bool m_isOpen = false;
    // Whether isOpen comes from the server yet, rather than from the start-up value.
    bool m_shiftKnown = false;
    bool m_openedUnannounced = false;
    // Status requests are numbered as sent; answers to those numbered up to
    // m_outdatedStatusRequests are dropped (the newest answer wins, and an accepted open or close
    // outdates every request sent before it).
    quint64 m_statusRequestsSent = 0;
    quint64 m_outdatedStatusRequests = 0;
    bool m_canManageSession = false;
    std::optional<Json> m_session;
    std::optional<Json> m_summary;
    std::optional<Json> m_lastStatusReply;
    std::optional<QString> m_message;
    Json m_permissions;
};
