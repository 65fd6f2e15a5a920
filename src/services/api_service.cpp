// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api_service.h"

#include "core/data_directory.h"
#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/terminal_identity.h"
#include "platform/secure_store.h"
#include "services/catalogue_reader.h"
#include "services/server_address.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QPointer>
#include <QTimer>

namespace {

// Turns back-office operations into HTTP requests and hands the reply to the caller unread. The
// constructor starts reading the stored server address, and requests built through sendAfterInit
// wait until that ends or a safety timer fires. Small helpers build the paths, headers and bodies.
// The sign-in token lives in the secure store and is read again for each request that decorate
// prepares, so no copy is kept here. Business codes are resolved through a second client, apart
// from the business's own server. This pointer is the shared instance; it is set from outside and
// not owned.
ApiService *s_instance = nullptr;

// The built-in address carries passwords as the resolved one does: without a host nothing is
// sent until a business is chosen.
QString trustedBuiltIn(const QString &url)
{
    // An address that fails the check becomes an empty one, which is what the client then starts
    // with.
    if (ServerAddress::trusted(url)) {
        return url;
    }
    Diagnostics::print(QStringLiteral("Warning: The built-in server address is not HTTPS; it is not used."));
    return {};
}

// The two store keys must stay as they are: under other names, an address and a token saved
// earlier would no longer be found.
const QString kApiUrlKey = QStringLiteral("api_url");
const QString kTokenKey = QStringLiteral("auth_token");
// The sign-in and sign-out paths are also compared in the handler for refused requests, so the
// request and the comparison have to use the same constants.
const QString kLoginPath = QStringLiteral("login");
const QString kLogoutPath = QStringLiteral("logout");

// Caller text (a UID, a card number, a record id) as one path segment: no character of it
// can end the segment or start a query. Text of only dots is refused by HttpClient.
QString pathSegment(const QString &text)
{
    // A text like "A/1?x" becomes "A%2F1%3Fx". The encoded result is plain ASCII, so reading it as
    // Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString recordPath(const QString &kind, const Json &id)
{
    // The id stays JSON up to here, so a caller can hand back what the server sent without
    // converting it first.
    return kind + QLatin1Char('/') + pathSegment(JsonText::text(id));
}

QString tablePath(qint64 tableId, const QString &rest = {})
{
    // The rest brings its own leading slash: table 7 with "/save" gives restaurant/tables/7/save.
    return QStringLiteral("restaurant/tables/") + QString::number(tableId) + rest;
}

Query oneParameter(const QString &name, std::optional<QString> value)
{
    // A missing value stays missing in the pair and does not become an empty text.
    return {{name, std::move(value)}};
}

// Lets the server recognise a repeated delivery of the same sale or order.
QList<std::pair<QByteArray, QByteArray>> idempotencyHeaders(const std::optional<QString> &key)
{
    // Only a missing key leaves the header out; a key that is present but empty would still be
    // sent.
    if (!key.has_value()) {
        return {};
    }
    return {{QByteArrayLiteral("Idempotency-Key"), key->toUtf8()}};
}

// The write's Idempotency-Key and the table version it is based on, each when there is one.
QList<std::pair<QByteArray, QByteArray>> writeHeaders(const std::optional<QString> &key, const QByteArray &version)
{
    QList<std::pair<QByteArray, QByteArray>> headers = idempotencyHeaders(key);
    // With If-Match, a server that follows the HTTP standard refuses the request when the table
    // has changed since that version. An empty version means there is none to compare, so the
    // header is left out.
    if (!version.isEmpty()) {
        headers.append({QByteArrayLiteral("If-Match"), version});
    }
    return headers;
}

Json contactBody(const QString &name, const QString &email, const QString &phone, const QString &address)
{
    // Clients and suppliers share these four fields. Blank ones are sent as empty text, so an
    // update can clear a field. toStdString gives UTF-8, which the JSON library needs to write the
    // text out.
    return {{"name", name.toStdString()},
            {"email", email.toStdString()},
            {"phone", phone.toStdString()},
            {"address", address.toStdString()}};
}

Json productBody(const QString &name, const QString &description, double price, int quantity)
{
    // Creating and updating send the same full set of fields, so an update has to pass the
    // unchanged ones as well.
    return {{"name", name.toStdString()},
            {"description", description.toStdString()},
            {"price", price},
            {"quantity", quantity}};
}

Json quoteBody(const QString &status, double totalAmount)
{
    // The amount goes under total_amount here, while an invoice update uses grand_total.
    return {{"status", status.toStdString()}, {"total_amount", totalAmount}};
}

std::optional<Json> billBody(const std::optional<qint64> &invoiceId)
{
    // Without an invoice the request has no body, rather than a body with a null id.
    return invoiceId ? std::optional<Json>(Json{{"invoice_id", *invoiceId}}) : std::nullopt;
}

} // namespace

// GCC 12 destroys a class-type argument twice when a coroutine is called inside a co_await
// expression (a use after free). Every task is therefore created in a statement of its own
// and awaited afterwards.

ApiService::ApiService(SecureStore &store, ApiConfig config, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_config(std::move(config))
    , m_client(m_config.httpTimeout)
    , m_resolverClient(m_config.httpTimeout)
    , m_baseUrl(trustedBuiltIn(m_config.builtInBaseUrl))
    , m_terminalId(m_config.terminalId.isEmpty() ? terminalIdentity(dataDirectory()) : m_config.terminalId)
{
    // The client gets the built-in address at once, because requests that do not wait for the
    // stored one may go out before it is read.
    m_client.setBaseUrl(m_baseUrl);
    // A refused sign-in is wrong credentials, a refused sign-out a session already over.
    connect(&m_client, &HttpClient::unauthorised, this, [this](const QString &path) {
        // The comparison is exact, so a refusal on a path other than these two is reported as a
        // refused token.
        if (path != kLoginPath && path != kLogoutPath) {
            Q_EMIT tokenRefused();
        }
    });
    // The resolver is another server: only the business's server's answers count.
    connect(&m_client, &HttpClient::answeredAgain, this, &ApiService::serverAnsweredAgain);
    // Last in the constructor, since the coroutine starts running at once and uses the members and
    // the client set up above.
    _init();
}

ApiService &ApiService::instance()
{
    // setInstance must have been called with a live service first. The assertion is checked in
    // debug builds only.
    Q_ASSERT(s_instance);
    return *s_instance;
}

void ApiService::setInstance(ApiService *service)
{
    // Just the pointer is kept: the caller owns the service and has to keep it alive for as long
    // as instance() is used.
    s_instance = service;
}

QCoro::Task<> ApiService::_init()
{
    // Keeps a store that does not answer from blocking the waiting requests for good. They then go
    // to the address known so far, and a stored address that arrives later still takes effect
    // below. With this object as its context, the timer is dropped if the service is destroyed
    // first.
    QTimer::singleShot(m_config.initSafetyTimeout, this, [this] {
        if (!m_initialised) {
            Diagnostics::print(QStringLiteral("Warning: ApiService initialization safety timer triggered."));
            completeInitialisation();
        }
    });

    // The service can be destroyed while the store is answering. The coroutine then still resumes,
    // and it must leave before touching a member.
    QPointer<ApiService> self(this);
    std::optional<QString> stored;
    try {
        auto reading = m_store.read(kApiUrlKey);
        stored = co_await std::move(reading);
    } catch (const SecureStoreError &error) {
        // A failed read is not fatal: start-up goes on with the address already in use.
        Diagnostics::print(QStringLiteral("Warning: Could not read from secure storage: ") + error.message());
    }
    if (!self) {
        co_return;
    }
    // An address set while the store was answering (a sign-in) is newer than the stored one.
    if (stored.has_value() && !m_baseUrlUpdated) {
        // The stored address passes the same check as the built-in one. If it fails, the current
        // address stays.
        if (ServerAddress::trusted(*stored)) {
            m_baseUrl = *stored;
        } else {
            Diagnostics::print(QStringLiteral("Warning: The stored server address is not HTTPS; it is not used."));
        }
    }
    // Set before the waiting requests are released, or they would go to the earlier address.
    m_client.setBaseUrl(m_baseUrl);
    completeInitialisation();
    m_client.setDecorator([this](QNetworkRequest request) { return decorate(std::move(request)); });
}

void ApiService::completeInitialisation()
{
    // Both the safety timer and the finished read end up here. Whichever is second returns, so the
    // signal is emitted once.
    if (m_initialised) {
        return;
    }
    m_initialised = true;
    Q_EMIT initialisationCompleted();
}

QCoro::Task<> ApiService::waitInit()
{
    // The flag has to be tested first: the signal is not emitted again, so awaiting it after
    // start-up would wait for ever.
    if (m_initialised) {
        co_return;
    }
    co_await qCoro(this, &ApiService::initialisationCompleted);
}

QCoro::Task<QNetworkRequest> ApiService::decorate(QNetworkRequest request)
{
    // Reading the token per request lets a sign-in or sign-out count from the next request on. If
    // the read fails or finds nothing, the request goes out without Authorization and it is for
    // the server to refuse it.
    try {
        auto reading = m_store.read(kTokenKey);
        const auto token = co_await std::move(reading);
        if (token.has_value()) {
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
        }
    } catch (const SecureStoreError &error) {
        Diagnostics::print(QStringLiteral("Warning: Could not read token from secure storage: ") + error.message());
    }
    request.setRawHeader("Accept", "application/json");
    // The server holds a table's kitchen claim for the terminal that took it.
    request.setRawHeader("X-Terminal-Id", m_terminalId.toUtf8());
    co_return request;
}

QCoro::Task<> ApiService::saveToken(QString token)
{
    // The token is written to the store and not kept in a member, since decorate looks it up
    // there.
    auto writing = m_store.write(kTokenKey, std::move(token));
    co_await std::move(writing);
}

QCoro::Task<> ApiService::updateBaseUrl(QString url)
{
    // Checked before anything changes, so a refused address leaves the current one in use and the
    // stored one untouched.
    ServerAddress::requireTrusted(url);
    m_baseUrl = ServerAddress::normalised(url);
    // Tells a start-up read that is still running not to put the older stored address back.
    m_baseUrlUpdated = true;
    // The client switches before the write is awaited, so requests made in the meantime already go
    // to the new server.
    m_client.setBaseUrl(m_baseUrl);
    auto writing = m_store.write(kApiUrlKey, m_baseUrl);
    co_await std::move(writing);
}

QCoro::Task<HttpReply> ApiService::resolveClientCode(QString code)
{
    // The resolver's answer decides which server the till talks to, so its own address is held to
    // a check as well.
    ServerAddress::requireTrustedResolver(m_config.resolverBaseUrl);
    QString base = m_config.resolverBaseUrl;
    // The path added below starts with a slash. A base ending in two slashes loses both, so that
    // the join has exactly one.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    const QString path = base + QStringLiteral("/api/pos/resolve/")
                         + pathSegment(code.trimmed());
    // The whole address goes in as the path, because the constructor sets no base address on this
    // client. It is given no decorator there either, so the business's token does not go to the
    // resolver.
    auto sending = m_resolverClient.send({.method = "GET", .path = path});
    co_return co_await std::move(sending);
}

QCoro::Task<HttpReply> ApiService::login(QString login, std::optional<QString> password)
{
    Diagnostics::print(QStringLiteral("API REQUEST: POST ") + m_client.baseUrl() + kLoginPath);
    Diagnostics::print(QStringLiteral("PAYLOAD: login: ") + login + QStringLiteral(", device_name: android_pos"));

    Json body = {{"login", login.toStdString()}, {"device_name", "android_pos"}};
    // A missing password and an empty one are treated alike: the field is left out of the body.
    if (password.has_value() && !password->isEmpty()) {
        body["password"] = password->toStdString();
    }
    try {
        auto sending = m_client.send({.method = "POST", .path = kLoginPath, .body = body});
        HttpReply reply = co_await std::move(sending);
        Diagnostics::print(QStringLiteral("API RESPONSE: ") + QString::number(reply.status));
        co_return reply;
    } catch (const HttpError &error) {
        // There is no status when no HTTP answer came, for instance after a lost connection;
        // "null" is printed then.
        Diagnostics::print(QStringLiteral("HTTP Error Status: ")
                           + (error.status() ? QString::number(*error.status()) : QStringLiteral("null")));
        // The body goes through withoutSecrets before it is printed, because an answer to a
        // sign-in can repeat what was sent.
        Diagnostics::print(QStringLiteral("HTTP Error Data: ") + JsonText::text(Diagnostics::withoutSecrets(error.body())));
        Diagnostics::print(QStringLiteral("HTTP Error Msg: ") + error.message());
        // The error is caught for the diagnostics alone; the caller still has to handle it.
        throw;
    }
}

QCoro::Task<> ApiService::logout()
{
    // The request goes first because it needs the token: decorate reads it from the store, and
    // after the removal the server could not tell whose session to end.
    auto sending = m_client.send({.method = "POST", .path = kLogoutPath});
    co_await std::move(sending);
    auto removing = m_store.remove(kTokenKey);
    co_await std::move(removing);
}

QCoro::Task<HttpReply> ApiService::sendAfterInit(HttpRequest request)
{
    // The request is taken by value, so it lives in the coroutine while this waits. After start-up
    // the wait returns at once.
    co_await waitInit();
    auto sending = m_client.send(std::move(request));
    co_return co_await std::move(sending);
}

QCoro::Task<HttpReply> ApiService::sendWithFallbacks(HttpRequest request, QStringList paths)
{
    QPointer<ApiService> self(this);
    // The list needs at least one path, as takeLast requires. The last is kept apart so that its
    // error, a 404 included, reaches the caller.
    const QString lastPath = paths.takeLast();
    for (const QString &path : paths) {
        request.path = path;
        try {
            // Sent as a copy, since the body and headers are needed again if this path is unknown.
            auto sending = m_client.send(request);
            co_return co_await std::move(sending);
        } catch (const HttpError &error) {
            // Only a 404 leads to the next path. An error without a status also counts as
            // different from 404 and is passed on, so a write that may have reached the server is
            // not repeated elsewhere. The next try needs the client, so it is skipped once the
            // service is gone.
            if (error.status() != 404 || !self) {
                throw;
            }
        }
    }
    request.path = lastPath;
    auto sending = m_client.send(std::move(request));
    co_return co_await std::move(sending);
}

QCoro::Task<HttpReply> ApiService::getProducts(std::optional<QString> search, BodyDecoder decoder)
{
    // A decoder of rows holds far less than the document would.
    const qsizetype limit = decoder ? CatalogueReader::MaxReplyBytes : DefaultReplyLimit;
    return m_client.send({.method = "GET",
                          .path = QStringLiteral("products"),
                          .query = oneParameter(QStringLiteral("search"), search),
                          .decoder = std::move(decoder),
                          .replyLimit = limit});
}

QCoro::Task<HttpReply> ApiService::checkout(Json sale, std::optional<QString> idempotencyKey)
{
    // A caller repeating a sale has to pass the key of the first try, since under a new key it
    // looks like a new sale.
    return sendAfterInit({.method = "POST",
                          .path = QStringLiteral("pos/checkout"),
                          .body = std::move(sale),
                          .headers = idempotencyHeaders(idempotencyKey)});
}

QCoro::Task<HttpReply> ApiService::getRestaurantTables()
{
    // Waits for start-up, so that tables asked for right at launch come from the stored server and
    // not the built-in one.
    return sendAfterInit({.method = "GET", .path = QStringLiteral("restaurant/tables")});
}

QCoro::Task<HttpReply> ApiService::getRestaurantTableDetails(qint64 tableId)
{
    return m_client.send({.method = "GET", .path = tablePath(tableId)});
}

QCoro::Task<HttpReply> ApiService::getRestaurantCategories()
{
    return sendAfterInit({.method = "GET", .path = QStringLiteral("restaurant/categories")});
}

QCoro::Task<HttpReply> ApiService::saveRestaurantOrder(qint64 tableId, Json items, std::optional<QString> cardNumber,
                                                       std::optional<QString> idempotencyKey, QByteArray version,
                                                       Json keyedPart)
{
    // Without a card the field is sent as an explicit null and not left out.
    const Json card = cardNumber.has_value() ? Json(cardNumber->toStdString()) : Json(nullptr);
    Json body{{"items", std::move(items)}, {"custom_card_number", card}};
    // The default, null part is skipped, because update accepts only an object. Fields of the part
    // replace those of the same name above, so "items" in it would take the place of the list just
    // set.
    if (keyedPart.is_object()) {
        body.update(keyedPart);
    }
    return m_client.send({.method = "POST",
                          .path = tablePath(tableId, QStringLiteral("/save")),
                          .body = std::move(body),
                          .headers = writeHeaders(idempotencyKey, version)});
}

QCoro::Task<HttpReply> ApiService::sendRestaurantToKitchen(qint64 tableId, std::optional<QString> idempotencyKey,
                                                           QByteArray version, std::optional<qint64> invoiceId)
{
    // The steps of a kitchen run share postKitchenStep and differ in the path, the key and the
    // body.
    return postKitchenStep(tableId, QStringLiteral("/kitchen"), idempotencyKey, version, billBody(invoiceId));
}

QCoro::Task<HttpReply> ApiService::getRestaurantKitchenPayloads(qint64 tableId, QByteArray version)
{
    // A read that still carries the version, so the server can compare it with the table whose
    // tickets it hands out. There is no key, as repeating a read adds nothing.
    return m_client.send({.method = "GET",
                          .path = tablePath(tableId, QStringLiteral("/kitchen/payloads")),
                          .headers = writeHeaders(std::nullopt, version)});
}

QCoro::Task<HttpReply> ApiService::confirmRestaurantKitchenSent(qint64 tableId, std::optional<QString> idempotencyKey,
                                                                QByteArray version, std::optional<qint64> invoiceId)
{
    // The same headers and body as sending to the kitchen; the path alone tells the server which
    // step is meant.
    return postKitchenStep(tableId, QStringLiteral("/kitchen/confirm"), idempotencyKey, version, billBody(invoiceId));
}

QCoro::Task<HttpReply> ApiService::claimRestaurantKitchen(qint64 tableId, QByteArray version,
                                                          std::optional<QString> idempotencyKey,
                                                          std::optional<qint64> invoiceId)
{
    // The claim belongs to the terminal named in the X-Terminal-Id header that decorate adds, so
    // the body needs no terminal.
    return postKitchenStep(tableId, QStringLiteral("/kitchen/claim"), idempotencyKey, version, billBody(invoiceId));
}

QCoro::Task<HttpReply> ApiService::renewRestaurantKitchenClaim(qint64 tableId, QByteArray version)
{
    // Sends neither a key nor a body: the table, the terminal and the version say which claim is
    // meant.
    return postKitchenStep(tableId, QStringLiteral("/kitchen/claim/renew"), std::nullopt, version);
}

QCoro::Task<HttpReply> ApiService::releaseRestaurantKitchen(qint64 tableId, QByteArray version, bool printed)
{
    // The flag is sent for false as well, so the server is told the outcome either way.
    return postKitchenStep(tableId, QStringLiteral("/kitchen/release"), std::nullopt, version, Json{{"printed", printed}});
}

QCoro::Task<HttpReply> ApiService::postKitchenStep(qint64 tableId, const QString &step,
                                                   const std::optional<QString> &idempotencyKey,
                                                   const QByteArray &version, std::optional<Json> body)
{
    // This is not a coroutine, so the reference parameters are read into the request before it
    // returns. As a coroutine it would have to take them by value, because the caller's may be
    // gone when it resumes.
    return m_client.send({.method = "POST", .path = tablePath(tableId, step), .body = std::move(body),
                          .headers = writeHeaders(idempotencyKey, version)});
}

QCoro::Task<HttpReply> ApiService::checkoutRestaurantTable(qint64 tableId, Json settlement, QByteArray version)
{
    // Servers route settlement under different paths, so each known form is tried in turn.
    // The leading-slash forms join to the same addresses as the first two.
    const QString id = QString::number(tableId);
    // For table 5, restaurant/tables/5/checkout is tried first, and a 404 leads on to
    // restaurant/table/5/checkout. Body and version are the same on each try.
    return sendWithFallbacks({.method = "POST", .body = std::move(settlement), .headers = writeHeaders(std::nullopt, version)},
                             {QStringLiteral("restaurant/tables/%1/checkout").arg(id),
                              QStringLiteral("restaurant/table/%1/checkout").arg(id),
                              QStringLiteral("/restaurant/table/%1/checkout").arg(id),
                              QStringLiteral("/restaurant/tables/%1/checkout").arg(id)});
}

QCoro::Task<HttpReply> ApiService::getReceiptPayload(qint64 tableId)
{
    return m_client.send({.method = "GET", .path = tablePath(tableId, QStringLiteral("/receipt-payload"))});
}

QCoro::Task<HttpReply> ApiService::splitRestaurantBill(qint64 tableId, Json split, QByteArray version)
{
    const QString id = QString::number(tableId);
    // Two forms are tried, plural first. If both answer 404, the caller gets the second 404.
    return sendWithFallbacks({.method = "POST", .body = std::move(split), .headers = writeHeaders(std::nullopt, version)},
                             {QStringLiteral("restaurant/tables/%1/split").arg(id),
                              QStringLiteral("restaurant/table/%1/split").arg(id)});
}

QCoro::Task<HttpReply> ApiService::mergeRestaurantTables(Json merge, QByteArray version)
{
    // The path names no table, so the tables concerned have to be in the body, and the version
    // goes with them in the header.
    return sendWithFallbacks({.method = "POST", .body = std::move(merge), .headers = writeHeaders(std::nullopt, version)},
                             {QStringLiteral("restaurant/tables/merge"), QStringLiteral("restaurant/merge")});
}

QCoro::Task<HttpReply> ApiService::transferRestaurantTable(Json transfer, QByteArray version)
{
    return sendWithFallbacks({.method = "POST", .body = std::move(transfer), .headers = writeHeaders(std::nullopt, version)},
                             {QStringLiteral("restaurant/tables/transfer"), QStringLiteral("restaurant/transfer")});
}

QCoro::Task<HttpReply> ApiService::findRestaurantCardByUid(QString uid)
{
    // The UID is encoded as one segment, so a slash in it cannot lead to another route.
    return m_client.send({.method = "GET", .path = QStringLiteral("restaurant/proximity/uid/") + pathSegment(uid)});
}

QCoro::Task<HttpReply> ApiService::findRestaurantCardByCustomNumber(QString cardNumber)
{
    return m_client.send(
        {.method = "GET", .path = QStringLiteral("restaurant/proximity/custom-number/") + pathSegment(cardNumber)});
}

QCoro::Task<HttpReply> ApiService::searchCards(QString query)
{
    // Here the text is a query parameter and not part of the path, unlike in the two exact lookups
    // above.
    return m_client.send({.method = "GET",
                          .path = QStringLiteral("restaurant/proximity/search"),
                          .query = oneParameter(QStringLiteral("query"), query)});
}

QCoro::Task<HttpReply> ApiService::getClients(QString search)
{
    return m_client.send(
        {.method = "GET", .path = QStringLiteral("clients"), .query = oneParameter(QStringLiteral("search"), search)});
}

QCoro::Task<HttpReply> ApiService::createClient(QString name, QString email, QString phone, QString address)
{
    return m_client.send(
        {.method = "POST", .path = QStringLiteral("clients"), .body = contactBody(name, email, phone, address)});
}

QCoro::Task<HttpReply> ApiService::updateClient(Json id, QString name, QString email, QString phone, QString address)
{
    // PUT sends the full contact, so the caller passes the fields that did not change too.
    return m_client.send({.method = "PUT",
                          .path = recordPath(QStringLiteral("clients"), id),
                          .body = contactBody(name, email, phone, address)});
}

QCoro::Task<HttpReply> ApiService::deleteClient(Json id)
{
    return m_client.send({.method = "DELETE", .path = recordPath(QStringLiteral("clients"), id)});
}

QCoro::Task<HttpReply> ApiService::getSuppliers()
{
    return sendAfterInit({.method = "GET", .path = QStringLiteral("suppliers")});
}

QCoro::Task<HttpReply> ApiService::createSupplier(QString name, QString email, QString phone, QString address)
{
    return m_client.send(
        {.method = "POST", .path = QStringLiteral("suppliers"), .body = contactBody(name, email, phone, address)});
}

QCoro::Task<HttpReply> ApiService::updateSupplier(Json id, QString name, QString email, QString phone, QString address)
{
    return m_client.send({.method = "PUT",
                          .path = recordPath(QStringLiteral("suppliers"), id),
                          .body = contactBody(name, email, phone, address)});
}

QCoro::Task<HttpReply> ApiService::deleteSupplier(Json id)
{
    return m_client.send({.method = "DELETE", .path = recordPath(QStringLiteral("suppliers"), id)});
}

QCoro::Task<HttpReply> ApiService::createProduct(QString name, QString description, double price, int quantity)
{
    // The price goes out as a JSON number, not as formatted text.
    return m_client.send({.method = "POST",
                          .path = QStringLiteral("products"),
                          .body = productBody(name, description, price, quantity)});
}

QCoro::Task<HttpReply> ApiService::updateProduct(Json id, QString name, QString description, double price, int quantity)
{
    return m_client.send({.method = "PUT",
                          .path = recordPath(QStringLiteral("products"), id),
                          .body = productBody(name, description, price, quantity)});
}

QCoro::Task<HttpReply> ApiService::deleteProduct(Json id)
{
    return m_client.send({.method = "DELETE", .path = recordPath(QStringLiteral("products"), id)});
}

QCoro::Task<HttpReply> ApiService::getInvoices(QString search)
{
    return m_client.send(
        {.method = "GET", .path = QStringLiteral("invoices"), .query = oneParameter(QStringLiteral("search"), search)});
}

QCoro::Task<HttpReply> ApiService::updateInvoice(Json id, QString clientName, double grandTotal, QString status,
                                                 QString reason, QList<qint64> remainingItemIds)
{
    // Started as an array so that an empty list is sent as []; a default Json would be sent as
    // null.
    Json items = Json::array();
    for (const qint64 itemId : remainingItemIds) {
        items.push_back(itemId);
    }
    return m_client.send({.method = "PUT",
                          .path = recordPath(QStringLiteral("invoices"), id),
                          .body = Json{{"client_name", clientName.toStdString()},
                                       {"grand_total", grandTotal},
                                       {"status", status.toStdString()},
                                       {"reason", reason.toStdString()},
                                       {"items", std::move(items)}}});
}

QCoro::Task<HttpReply> ApiService::deleteInvoice(Json id, QString reason)
{
    // The only delete with a body: the server keeps the reason with the deletion.
    return m_client.send({.method = "DELETE",
                          .path = recordPath(QStringLiteral("invoices"), id),
                          .body = Json{{"reason", reason.toStdString()}}});
}

QCoro::Task<HttpReply> ApiService::getQuotes(QString search)
{
    return m_client.send(
        {.method = "GET", .path = QStringLiteral("quotes"), .query = oneParameter(QStringLiteral("search"), search)});
}

QCoro::Task<HttpReply> ApiService::createQuote(QString status, double totalAmount)
{
    return m_client.send({.method = "POST", .path = QStringLiteral("quotes"), .body = quoteBody(status, totalAmount)});
}

QCoro::Task<HttpReply> ApiService::updateQuote(Json id, QString status, double totalAmount)
{
    return m_client.send(
        {.method = "PUT", .path = recordPath(QStringLiteral("quotes"), id), .body = quoteBody(status, totalAmount)});
}

QCoro::Task<HttpReply> ApiService::deleteQuote(Json id)
{
    return m_client.send({.method = "DELETE", .path = recordPath(QStringLiteral("quotes"), id)});
}

QCoro::Task<HttpReply> ApiService::getShiftStatus()
{
    return sendAfterInit({.method = "GET", .path = QStringLiteral("pos/shift-status")});
}

QCoro::Task<HttpReply> ApiService::openShift(double openingCash)
{
    // Shift requests wait for start-up like the sale itself, so they reach the same server.
    return sendAfterInit(
        {.method = "POST", .path = QStringLiteral("pos/open-shift"), .body = Json{{"opening_cash", openingCash}}});
}

QCoro::Task<HttpReply> ApiService::closeShift(QString note, double countedCash)
{
    // The counted amount is sent as closing_cash. No expected amount goes with it, so a comparison
    // is left to the receiver.
    return sendAfterInit({.method = "POST",
                          .path = QStringLiteral("pos/close-shift"),
                          .body = Json{{"closing_cash", countedCash}, {"note", note.toStdString()}}});
}
