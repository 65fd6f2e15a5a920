// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_reply.h"
#include "business_profile.h"
#include "connection_limits.h"
#include "restaurant_service.h"
#include "served_hosts.h"
#include "staff_user.h"

#include <QFuture>
#include <QHttpServer>
#include <QObject>

#include <functional>

class AuthService;
class BackofficeDatabase;
class CardDirectory;
class Catalogue;
class IdempotencyStore;
class InvoiceLedger;
class RecordService;
class RetailSales;
class ShiftService;
class VirtualPrinters;

// The HTTP face of the back office on 127.0.0.1: the client-code resolver, login, and every
// endpoint under /api/. Each request but the resolver and login needs a valid bearer token.
// A write runs in one transaction; with an Idempotency-Key its first successful reply is kept,
// and a repeat of the same request gets that reply without doing anything again.
// Under /api/test/ are aids for testing and demos, such as making a virtual printer fail,
// served only with TestRoutes::Served (they answer 404 otherwise).
// Some restaurant routes also answer at a second address, where terminals turn when the first
// answers 404; RoutePaths::FallbackOnly serves those routes there alone, so that the terminals'
// fallback chains can be tried end to end.
class ApiServer : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        AuthService &auth;
        IdempotencyStore &idempotency;
        const Catalogue &catalogue;
        RecordService &records;
        InvoiceLedger &invoices;
        RetailSales &sales;
        ShiftService &shifts;
        RestaurantService &restaurant;
        const CardDirectory &cards;
        VirtualPrinters &printers;
    };

    enum class RoutePaths { PrimaryAndFallback, FallbackOnly };
    enum class TestRoutes { NotServed, Served };
    // Ignored: as a server that does not honour Idempotency-Key, to try terminals against one.
    enum class IdempotencyKeys { Honoured, Ignored };
    struct Routes
    {
        RoutePaths paths = RoutePaths::PrimaryAndFallback;
        TestRoutes testing = TestRoutes::NotServed;
        IdempotencyKeys keys = IdempotencyKeys::Honoured;
    };

    // Requests naming a host outside hosts are refused (421), and bodies that are not
    // application/json (415): a web page can send neither across sites unasked.
    ApiServer(BackofficeDatabase &database, Services services, BusinessProfile business, Routes routes,
              ServedHosts hosts = ServedHosts::ofThisMachine(), QObject *parent = nullptr);

    // The largest request taken (413 above it): a bill of the most lines a request may carry
    // is a fraction of it.
    static constexpr qint64 MaxRequestBytes = 1 << 20;
    // The header by which a terminal names itself, the same from one start to the next.
    static constexpr QByteArrayView TerminalHeader = "X-Terminal-Id";

    // Listens on 127.0.0.1 (port 0: a free one); returns the port, or 0 when it cannot.
    quint16 listen(quint16 port, ConnectionLimits::Settings limits = {});
    // The server's API root as the client resolver hands it out.
    QString apiUrl() const;

private:
    enum class Access { Public, Staff };
    struct Call
    {
        const StaffUser *user; // null on public routes
        const Json &body;
        const QHttpServerRequest &request;
        QByteArray token;

        const StaffUser &staff() const { return *user; }
        // The request's If-Match; none when it has none.
        std::optional<QByteArray> ifMatch() const;
        // The signed-in user on the terminal the request names (TerminalHeader).
        RestaurantService::Claimant claimant() const;
        // A search text from the query (see searchText).
        QString search(const char *name) const;
    };
    using Method = QHttpServerRequest::Method;
    using Handler = std::function<ApiReply(const Call &)>;
    using IdHandler = std::function<ApiReply(const Call &, qint64 id)>;
    using TextHandler = std::function<ApiReply(const Call &, const QString &text)>;

    void on(Method method, const QString &path, Handler handler, Access access = Access::Staff);
    void onId(Method method, const QString &path, IdHandler handler);
    void onText(Method method, const QString &path, TextHandler handler, Access access = Access::Staff);
    void on(Method method, const QStringList &paths, const Handler &handler);
    void onId(Method method, const QStringList &paths, const IdHandler &handler);
    // The addresses a route with a fallback answers at, as m_paths has it.
    QStringList withFallback(const QString &primary, const QString &fallback) const;

    void routeSession();
    void routeSales();
    void routeRestaurant();
    void routeRecords();
    void routeTesting();

    QHttpServerResponse serve(const QHttpServerRequest &request, Access access, const Handler &handler);
    QFuture<QHttpServerResponse> serveLogin(const QHttpServerRequest &request);
    ApiReply handle(const QHttpServerRequest &request, Access access, const Handler &handler);
    // Refuses a request from outside the tills' reach: another host's name, or a body a form
    // could send.
    void requireTillRequest(const QHttpServerRequest &request) const;
    ApiReply resolve(const QString &code) const;
    ApiReply setPrinterFault(const Json &body);

    BackofficeDatabase &m_database;
    Services m_services;
    BusinessProfile m_business;
    ServedHosts m_hosts;
    RoutePaths m_paths;
    IdempotencyKeys m_keys;
    QHttpServer m_http;
    quint16 m_port = 0;
};
