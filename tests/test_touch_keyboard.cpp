// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qml_import_path.h"
#include "app/touch_keyboard.h"
#include "app_services.h"
#include "quick_lookup.h"
#include "screens/table/table_order_dialogs.h"
#include "waits.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Loads the real main window and types a comment by clicking the keys of the on-screen keyboard,
// found by the text they carry. initTestCase() builds the services, the engine and the window
// once, and the test slot works on them until cleanupTestCase() takes them down. The test follows
// one chain: a tap focuses the note, the keyboard rises, the taps become text, and the save button
// passes the text to the dialog's state. main() must choose the input method before it creates the
// application.
Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

using QuickLookup::itemNamed;

// The main window as a touch terminal with the on-screen keyboard: a kitchen comment typed on
// it with the pointer alone.
class TestTouchKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;
    // Declared after m_app and reset before it, because the QML objects use the services.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Not owned: it is the engine's root object and goes with the engine.
    QQuickWindow *m_window = nullptr;

    void click(QQuickItem *target)
    {
        // Fails the test but returns only from this helper, so callers that go on to use the item
        // check it themselves.
        QVERIFY2(target, "nothing to click");
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }

    // The shown key of the on-screen keyboard that types text.
    static QQuickItem *keyTyping(QQuickItem *root, const QString &text)
    {
        // Depth first through visible children only, so a key on a hidden layout is not picked.
        for (QQuickItem *child : root->childItems()) {
            if (!child->isVisible()) {
                continue;
            }
            // The "key" property tells a real key from a label inside it that shows the same text.
            if (child->property("key").isValid() && child->property("text").toString() == text && child->width() > 0) {
                return child;
            }
            if (QQuickItem *found = keyTyping(child, text)) {
                return found;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without the on-screen keyboard the rest of the test has nothing to tap, so it stops
        // here.
        QVERIFY(TouchKeyboard::active());
        m_app = std::make_unique<AppServices>();
        m_app->install();
        QTest::failOnWarning(QRegularExpression("^qrc:/Tallyvane/"));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        addAppQmlImportPath(*m_engine);
        // A short splash keeps the test from waiting through the usual one.
        m_engine->setInitialProperties({{"splashDurationMs", 50}});
        m_engine->load(QUrl("qrc:/Tallyvane/qml/Main.qml"));
        // load() returns nothing; a failed load shows only as an empty list of root objects.
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window, TestWaits::BoundMs));
        m_window->requestActivate();
        // The note can take active focus only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(m_window, TestWaits::BoundMs));
    }
    void cleanupTestCase()
    {
        m_engine.reset();
        m_app.reset();
    }

    void commentTypedOnTheTouchKeyboard()
    {
        QQuickItem *panel = itemNamed(*m_window, "touchKeyboard");
        QVERIFY(panel);
        // The panel exists from the start but stays hidden until a text field asks for input.
        QVERIFY(!panel->isVisible());

        // The dialog gets only a pointer to this local, so the result can be read from it directly
        // after saving.
        ItemCommentDialogState comment(QStringLiteral("Nasi Lemak"), QString{});
        QQmlComponent dialogs(m_engine.get(), QUrl("qrc:/Tallyvane/screens/table/ItemCommentDialog.qml"));
        QObject *dialog = dialogs.createWithInitialProperties(
            {{"dialogState", QVariant::fromValue(&comment)}, {"parent", QVariant::fromValue(m_window->contentItem())}});
        QVERIFY2(dialog, qPrintable(dialogs.errorString()));
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());

        // A tap in the comment: the keyboard rises, above the dialog.
        QQuickItem *note = itemNamed(*m_window, "noteField");
        click(note);
        QTRY_VERIFY(note->hasActiveFocus());
        QTRY_VERIFY(panel->isVisible());
        // The panel's bottom edge meets the window's once it has finished rising. Waiting for that
        // keeps the keys from moving away under the taps.
        QTRY_COMPARE(panel->y() + panel->height(), qreal(m_window->height()));

        for (const QString letter : {"n", "o", "space", "o", "n", "i", "o", "n"}) {
            // Each key is looked up afresh, by its lower-case text even where it types a capital:
            // the first "n" comes out as "N". The word "space" stands in for a blank so that a
            // failure message is readable.
            QQuickItem *key = keyTyping(panel, letter == "space" ? QStringLiteral(" ") : letter);
            QVERIFY2(key, qPrintable(letter));
            click(key);
        }
        // The keyboard starts a sentence in capitals.
        QTRY_COMPARE(note->property("text").toString(), QStringLiteral("No onion"));
        // Taps on the keyboard never close the dialog under it, and its buttons stay above.
        QVERIFY(dialog->property("opened").toBool());
        auto *footer = dialog->property("footer").value<QQuickItem *>();
        // The footer's lower edge in the scene must be at or above the panel's top; it is retried
        // while the dialog makes way.
        QTRY_VERIFY(footer->mapToScene(QPointF(0, footer->height())).y() <= panel->y());

        click(itemNamed(footer, "saveButton"));
        // Compared as an optional, so a note that was never set fails differently from a wrong
        // one.
        QTRY_COMPARE(comment.newNote(), std::optional<QString>(QStringLiteral("No onion")));
    }
};

int main(int argc, char *argv[])
{
    // As the program does for a touch terminal: before the application object.
    chooseInputMethod(TouchKeyboardSetting::On, {});
    QGuiApplication app(argc, argv);
    // Has to come before the engine loads the first Controls import, which happens in
    // initTestCase().
    QQuickStyle::setStyle("Material");
    TestTouchKeyboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_touch_keyboard.moc"
