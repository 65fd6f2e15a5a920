#include "await_task.h"
#include "core/errors.h"
#include "platform/qt_window_placement.h"
#include "platform/screen_displays.h"
#include "waits.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

// Runs on the test X server (one 1920x1080 screen).
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screensAreReportedWithThePrimary()
    {
        const ScreenDisplays displays;
        const QList<DisplayInfo> all = displays.all();
        QCOMPARE(all.size(), QGuiApplication::screens().size());
        const DisplayInfo primary = displays.primary();
        QCOMPARE(primary.id, QGuiApplication::primaryScreen()->name());
        QCOMPARE(primary.width, double(QGuiApplication::primaryScreen()->geometry().width()));
        QVERIFY(primary.visibleX && primary.visibleY);
        QVERIFY(!primary.name.isEmpty());
    }

    void hiddenWindowIsPlacedAndStaysHidden()
    {
        QWindow window;
        QtWindowPlacement placement(window);
        TestAwait::result(placement.waitUntilReady());
        QVERIFY(window.handle());

        TestAwait::result(placement.setHasShadow(false));
        QVERIFY(window.flags().testFlag(Qt::NoDropShadowWindowHint));
        TestAwait::result(placement.setBounds(QRectF(100, 50, 640, 480)));
        QCOMPARE(window.geometry(), QRect(100, 50, 640, 480));
        TestAwait::result(placement.setFullScreen(true));
        QVERIFY(TestAwait::result(placement.isFullScreen()));
        QVERIFY(!window.isVisible());
        QCOMPARE(window.geometry(), window.screen()->geometry());
        TestAwait::result(placement.setFullScreen(false));
        QVERIFY(!TestAwait::result(placement.isFullScreen()));
        QCOMPARE(window.geometry(), QRect(100, 50, 640, 480));
    }

    void centresOnItsScreen()
    {
        QWindow window;
        QtWindowPlacement placement(window);
        TestAwait::result(placement.waitUntilReady());
        TestAwait::result(placement.setSize(QSizeF(700, 500)));
        TestAwait::result(placement.center());
        QCOMPARE(window.size(), QSize(700, 500));
        const QRect available = window.screen()->availableGeometry();
        QVERIFY(qAbs(window.geometry().center().x() - available.center().x()) <= 1);
        QVERIFY(qAbs(window.geometry().center().y() - available.center().y()) <= 1);
    }

    void fullScreenSetWhileHiddenHoldsWhenShown()
    {
        QWindow window;
        QtWindowPlacement placement(window);
        TestAwait::result(placement.waitUntilReady());
        TestAwait::result(placement.setSize(QSizeF(300, 200)));
        TestAwait::result(placement.setFullScreen(true));
        window.setVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::BoundMs));
        QVERIFY(TestAwait::result(placement.isFullScreen()));
        QTRY_COMPARE(window.geometry().size(), window.screen()->geometry().size());
    }

    // With one monitor the customer display waits beside it, where a second one would be:
    // full screen must not pull it over the till.
    void fullScreenNeedsAMonitorUnderTheWindow()
    {
        QWindow window;
        QtWindowPlacement placement(window);
        TestAwait::result(placement.waitUntilReady());
        const QRect primary = QGuiApplication::primaryScreen()->geometry();
        const QRectF beside(primary.right() + 1, primary.top(), 1024, 768);
        TestAwait::result(placement.setBounds(beside));
        window.setVisible(true);

        QVERIFY_THROWS_EXCEPTION(AppException, TestAwait::result(placement.setFullScreen(true)));

        QVERIFY(!TestAwait::result(placement.isFullScreen()));
        QVERIFY(!window.geometry().intersects(primary));
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
