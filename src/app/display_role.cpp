// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/display_role.h"

#include "app/display_state_seam.h"
#include "app/qml_import_path.h"
#include "app/screenshot_seam.h"
#include "core/diagnostics.h"
#include "platform/process_window_client.h"
#include "platform/qt_window_placement.h"
#include "screens/display/customer_display_screen_state.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQuickView>

namespace {

// A display whose host cannot be reached would never be shown or fed: it ends.
QCoro::Task<> connectOrQuit(ProcessWindowClient &client, QString channel)
{
    const bool connected = co_await client.connectToHost(channel, std::chrono::seconds(10));
    if (!connected) {
        Diagnostics::print(QStringLiteral("Customer display: the main window could not be reached"));
        QCoreApplication::exit(1);
    }
}

} // namespace

int runDisplayRole(const QString &windowId, const DisplayLaunchArgument &start)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QQuickView view;
    addAppQmlImportPath(*view.engine());
    QtWindowPlacement placement(view);
    ProcessWindowClient client(windowId, view);
    CustomerDisplayScreenState state(start, client, placement);
    view.setTitle(state.businessName());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{QStringLiteral("screenState"), QVariant::fromValue(&state)}});
    view.setSource(QUrl(QStringLiteral("qrc:/Tallyvane/screens/display/CustomerDisplayScreen.qml")));
    if (view.status() != QQuickView::Ready) {
        return 1;
    }
    writeShownStateIfAsked(state);
    saveScreenshotAfterFirstFrameIfAsked(view);

    state.start();
    if (const std::optional<QString> channel = ProcessWindowClient::hostChannel()) {
        // Gone with the main window: a display nobody drives must not stay on the customer's screen.
        QObject::connect(&client, &ProcessWindowClient::hostLost, &view, [] { QCoreApplication::exit(0); });
        connectOrQuit(client, *channel);
    } else {
        // Started by hand (diagnosis, screenshots): nobody else will show it.
        view.show();
    }
    const int exitCode = QGuiApplication::exec();
    // The view's bindings read the state, which is destroyed first: the view's content goes
    // before it.
    view.setSource(QUrl());
    return exitCode;
}
