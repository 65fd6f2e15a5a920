// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "core/errors.h"
#include "platform/main_window_area.h"
#include "platform/qt_window_placement.h"
#include "platform/screen_displays.h"
#include "waits.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

// Checks how a window is placed, centred and made full screen on a real display, how the attached
// screens are reported, and which area the main window is given. Each placement test wraps a fresh
// QWindow, waits until the placement is ready, and runs its asynchronous steps one after another
// through TestAwait::result before it reads the window. The choice of area is a plain calculation
// over a list of screens, so it is tested with made-up monitors in a data table. ScreenArea is
// declared a metatype for that table, whose first column is a list of them.
Q_DECLARE_METATYPE(ScreenArea)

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
        // The width is reported as a double and Qt's is an int; QCOMPARE wants both sides of one
        // type.
        QCOMPARE(primary.width, double(QGuiApplication::primaryScreen()->geometry().width()));
        QVERIFY(primary.visibleX && primary.visibleY);
        QVERIFY(!primary.name.isEmpty());
    }

    void hiddenWindowIsPlacedAndStaysHidden()
    {
        QWindow window;
        QtWindowPlacement placement(window);
        TestAwait::result(placement.waitUntilReady());
        // A QWindow has a platform handle only once its native window exists, so being ready must
        // create it without showing it.
        QVERIFY(window.handle());

        TestAwait::result(placement.setHasShadow(false));
        QVERIFY(window.flags().testFlag(Qt::NoDropShadowWindowHint));
        TestAwait::result(placement.setBounds(QRectF(100, 50, 640, 480)));
        QCOMPARE(window.geometry(), QRect(100, 50, 640, 480));
        // A hidden window still has to take the screen's full geometry at once and report itself
        // full screen, without becoming visible.
        TestAwait::result(placement.setFullScreen(true));
        QVERIFY(TestAwait::result(placement.isFullScreen()));
        QVERIFY(!window.isVisible());
        QCOMPARE(window.geometry(), window.screen()->geometry());
        // Leaving full screen must bring back the bounds set before it, 640x480 at 100,50, so they
        // have to be remembered on the way in.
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
        // QRect::center() works in whole pixels and rounds, so an odd remainder may put the two
        // centres one pixel apart.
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
        // Shown directly through QWindow, not through the placement: the state chosen while hidden
        // has to survive that.
        window.setVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::BoundMs));
        QVERIFY(TestAwait::result(placement.isFullScreen()));
        // The window system may resize the window some time after it is exposed, so the size is
        // polled rather than read once.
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
        // QRect::right() is the last column inside, 1919 on a screen 1920 wide from 0, so one more
        // is the first column beyond it.
        const QRectF beside(primary.right() + 1, primary.top(), 1024, 768);
        TestAwait::result(placement.setBounds(beside));
        window.setVisible(true);

        // The refusal comes out as an exception when the task's result is awaited.
        QVERIFY_THROWS_EXCEPTION(AppException, TestAwait::result(placement.setFullScreen(true)));

        QVERIFY(!TestAwait::result(placement.isFullScreen()));
        // A refused request must also leave the window where it was, clear of the primary screen.
        QVERIFY(!window.geometry().intersects(primary));
    }

    // The till fills the free area of its screen, but never the customer display's monitor.
    void mainWindowFillsItsScreen_data()
    {
        QTest::addColumn<QList<ScreenArea>>("screens");
        QTest::addColumn<QString>("onScreen");
        QTest::addColumn<QString>("customerDisplay");
        QTest::addColumn<QRect>("area");

        const ScreenArea laptop{"eDP-1", QRect(0, 0, 1366, 740)};
        const ScreenArea facing{"HDMI-1", QRect(1366, 0, 1920, 1080)};
        // The three areas stand side by side: 1366 + 1920 = 3286, where this one begins.
        const ScreenArea third{"DP-1", QRect(3286, 0, 1024, 768)};
        QTest::newRow("one screen") << QList<ScreenArea>{laptop} << "eDP-1" << QString() << laptop.available;
        QTest::newRow("on the primary") << QList<ScreenArea>{laptop, facing} << "eDP-1" << "HDMI-1"
                                        << laptop.available;
        // The window sits on the customer display's own monitor, so it is sent back to the other
        // screen.
        QTest::newRow("moved to the display's monitor")
            << QList<ScreenArea>{laptop, facing} << "HDMI-1" << "HDMI-1" << laptop.available;
        QTest::newRow("moved to a third screen")
            << QList<ScreenArea>{laptop, facing, third} << "DP-1" << "HDMI-1" << third.available;
        // The display's monitor is listed first here, so simply taking the first screen would give
        // the wrong area.
        QTest::newRow("on a screen that is gone")
            << QList<ScreenArea>{facing, laptop} << "DP-1" << "HDMI-1" << laptop.available;
        // With no other screen to go to, the window shares the display's monitor rather than
        // having no area.
        QTest::newRow("only the display's monitor left")
            << QList<ScreenArea>{facing} << "HDMI-1" << "HDMI-1" << facing.available;
    }

    void mainWindowFillsItsScreen()
    {
        QFETCH(QList<ScreenArea>, screens);
        QFETCH(QString, onScreen);
        QFETCH(QString, customerDisplay);
        QFETCH(QRect, area);

        // An empty name in the table stands for no customer display, which the function takes as
        // an empty optional.
        const std::optional<QString> display = customerDisplay.isEmpty() ? std::nullopt
                                                                        : std::optional<QString>(customerDisplay);
        QCOMPARE(mainWindowArea(screens, onScreen, display), area);
    }

    void attachedScreensGiveTheirFreeArea()
    {
        const QList<ScreenArea> screens = attachedScreens();
        QCOMPARE(screens.size(), QGuiApplication::screens().size());
        QCOMPARE(screens.first().id, QGuiApplication::screens().first()->name());
        QCOMPARE(screens.first().available, QGuiApplication::screens().first()->availableGeometry());
    }
};

// Provides the GUI application object that QScreen and QWindow need.
QTEST_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
