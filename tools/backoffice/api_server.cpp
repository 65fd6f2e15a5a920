// SPDX-License-Identifier: GPL-3.0-or-later
#include "api_server.h"

#include "auth_service.h"
#include "backoffice_database.h"
#include "card_directory.h"
#include "catalogue.h"
#include "idempotency_store.h"
#include "invoice_ledger.h"
#include "record_service.h"
#include "request_fields.h"
#include "restaurant_service.h"
#include "retail_sales.h"
#include "shift_service.h"
#include "size_limited_tcp_server.h"
#include "virtual_printers.h"

#include <QFutureInterface>
#include <QMetaEnum>
#include <QTextStream>
#include <QUrlQuery>

namespace {

// Turns the enum's key into the name used in HTTP, Get into GET. Both the log and the idempotency
// fingerprint use it, so changing the spelling would also make stored fingerprints stop matching.
QByteArray methodName(QHttpServerRequest::Method method)
{
    return QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(static_cast<int>(method))).toUpper();
}

// Gives the token of an Authorization header, or an empty one when the header is missing or names
// another scheme.
QByteArray bearerToken(const QHttpServerRequest &request)
{
    // The scheme's name is case-insensitive.
    const QByteArray authorization = request.value(QByteArrayLiteral("Authorization")).trimmed();
    const QByteArray prefix = QByteArrayLiteral("bearer ");
    // The scheme is compared on a lowered copy but the token is cut from the original, since its
    // case matters: "BEARER AbC" gives "AbC".
    return authorization.toLower().startsWith(prefix) ? authorization.mid(prefix.size()).trimmed() : QByteArray();
}

// Turns a route's answer into the HTTP one. Retry-After and ETag are sent only when the route has
// set them.
QHttpServerResponse response(const ApiReply &reply)
{
    QHttpServerResponse answer(QByteArrayLiteral("application/json"), QByteArray::fromStdString(reply.body.dump()),
                               static_cast<QHttpServerResponse::StatusCode>(reply.status));
    if (reply.retryAfter) {
        answer.addHeader(QByteArrayLiteral("Retry-After"), QByteArray::number(*reply.retryAfter));
    }
    if (!reply.etag.isEmpty()) {
        answer.addHeader(QByteArrayLiteral("ETag"), reply.etag);
    }
    return answer;
}

// Takes plain values instead of a request, for the login reply, which is logged when the request
// may be gone.
void log(const QByteArray &method, const QString &path, int status)
{
    // The temporary stream flushes when it is destroyed, so the line is out by the end of the
    // statement.
    QTextStream(stderr) << method << ' ' << path << " -> " << status << '\n';
}

void log(const QHttpServerRequest &request, int status)
{
    // Logs the path without the query, so search words stay out of the log.
    log(methodName(request.method()), request.url().path(), status);
}

// What a route needs beyond a signed-in member of staff, by the start of its path; the first
// match holds. The categories are the menu's too: the catalogue lets either permission read them.
struct RouteGuard
{
    // Compared with the start of the path. The slash that ends the wider entry keeps it from
    // matching a longer word in its place.
    QLatin1StringView pathPrefix;
    const char *permission; // none: the route's service checks it
};
// The order matters: the categories address also begins with the wider prefix, so it has to come
// first or it would demand view_restaurant_pos.
constexpr RouteGuard kRouteGuards[] = {
    {QLatin1StringView("/api/restaurant/categories"), nullptr},
    {QLatin1StringView("/api/restaurant/"), "view_restaurant_pos"},
};

// A path that matches no entry passes here without a check. requirePermission's result is not
// looked at, so a refusal has to come as an exception.
void requireRoutePermission(const StaffUser &user, const QString &path)
{
    for (const RouteGuard &guard : kRouteGuards) {
        if (path.startsWith(guard.pathPrefix)) {
            if (guard.permission) {
                user.requirePermission(QLatin1String(guard.permission));
            }
            return;
        }
    }
}

// The reply to a handler's exception.
ApiReply failureReplyOf(const std::exception_ptr &failure)
{
    // Throwing the exception again lets the catch clauses sort it by type. ApiError derives from
    // std::exception, so it has to be caught first, or each refusal would turn into a 500.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &refusal) {
        return failureReply(refusal);
    } catch (const std::exception &failure) {
        // The database's own words stay in the log: the client is told no internals.
        QTextStream(stderr) << "Failed: " << failure.what() << '\n';
    }
    return failureReply(HttpStatus::ServerError, QStringLiteral("The back office could not handle the request."));
}

} // namespace

// A missing or blank header gives no value, so the services can tell a request without a
// precondition from one whose tag does not match.
std::optional<QByteArray> ApiServer::Call::ifMatch() const
{
    const QByteArray tag = request.value(QByteArrayLiteral("If-Match")).trimmed();
    return tag.isEmpty() ? std::nullopt : std::optional<QByteArray>(tag);
}

// Joins the member of staff with the terminal named in the header. Without that header the
// terminal's name is empty; it is not refused here.
RestaurantService::Claimant ApiServer::Call::claimant() const
{
    return {staff(), QString::fromUtf8(request.value(TerminalHeader.toByteArray()).trimmed())};
}

QString ApiServer::Call::search(const char *name) const
{
    // Fully decoded, so %20 arrives as a space and %2B as a plus. A parameter that is missing
    // gives empty text.
    return searchText(QUrlQuery(request.url()).queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded));
}

ApiServer::ApiServer(BackofficeDatabase &database, Services services, BusinessProfile business, Routes routes,
                     ServedHosts hosts, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_services(services)
    , m_business(std::move(business))
    , m_hosts(std::move(hosts))
    , m_paths(routes.paths)
    , m_keys(routes.keys)
{
    // The route methods read m_paths through withFallback(), so the members must be set before
    // this. All routes are in place before listen() can bind a socket.
    routeSession();
    routeSales();
    routeRestaurant();
    routeRecords();
    if (routes.testing == TestRoutes::Served) {
        routeTesting();
    }
    // This answer does not pass through serve(), so it writes its own log line, and it keeps the
    // JSON form of the other refusals.
    m_http.setMissingHandler([](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        log(request, HttpStatus::NotFound);
        response(failureReply(HttpStatus::NotFound, QStringLiteral("No such endpoint."))).write(std::move(responder));
    });
}

// Returns the port in use, or 0 when listening failed. Asking for port 0 lets the system choose a
// free one. The server listens on the loopback address, so other machines cannot reach it.
quint16 ApiServer::listen(quint16 port, ConnectionLimits::Settings limits)
{
    // The total is fitted to the file descriptors first, since each open connection takes one.
    limits.total = ConnectionLimits::fittedToDescriptors(limits.total);
    auto *socket = new SizeLimitedTcpServer(MaxRequestBytes, new ConnectionLimits(limits, this), this);
    if (!socket->listen(QHostAddress::LocalHost, port)) {
        // Deleted at once; as a child of this object it would otherwise stay until the server
        // goes.
        delete socket;
        return 0;
    }
    // Bound after listen() has succeeded, because QHttpServer expects a socket that is already
    // listening.
    m_http.bind(socket);
    // Read back from the socket, as the port asked for may have been 0.
    m_port = socket->serverPort();
    return m_port;
}

// Of use only after listen() has succeeded, since the port is set there.
QString ApiServer::apiUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port);
}

// Registers a route whose handler runs inside serve(), and so gets the same checks, error replies
// and log line as the others. The handler is captured by value because the route outlives this
// call.
void ApiServer::on(Method method, const QString &path, Handler handler, Access access)
{
    m_http.route(path, method, [this, handler, access](const QHttpServerRequest &request) -> QHttpServerResponse {
        return serve(request, access, handler);
    });
}

// The number in the path is converted by the router. An address with text in that place matches no
// such route and ends at the missing handler with a 404. These routes are for signed-in staff.
void ApiServer::onId(Method method, const QString &path, IdHandler handler)
{
    m_http.route(path, method, [this, handler](qint64 id, const QHttpServerRequest &request) -> QHttpServerResponse {
        // Capturing by reference is enough here: serve() calls the handler before it returns,
        // while id and handler still exist.
        return serve(request, Access::Staff, [&](const Call &call) { return handler(call, id); });
    });
}

// Like onId(), but the part of the path is passed on as text, so letters and leading zeros
// survive. The access can be chosen, as the client code is looked up before anyone has signed in.
void ApiServer::onText(Method method, const QString &path, TextHandler handler, Access access)
{
    m_http.route(path, method,
                 [this, handler, access](const QString &text, const QHttpServerRequest &request) -> QHttpServerResponse {
                     return serve(request, access, [&](const Call &call) { return handler(call, text); });
                 });
}

// Registers one handler under several addresses, so they cannot drift apart in what they do.
void ApiServer::on(Method method, const QStringList &paths, const Handler &handler)
{
    for (const QString &path : paths) {
        on(method, path, handler);
    }
}

void ApiServer::onId(Method method, const QStringList &paths, const IdHandler &handler)
{
    for (const QString &path : paths) {
        onId(method, path, handler);
    }
}

// Gives the addresses a route is to be registered under: normally both, or the fallback alone when
// the server is set up to stand for one without the newer addresses.
QStringList ApiServer::withFallback(const QString &primary, const QString &fallback) const
{
    // Left unrouted, the primary address gets the missing-route 404 a server without it gives.
    if (m_paths == RoutePaths::FallbackOnly) {
        return {fallback};
    }
    return {primary, fallback};
}

// Runs a request to its reply. Exceptions become replies before the log line is written, so the
// status logged is the one sent.
QHttpServerResponse ApiServer::serve(const QHttpServerRequest &request, Access access, const Handler &handler)
{
    ApiReply reply;
    try {
        reply = handle(request, access, handler);
    } catch (...) {
        reply = failureReplyOf(std::current_exception());
    }
    log(request, reply.status);
    return response(reply);
}

// Login does not pass through handle(): there is no token yet, and no transaction is opened here.
// It therefore has to make the host and content type check itself.
QFuture<QHttpServerResponse> ApiServer::serveLogin(const QHttpServerRequest &request)
{
    // Copied now, because the continuation below runs after this call has returned and must not
    // touch the request.
    const QByteArray method = methodName(request.method());
    const QString path = request.url().path();
    QFuture<ApiReply> checking;
    try {
        requireTillRequest(request);
        checking = m_services.auth.login(parseRequestBody(request.body()), request.remoteAddress().toString());
    } catch (...) {
        // A refusal at this point becomes a finished future, so it is answered and logged by the
        // same continuation as a checked password.
        checking = QtFuture::makeReadyFuture(failureReplyOf(std::current_exception()));
    }
    // Answered through a QFutureInterface, not a QPromise or a continuation's future: in Qt 6.4 a
    // QPromise that goes after finishing runs the HTTP server's continuation a second time.
    auto answering = std::make_shared<QFutureInterface<QHttpServerResponse>>();
    answering->reportStarted();
    // Naming this object as context runs the continuation on its thread, not on the one that
    // checked the password. It takes the future instead of the value, so it is also called when
    // the check failed.
    checking.then(this, [answering, method, path](QFuture<ApiReply> checked) {
        ApiReply reply;
        try {
            // Throws again here whatever exception the check ended with.
            reply = checked.result();
        } catch (...) {
            reply = failureReplyOf(std::current_exception());
        }
        log(method, path, reply.status);
        // The result has to be stored before the future is reported finished, or the server would
        // find it empty.
        answering->reportAndMoveResult(response(reply));
        answering->reportFinished();
    });
    return answering->future();
}

// Checks what holds for public and staff requests alike, and refuses by throwing ApiError: 421 for
// a foreign host name, 415 for a body of another type.
void ApiServer::requireTillRequest(const QHttpServerRequest &request) const
{
    if (!m_hosts.serves(request.value(QByteArrayLiteral("Host")))) {
        throw ApiError(HttpStatus::MisdirectedRequest, QStringLiteral("This server does not serve that host name."));
    }
    // A request without a body needs no content type, as with most reads.
    if (!request.body().isEmpty()) {
        const QByteArray type = request.value(QByteArrayLiteral("Content-Type"));
        // Parameters after the semicolon are ignored: "Application/JSON; charset=utf-8" counts as
        // application/json. A missing header gives one empty part, which does not match and is
        // refused.
        if (type.split(';').constFirst().trimmed().toLower() != "application/json") {
            throw ApiError(HttpStatus::UnsupportedMediaType, QStringLiteral("The request body must be application/json."));
        }
    }
}

// The path of each request but login and unknown addresses. It checks the request, the user and
// the route's permission, and only then parses the body. Reads go straight to the handler; writes
// run in a transaction and may be answered from an earlier reply. Refusals leave as exceptions for
// serve() to turn into replies.
ApiReply ApiServer::handle(const QHttpServerRequest &request, Access access, const Handler &handler)
{
    requireTillRequest(request);
    const QByteArray token = bearerToken(request);
    std::optional<StaffUser> user;
    // On a public route the user stays empty, even if a token was sent.
    if (access == Access::Staff) {
        user = m_services.auth.userForToken(token);
        if (!user) {
            throw ApiError(HttpStatus::Unauthorized, QStringLiteral("Unauthenticated."));
        }
        requireRoutePermission(*user, request.url().path());
    }
    const Json body = parseRequestBody(request.body());
    // Holds a pointer to the local user, so a handler must not keep the call beyond its own
    // return.
    const Call call{user ? &*user : nullptr, body, request, token};
    // Reads change nothing, so they need neither transaction nor idempotency key. A GET handler
    // that writes would do so without either.
    if (request.method() == Method::Get) {
        return handler(call);
    }

    // Opened before the key is looked up, so the lookup, the write and the remembering all happen
    // within it. An exception on the way skips the commit at the end.
    BackofficeDatabase::Transaction transaction(m_database);
    // Keys are kept per member of staff; a public write has no one to keep them for.
    const QString key = user && m_keys == IdempotencyKeys::Honoured
                            ? QString::fromUtf8(request.value(QByteArrayLiteral("Idempotency-Key"))).trimmed()
                            : QString();
    // Covers method, path and body, so the same key sent for table 4 and then for table 5 counts
    // as a different request.
    const QByteArray fingerprint =
        IdempotencyStore::fingerprint(methodName(request.method()), request.url().path(), request.body());
    if (!key.isEmpty()) {
        // Looked up together with the user's id, so two members of staff may use the same key
        // without meeting.
        if (auto earlier = m_services.idempotency.find(user->id, key)) {
            if (earlier->fingerprint != fingerprint) {
                throw ApiError(HttpStatus::Unprocessable,
                               QStringLiteral("This Idempotency-Key was already used for a different request."));
            }
            // The repeated request gets the first reply back. The handler is not run again, so a
            // checkout resent after a lost reply is not booked twice.
            return earlier->reply;
        }
    }
    ApiReply reply = handler(call);
    // Only a write that was done is remembered: a refused one may be sent again with the same key.
    if (!key.isEmpty() && reply.succeeded()) {
        // Remembered before the commit: if this throws, the write is not committed either, and the
        // request can be sent again.
        m_services.idempotency.remember(user->id, key, fingerprint, reply);
    }
    // Reached by each handler that returns, even with a failure in its reply. A handler that has
    // to undo its changes must throw instead.
    transaction.commit();
    return reply;
}

// Tells a terminal the API address for its client code. The sent code is trimmed and compared
// without regard to case. An unknown code is answered with status 200 and success false, not with
// an error status.
ApiReply ApiServer::resolve(const QString &code) const
{
    if (code.trimmed().compare(m_business.clientCode, Qt::CaseInsensitive) != 0) {
        return {HttpStatus::Ok, Json{{"success", false}, {"message", "Unknown client code."}}};
    }
    return {HttpStatus::Ok,
            Json{{"success", true}, {"url", jsonText(apiUrl())}, {"client_name", jsonText(m_business.name)}}};
}

// {"department": printer, "fault": "refuse" | "stall" | "paper-out" | "paper-low" | "cover-open" | "silent" | "none"}
ApiReply ApiServer::setPrinterFault(const Json &body)
{
    const RequestFields fields(body);
    const QString name = fields.text("department");
    // An unknown fault name is refused before the printer is looked up, so a request wrong in both
    // gets the 422, not the 404.
    const std::optional<PrinterFault> fault = printerFaultNamed(fields.text("fault"));
    if (!fault) {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("The fault must be %1.").arg(printerFaultNames()));
    }
    VirtualPrinter *printer = m_services.printers.find(name);
    if (!printer) {
        throw ApiError(HttpStatus::NotFound, QStringLiteral("There is no printer named %1.").arg(name));
    }
    // Setting a fault can fail when the printer has to take its port back and cannot; that is
    // reported as a server error with the port.
    if (!printer->setFault(*fault)) {
        throw ApiError(HttpStatus::ServerError,
                       QStringLiteral("Printer %1 cannot take its port %2 back.").arg(printer->name()).arg(printer->port()));
    }
    // The reply carries the printer's own name and the fault's own name, not the text as it was
    // sent.
    return successReply(QStringLiteral("Printer %1: %2.").arg(printer->name(), printerFaultName(*fault)),
                        {{"department", jsonText(printer->name())}, {"fault", jsonText(printerFaultName(*fault))}});
}

void ApiServer::routeSession()
{
    // Public, because a terminal asks for the address before it has a token.
    onText(Method::Get, QStringLiteral("/api/pos/resolve/<arg>"),
           [this](const Call &, const QString &code) { return resolve(code); }, Access::Public);
    // The password is checked off the server's thread, so the reply comes later.
    m_http.route(QStringLiteral("/api/login"), Method::Post,
                 [this](const QHttpServerRequest &request) { return serveLogin(request); });
    // Logout is given the token itself, since that is what the session hangs on.
    on(Method::Post, QStringLiteral("/api/logout"), [this](const Call &call) { return m_services.auth.logout(call.token); });
}

void ApiServer::routeSales()
{
    on(Method::Post, QStringLiteral("/api/pos/checkout"),
       [this](const Call &call) { return m_services.sales.checkout(call.staff(), call.body); });
    on(Method::Get, QStringLiteral("/api/pos/shift-status"),
       [this](const Call &call) { return m_services.shifts.status(call.staff()); });
    on(Method::Post, QStringLiteral("/api/pos/open-shift"),
       [this](const Call &call) { return m_services.shifts.open(call.staff(), call.body); });
    on(Method::Post, QStringLiteral("/api/pos/close-shift"),
       [this](const Call &call) { return m_services.shifts.close(call.staff(), call.body); });
    // Changing and deleting an invoice below both take the body as well; the list takes its filter
    // from the query.
    on(Method::Get, QStringLiteral("/api/invoices"),
       [this](const Call &call) { return m_services.invoices.list(call.staff(), call.search("search")); });
    onId(Method::Put, QStringLiteral("/api/invoices/<arg>"),
         [this](const Call &call, qint64 id) { return m_services.invoices.update(call.staff(), id, call.body); });
    onId(Method::Delete, QStringLiteral("/api/invoices/<arg>"),
         [this](const Call &call, qint64 id) { return m_services.invoices.remove(call.staff(), id, call.body); });
}

void ApiServer::routeRestaurant()
{
    // The handlers below capture this pointer by value, so the service has to live as long as the
    // routes.
    RestaurantService *restaurant = &m_services.restaurant;
    const QString table = QStringLiteral("/api/restaurant/tables/<arg>");
    // Takes no user: the route guard has already asked for view_restaurant_pos. The same holds for
    // the table's details.
    on(Method::Get, QStringLiteral("/api/restaurant/tables"), [restaurant](const Call &) { return restaurant->tables(); });
    // Passes the user on, because the guard leaves the permission for this address to the
    // catalogue.
    on(Method::Get, QStringLiteral("/api/restaurant/categories"),
       [this](const Call &call) { return m_services.catalogue.categories(call.staff()); });
    onId(Method::Get, table, [restaurant](const Call &, qint64 id) { return restaurant->details(id); });
    // The If-Match tag goes to the service, which can then compare it with the order's present
    // state before writing.
    onId(Method::Post, table + QStringLiteral("/save"),
         [restaurant](const Call &call, qint64 id) { return restaurant->save(call.staff(), id, call.body, call.ifMatch()); });
    onId(Method::Post, table + QStringLiteral("/kitchen"), [restaurant](const Call &call, qint64 id) {
        return restaurant->sendToKitchen(call.staff(), id, call.ifMatch(), call.body);
    });
    // A GET, so it runs outside the transaction that the kitchen's writes get.
    onId(Method::Get, table + QStringLiteral("/kitchen/payloads"),
         [restaurant](const Call &call, qint64 id) { return restaurant->kitchenPayloads(call.staff(), id, call.ifMatch()); });
    // Claiming, renewing, releasing and confirming pass the claimant and not just the user, so
    // that one person at two terminals can be told apart.
    onId(Method::Post, table + QStringLiteral("/kitchen/claim"), [restaurant](const Call &call, qint64 id) {
        return restaurant->claimKitchen(call.claimant(), id, call.ifMatch(), call.body);
    });
    onId(Method::Post, table + QStringLiteral("/kitchen/claim/renew"), [restaurant](const Call &call, qint64 id) {
        return restaurant->renewKitchenClaim(call.claimant(), id, call.ifMatch());
    });
    // Without a word on it, the tickets may have printed: the kitchen is warned rather than not.
    onId(Method::Post, table + QStringLiteral("/kitchen/release"), [restaurant](const Call &call, qint64 id) {
        // Just an explicit false counts as not printed: an empty body gives true, {"printed":
        // false} gives false.
        return restaurant->releaseKitchen(call.claimant(), id, call.ifMatch(), jsonMember(call.body, "printed") != false,
                                          call.body);
    });
    onId(Method::Post, table + QStringLiteral("/kitchen/confirm"), [restaurant](const Call &call, qint64 id) {
        return restaurant->confirmKitchen(call.claimant(), id, call.ifMatch(), call.body);
    });
    onId(Method::Get, table + QStringLiteral("/receipt-payload"),
         [restaurant](const Call &call, qint64 id) { return restaurant->receiptPayload(call.staff(), id); });

    // Settling and moving orders, each also at the address terminals fall back to on a 404.
    const QString oldTable = QStringLiteral("/api/restaurant/table/<arg>");
    // With both addresses served, a call to either reaches the same service method. The
    // fingerprint includes the path, so a key used at one address does not fit the other.
    onId(Method::Post, withFallback(table + QStringLiteral("/checkout"), oldTable + QStringLiteral("/checkout")),
         [restaurant](const Call &call, qint64 id) { return restaurant->checkout(call.staff(), id, call.body, call.ifMatch()); });
    onId(Method::Post, withFallback(table + QStringLiteral("/split"), oldTable + QStringLiteral("/split")),
         [restaurant](const Call &call, qint64 id) { return restaurant->split(call.staff(), id, call.body, call.ifMatch()); });
    // Merge and transfer have no table number in their path, so they are registered with on() and
    // take what they need from the body.
    on(Method::Post, withFallback(QStringLiteral("/api/restaurant/tables/merge"), QStringLiteral("/api/restaurant/merge")),
       [restaurant](const Call &call) { return restaurant->merge(call.staff(), call.body, call.ifMatch()); });
    on(Method::Post,
       withFallback(QStringLiteral("/api/restaurant/tables/transfer"), QStringLiteral("/api/restaurant/transfer")),
       [restaurant](const Call &call) { return restaurant->transfer(call.staff(), call.body, call.ifMatch()); });

    const CardDirectory *cards = &m_services.cards;
    // Card numbers are passed as text, one path segment each, and not as a number.
    onText(Method::Get, QStringLiteral("/api/restaurant/proximity/uid/<arg>"),
           [cards](const Call &call, const QString &uid) { return cards->byUid(call.staff(), uid); });
    onText(Method::Get, QStringLiteral("/api/restaurant/proximity/custom-number/<arg>"),
           [cards](const Call &call, const QString &number) { return cards->byNumber(call.staff(), number); });
    // The parameter is called "query" here, where the invoice and record lists use "search".
    on(Method::Get, QStringLiteral("/api/restaurant/proximity/search"),
       [cards](const Call &call) { return cards->search(call.staff(), call.search("query")); });
}

void ApiServer::routeRecords()
{
    RecordService *records = &m_services.records;
    for (const RecordKind &each : RecordKind::all()) {
        // The handlers keep this pointer as long as the routes exist, so all() must give entries
        // that stay in place, not a temporary list.
        const RecordKind *kind = &each;
        const QString path = QStringLiteral("/api/") + kind->name;
        Handler list = [records, kind](const Call &call) {
            return records->list(*kind, call.staff(), call.search("search"));
        };
        // Replaces the list handler for products alone; creating, changing and removing them go
        // through the record service as for the other kinds. The new handler captures a copy of
        // the old one before the assignment, so it calls the plain list and not itself.
        if (kind->name == QLatin1String("products")) {
            // Every till that takes orders pulls its offline menu here; without the Products
            // screen's permission it is given the menu alone.
            list = [list, catalogue = &m_services.catalogue](const Call &call) {
                return call.staff().holds(QStringLiteral("view_products")) ? list(call)
                                                                           : catalogue->menuProducts(call.staff());
            };
        }
        // The handler is moved because it is not used again in this round of the loop.
        on(Method::Get, path, std::move(list));
        on(Method::Post, path,
           [records, kind](const Call &call) { return records->create(*kind, call.staff(), call.body); });
        onId(Method::Put, path + QStringLiteral("/<arg>"), [records, kind](const Call &call, qint64 id) {
            return records->update(*kind, call.staff(), id, call.body);
        });
        // Removal passes no body on, unlike the removal of an invoice.
        onId(Method::Delete, path + QStringLiteral("/<arg>"),
             [records, kind](const Call &call, qint64 id) { return records->remove(*kind, call.staff(), id); });
    }
}

// Only for testing and demos, and only when asked for at start: a terminal never calls it.
void ApiServer::routeTesting()
{
    // Registered through on() like the other routes, so the request passes the same checks in
    // handle() before the fault is set.
    on(Method::Post, QStringLiteral("/api/test/printer-fault"), [this](const Call &call) { return setPrinterFault(call.body); });
}
