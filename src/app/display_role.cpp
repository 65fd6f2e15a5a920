#include "app/display_role.h"

#include "app/qml_import_path.h"
#include "app/screenshot_seam.h"
#include "platform/inert_window_controller.h"
#include "platform/inert_window_placement.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQuickView>

int runDisplayRole(const CustomerDisplayStart &start)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // TODO(lead): temporary until the real WindowController (local socket) and
    // WindowPlacement (QQuickWindow) land: swap these two for them, call state.start()
    // and drop the geometry code below. start() is not called yet, so this role behaves
    // as before (no CFD_SCREEN lines in the debug log).
    InertWindowController controller(start.windowId);
    InertWindowPlacement placement;
    CustomerDisplayScreenState state(start, controller, placement);
    QQuickView view;
    addAppQmlImportPath(*view.engine());
    view.setTitle(state.businessName());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{QStringLiteral("screenState"), QVariant::fromValue(&state)}});
    view.setSource(QUrl(QStringLiteral("qrc:/Tallyvane/screens/CustomerDisplayScreen.qml")));
    if (view.status() != QQuickView::Ready) {
        return 1;
    }
    if (state.hasTarget()) {
        view.setGeometry(QRectF(*start.targetX, *start.targetY, *start.targetW, *start.targetH).toRect());
    } else {
        view.resize(700, 500);
    }
    saveScreenshotAfterFirstFrameIfAsked(view);
    view.show();
    return QGuiApplication::exec();
}
