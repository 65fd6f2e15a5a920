// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "services/http_client.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class SecureStore;

struct ApiConfig
{
    // Server API root used until a stored one is read (a development server); like any other,
    // HTTPS or on this machine, else none.
    QString builtInBaseUrl = QStringLiteral("http://127.0.0.1:8000/api/");
    // The central client-code resolver; HTTPS unless it is a loopback address.
    QString resolverBaseUrl = QStringLiteral("https://resolver.tallyvane.com");
    std::chrono::milliseconds httpTimeout = std::chrono::seconds(15);
    std::chrono::milliseconds initSafetyTimeout = std::chrono::seconds(3);
    // How this till names itself to the server; empty: the one kept in the data folder.
    QString terminalId;
};

// The one client of the back-office server's REST interface: base URL, bearer token,
// client-code resolution, login and every endpoint. Operations return the raw reply
// and throw HttpError for failed exchanges.
class ApiService : public QObject
{
    Q_OBJECT
public:
    ApiService(SecureStore &store, ApiConfig config, QObject *parent = nullptr);

    static ApiService &instance();
    static void setInstance(ApiService *service);

    QString baseUrl() const { return m_baseUrl; }
    QString terminalId() const { return m_terminalId; }
    bool isInitialised() const { return m_initialised; }

    QCoro::Task<> waitInit();
    QCoro::Task<> saveToken(QString token);
    // Refuses (InsecureServerAddress) an address that is neither HTTPS nor on this machine.
    QCoro::Task<> updateBaseUrl(QString url);
    QCoro::Task<HttpReply> resolveClientCode(QString code);
    QCoro::Task<HttpReply> login(QString login, std::optional<QString> password);
    QCoro::Task<> logout();

    // Sales and catalogue. A search of nothing sends the bare name "search"; a decoder reads a
    // successful reply in its own way (the catalogue pull maps it to rows while parsing).
    QCoro::Task<HttpReply> getProducts(std::optional<QString> search = std::nullopt, BodyDecoder decoder = {});
    QCoro::Task<HttpReply> checkout(Json sale, std::optional<QString> idempotencyKey = std::nullopt);

    // Restaurant floor, orders, kitchen and settlement. A table's details carry the version of
    // its order (HttpReply::etag); a write given a version sends it as If-Match, and the server
    // refuses it (412) when the table has changed since. The kitchen steps name the version of
    // the save they follow. An empty version sends none.
    QCoro::Task<HttpReply> getRestaurantTables();
    QCoro::Task<HttpReply> getRestaurantTableDetails(qint64 tableId);
    QCoro::Task<HttpReply> getRestaurantCategories();
    // keyedPart: for a server that keeps line keys, the members that follow the card number
    // (the bill and the removals); null for none.
    QCoro::Task<HttpReply> saveRestaurantOrder(qint64 tableId, Json items, std::optional<QString> cardNumber,
                                               std::optional<QString> idempotencyKey = std::nullopt,
                                               QByteArray version = {}, Json keyedPart = nullptr);
    // A kitchen step given the bill it is for (to a server that keeps line keys) is refused
    // when that bill is no longer the table's open one.
    QCoro::Task<HttpReply> sendRestaurantToKitchen(qint64 tableId, std::optional<QString> idempotencyKey = std::nullopt,
                                                   QByteArray version = {}, std::optional<qint64> invoiceId = std::nullopt);
    QCoro::Task<HttpReply> getRestaurantKitchenPayloads(qint64 tableId, QByteArray version = {});
    QCoro::Task<HttpReply> confirmRestaurantKitchenSent(qint64 tableId,
                                                        std::optional<QString> idempotencyKey = std::nullopt,
                                                        QByteArray version = {},
                                                        std::optional<qint64> invoiceId = std::nullopt);
    // The kitchen claim of a table for the version: its tickets for this terminal to print,
    // the table held for it meanwhile (a server without claims answers 404). Renewed while
    // printing, released when staff give up (printed: whether any ticket reached a printer).
    QCoro::Task<HttpReply> claimRestaurantKitchen(qint64 tableId, QByteArray version,
                                                  std::optional<QString> idempotencyKey = std::nullopt,
                                                  std::optional<qint64> invoiceId = std::nullopt);
    QCoro::Task<HttpReply> renewRestaurantKitchenClaim(qint64 tableId, QByteArray version);
    QCoro::Task<HttpReply> releaseRestaurantKitchen(qint64 tableId, QByteArray version, bool printed);
    QCoro::Task<HttpReply> checkoutRestaurantTable(qint64 tableId, Json settlement, QByteArray version = {});
    QCoro::Task<HttpReply> getReceiptPayload(qint64 tableId);
    QCoro::Task<HttpReply> splitRestaurantBill(qint64 tableId, Json split, QByteArray version = {});
    QCoro::Task<HttpReply> mergeRestaurantTables(Json merge, QByteArray version = {});
    QCoro::Task<HttpReply> transferRestaurantTable(Json transfer, QByteArray version = {});

    // Customer proximity cards.
    QCoro::Task<HttpReply> findRestaurantCardByUid(QString uid);
    QCoro::Task<HttpReply> findRestaurantCardByCustomNumber(QString cardNumber);
    QCoro::Task<HttpReply> searchCards(QString query);

    // Back-office records. Ids are the record's "id" value as the server sent it.
    QCoro::Task<HttpReply> getClients(QString search);
    QCoro::Task<HttpReply> createClient(QString name, QString email, QString phone, QString address);
    QCoro::Task<HttpReply> updateClient(Json id, QString name, QString email, QString phone, QString address);
    QCoro::Task<HttpReply> deleteClient(Json id);

    QCoro::Task<HttpReply> getSuppliers();
    QCoro::Task<HttpReply> createSupplier(QString name, QString email, QString phone, QString address);
    QCoro::Task<HttpReply> updateSupplier(Json id, QString name, QString email, QString phone, QString address);
    QCoro::Task<HttpReply> deleteSupplier(Json id);

    QCoro::Task<HttpReply> createProduct(QString name, QString description, double price, int quantity);
    QCoro::Task<HttpReply> updateProduct(Json id, QString name, QString description, double price, int quantity);
    QCoro::Task<HttpReply> deleteProduct(Json id);

    QCoro::Task<HttpReply> getInvoices(QString search);
    QCoro::Task<HttpReply> updateInvoice(Json id, QString clientName, double grandTotal, QString status,
                                         QString reason, QList<qint64> remainingItemIds);
    QCoro::Task<HttpReply> deleteInvoice(Json id, QString reason);

    QCoro::Task<HttpReply> getQuotes(QString search);
    QCoro::Task<HttpReply> createQuote(QString status, double totalAmount);
    QCoro::Task<HttpReply> updateQuote(Json id, QString status, double totalAmount);
    QCoro::Task<HttpReply> deleteQuote(Json id);

    // Trading-day shift.
    QCoro::Task<HttpReply> getShiftStatus();
    QCoro::Task<HttpReply> openShift(double openingCash);
    QCoro::Task<HttpReply> closeShift(QString note, double countedCash);

Q_SIGNALS:
    void initialisationCompleted();
    // The server refused the bearer token of a request (401), other than the sign-in's and
    // the sign-out's own.
    void tokenRefused();
    // The server answered a request, whatever its status, after a request before it got no
    // answer at all: what waits to be delivered may go now.
    void serverAnsweredAgain();

private:
    QCoro::Task<> _init();
    QCoro::Task<QNetworkRequest> decorate(QNetworkRequest request);
    void completeInitialisation();
    // For operations that need the stored base URL and token.
    QCoro::Task<HttpReply> sendAfterInit(HttpRequest request);
    // Sends the request to each path in turn while the server answers 404 there;
    // the first other outcome, or the last path's 404, is the result.
    QCoro::Task<HttpReply> sendWithFallbacks(HttpRequest request, QStringList paths);

    // A kitchen step of a table (step: the path after the table's).
    QCoro::Task<HttpReply> postKitchenStep(qint64 tableId, const QString &step, const std::optional<QString> &idempotencyKey,
                                           const QByteArray &version, std::optional<Json> body = std::nullopt);

    SecureStore &m_store;
    ApiConfig m_config;
    HttpClient m_client;
    HttpClient m_resolverClient;
    QString m_baseUrl;
    QString m_terminalId;
    bool m_baseUrlUpdated = false; // updateBaseUrl ran: the stored address is older
    bool m_initialised = false;
};
