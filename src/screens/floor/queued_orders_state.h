// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/row_list_model.h"
#include "widgets/confirmation_dialog_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class RefusedSales;
class RestaurantOrderQueue;
struct QueuedTableOrder;

// One restaurant order not delivered, as staff see it.
struct QueuedOrderRow
{
    qint64 id = 0;
    QString tableName;
    QString linesText; // "2 x Nasi Lemak, 1 x Teh Tarik"
    QString ageText;   // "5 min ago"
    QString timeText;  // "14:05", when it was queued
    std::optional<QString> refusal; // the server's reason, when refused
    // Refused because its bill was closed or moved: added on purpose to the new bill, or
    // discarded; never retried as it was. addable: it still has units to add.
    bool billChanged = false;
    bool addable = false;
    // A counter sale (id: its local id), not a table's order.
    bool sale = false;

    bool operator==(const QueuedOrderRow &) const = default;
};

class QueuedOrderModel : public RowListModel<QueuedOrderRow>
{
    Q_OBJECT

public:
    enum Role {
        OrderIdRole = Qt::UserRole + 1,
        TableNameRole,
        LinesTextRole,
        AgeTextRole,
        RefusedRole,
        ReasonRole,
        BillChangedRole,
        AddableRole,
        TimeTextRole,
        SaleRole,
    };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    // Sales and table orders number their rows apart.
    qint64 keyOf(const QueuedOrderRow &row) const override { return row.sale ? -row.id : row.id; }
};

// The restaurant orders this till has not delivered and the counter sales the server refused:
// how many wait, how many were refused, the list of them, and Retry and Discard of a refused one.
class QueuedOrdersState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the floor")
    Q_PROPERTY(int waitingCount READ waitingCount NOTIFY changed)
    Q_PROPERTY(int refusedCount READ refusedCount NOTIFY changed)
    // "2 waiting, 1 refused"; empty when nothing is undelivered.
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    Q_PROPERTY(QAbstractListModel *orders READ orders CONSTANT)

public:
    // tableName: the name shown for a table id. sales: none lists table orders alone.
    QueuedOrdersState(RestaurantOrderQueue &queue, RefusedSales *sales, std::function<QString(qint64)> tableName,
                      QObject *parent = nullptr);

    int waitingCount() const { return m_waiting; }
    int refusedCount() const { return m_refused; }
    QString summaryText() const;
    QueuedOrderModel *orders() { return &m_model; }

    // Reads the orders again. Never throws.
    Q_INVOKABLE void reload();
    QCoro::Task<> reloadTask();
    // sale: the id is a counter sale's.
    Q_INVOKABLE void retry(qint64 orderId, bool sale = false);
    QCoro::Task<> retryTask(qint64 orderId, bool sale = false);
    Q_INVOKABLE void addToNewBill(qint64 orderId);
    QCoro::Task<> addToNewBillTask(qint64 orderId);
    // Asks first.
    Q_INVOKABLE void discard(qint64 orderId, bool sale = false);
    QCoro::Task<> discardTask(qint64 orderId, bool sale = false);

    // How long ago an order was queued (local ISO time), as staff read it.
    static QString ageText(const QString &createdAt, const QDateTime &now);
    // The server's reason with the products it names by id ("Product 8") named as staff know them.
    static QString reasonInNames(const QString &reason, const QHash<qint64, QString> &productNames);
    // "1 x Char Kway Teow, 1 x Lamb Chop; removed: 1 x Satay": what the order adds and takes.
    static QString linesTextOf(const QueuedTableOrder &order, const QHash<qint64, QString> &productNames);

Q_SIGNALS:
    void changed();
    void confirmationRequested(ConfirmationDialogState *dialog);
    void notice(const QString &text);

private:
    // Runs a step on a refused order, says what failed (failurePrefix and the reason), reads again.
    QCoro::Task<> actOnRefused(QCoro::Task<> step, QString failurePrefix);

    // The refused counter sales as rows, read after the table orders.
    QCoro::Task<std::vector<QueuedOrderRow>> saleRows(QHash<qint64, QString> productNames, QDateTime now);

    RestaurantOrderQueue &m_restaurantQueue;
    RefusedSales *m_sales = nullptr;
    std::function<QString(qint64)> m_tableName;
    int m_waiting = 0;
    int m_refused = 0;
    quint64 m_readsStarted = 0;
    QueuedOrderModel m_model;
};
