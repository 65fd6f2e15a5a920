// SPDX-License-Identifier: GPL-3.0-or-later
#include "back_office.h"

#include "seed_loader.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

// Puts the back office together over one data folder and starts it. The constructor makes the
// folder private, opens the database in it, seeds or upgrades that, and then builds the services
// on top, with the server last because it refers to nearly all of them. Nothing listens until
// start is called.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder needs the execute bit as well, or its owner could not open the files in it.
constexpr QFileDevice::Permissions kOwnersFolder = kOwnerOnly | QFileDevice::ExeOwner;

// The books and the printed jobs are the business's: only the server's user reads them, also
// in a folder made or loosened by hand.
QDir usableDirectory(const QString &path)
{
    QDir directory(path);
    // mkpath makes the data folder too, as the parent of "printed", and succeeds when both are
    // already there.
    if (!directory.mkpath(QStringLiteral("printed")) || !QFile::setPermissions(path, kOwnersFolder) ||
        !QFile::setPermissions(directory.filePath(QStringLiteral("printed")), kOwnersFolder)) {
        throw std::runtime_error("cannot create the data folder " + path.toStdString());
    }
    return directory;
}

// A file that does not exist yet passes through unchanged, for SQLite to create when the database
// opens.
QString privateFile(const QString &path)
{
    if (QFile::exists(path) && !QFile::setPermissions(path, kOwnerOnly)) {
        throw std::runtime_error("cannot make " + path.toStdString() + " private");
    }
    return path;
}

Json readSeed(const QString &seedFile)
{
    QFile file(seedFile);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read the seed file " + seedFile.toStdString());
    }
    const QByteArray bytes = file.readAll();
    // The last argument turns parse exceptions off, so that bad JSON is reported below with the
    // file's name.
    Json seed = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (seed.is_discarded()) {
        throw std::runtime_error("the seed file is not JSON: " + seedFile.toStdString());
    }
    return seed;
}

} // namespace

// The seed file is read only while the database has no schema; later starts upgrade the tables and
// do not need it. The database is handed back so that the call fits inside the initializer of
// m_business.
BackofficeDatabase &BackOffice::prepared(BackofficeDatabase &database, const QString &seedFile,
                                         const PasswordHasher &hasher)
{
    if (database.hasSchema()) {
        database.upgradeSchema();
    } else {
        SeedLoader(database, hasher).load(readSeed(seedFile));
    }
    return database;
}

// Members are built in the order the header declares them, and this list relies on it: m_hasher
// and m_database must exist before prepared runs, and prepared must finish before m_catalogue and
// the others read any table.
BackOffice::BackOffice(const QString &dataDirectory, const QString &seedFile, ApiServer::Routes routes,
                       std::chrono::seconds kitchenClaim, ServedHosts hosts)
    : m_database(privateFile(usableDirectory(dataDirectory).filePath(QStringLiteral("backoffice.db"))))
    , m_business(BusinessProfile::load(prepared(m_database, seedFile, m_hasher)))
    , m_catalogue(m_database)
    , m_printers(m_catalogue.departments(), QDir(dataDirectory).filePath(QStringLiteral("printed")))
    , m_auth(m_database, m_hasher)
    , m_idempotency(m_database)
    , m_records(m_database)
    , m_shifts(m_database)
    , m_invoices(m_database, m_shifts, m_business.discountLimitPercent)
    , m_sales(m_catalogue, m_invoices)
    , m_tableOrders(m_database)
    , m_tickets(m_business)
    , m_restaurant(m_tableOrders, m_catalogue, m_invoices, m_tickets, m_printers, kitchenClaim)
    , m_cards(m_database)
    , m_server(m_database,
               {m_auth, m_idempotency, m_catalogue, m_records, m_invoices, m_sales, m_shifts, m_restaurant, m_cards,
                m_printers},
               m_business, routes, std::move(hosts))
{
}

bool BackOffice::start(quint16 port, ConnectionLimits::Settings limits)
{
    // The printers come first: if they cannot open, the server does not listen at all. listen
    // returns 0 for failure, otherwise the port.
    return m_printers.open() && m_server.listen(port, limits) != 0;
}
