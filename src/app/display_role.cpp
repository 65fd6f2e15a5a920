#include "app/display_role.h"

#include "app/screenshot_seam.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQuickView>

int runDisplayRole(const CustomerDisplayStart &start)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    CustomerDisplayScreenState state(start);
    QQuickView view;
    view.setTitle(state.businessName());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{QStringLiteral("screenState"), QVariant::fromValue(&state)}});
    view.setSource(QUrl(QStringLiteral("qrc:/Tallyvane/screens/CustomerDisplayScreen.qml")));
    if (view.status() != QQuickView::Ready) {
        return 1;
    }
    if (state.hasTarget()) {
        view.setGeometry(QRectF(state.targetX(), state.targetY(), state.targetW(), state.targetH()).toRect());
    } else {
        view.resize(700, 500);
    }
    saveScreenshotAfterFirstFrameIfAsked(view);
    view.show();
    return QGuiApplication::exec();
}
