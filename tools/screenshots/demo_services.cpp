// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo_services.h"

#include "app/single_instances.h"

#include <QCoreApplication>

// Wires the services to one another over the demo back office and installs them as the single
// instances. Members are built in the order the struct declares them, so office already listens
// when api asks for its URL.
DemoServices::DemoServices(bool shiftOpen)
    : office(shiftOpen)
    , api(store, ApiConfig{.builtInBaseUrl = office.apiUrl()})
    , database(dataDir.path())
    , restaurantQueue(database)
    , windowHost(QCoreApplication::applicationFilePath())
    , display(api, store, windowHost, displays)
    , auth(api, store)
    , pos(api, database, restaurantQueue, display, connectivity)
    , hardware(cardReader)
{
    SingleInstances{&store,     &api,  &database,         &display,        &auth, &pos, &navigator,
                    &hardware, &home, &businessSettings, &restaurantQueue, &storage}
        .install();
}

// The body runs before any member is destroyed, so the single instances are cleared while the
// objects still exist.
DemoServices::~DemoServices()
{
    SingleInstances::clear();
}
