// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qml_import_path.h"
#include "app/touch_keyboard.h"
#include "app_services.h"
#include "await_task.h"
#include "providers/pos_provider.h"
#include "quick_lookup.h"
#include "screens/counter/checkout_dialog_state.h"
#include "screens/records/record_dialogs.h"
#include "screens/records/record_list_screen_state.h"
#include "screens/shift/close_shift_dialog_state.h"
#include "screens/table/card_search_dialog_state.h"
#include "screens/table/settle_dialog_state.h"
#include "screens/table/table_move_dialogs.h"
#include "screens/table/table_order_dialogs.h"
#include "waits.h"
#include "widgets/confirmation_dialog_state.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>
#include <memory>

// Drives the till's QML screens and dialogs in a real window with synthetic mouse clicks, then
// judges the result by typed text, keyboard state and geometry. show() builds the window and must
// come first; openDialog() can then lay one dialog over it, and click() and tapPad() feed the
// input. misfits() walks the item tree and turns what is cut off or overlapping into lines of
// text, which the tests expect to be empty. room() shrinks the permitted area while the on-screen
// keyboard is up. The same slots serve either value of TOUCH_KEYBOARD, which also decides the
// input method that main() picks before the application exists.
Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

// What a dialog shows, made over the till's services, with what else the dialog is given.
struct DialogSetup
{
    // openDialog() moves this into m_state and hands the dialog only a raw pointer to it.
    std::unique_ptr<QObject> state;
    // openDialog() writes its own dialogState and parent entries into these, so entries under
    // those two names would be replaced.
    QVariantMap properties = {};
};
using MakeState = std::function<DialogSetup(AppServices &)>;
// Lets a maker travel through a test data column, which stores its values by meta type.
Q_DECLARE_METATYPE(MakeState)

using QuickLookup::itemNamed;
using QuickLookup::textOf;

namespace {

// The trailing slash matters to resolved(): "table/SplitDialog.qml" lands under screens/, and
// "../widgets/ConfirmationDialog.qml" climbs to qrc:/Tallyvane/widgets/.
const QString kScreens = QStringLiteral("qrc:/Tallyvane/screens/");

// Null counts as not shown, so a lookup's result can be passed straight in. isVisible() already
// takes the ancestors into account, while opacity() is the item's own value only.
bool isShown(const QQuickItem *item)
{
    return item && item->isVisible() && item->opacity() > 0 && item->width() > 0 && item->height() > 0;
}

// Scene coordinates make items from different parents comparable, with each other and with the
// window.
QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The shown key of the on-screen keyboard whose type is named so.
QQuickItem *keyOfType(QQuickItem *root, const char *type)
{
    // Without a panel there is no key; the null goes on to click(), which reports it.
    if (!root) {
        return nullptr;
    }
    for (QQuickItem *child : root->childItems()) {
        if (!isShown(child)) {
            continue;
        }
        // QML appends a generated suffix to the class name of a type written in QML, so only the
        // start of the name can be compared.
        if (QString::fromLatin1(child->metaObject()->className()).startsWith(QLatin1String(type))) {
            return child;
        }
        // Depth first: the first match in child order wins, and a hidden branch is not entered at
        // all.
        if (QQuickItem *found = keyOfType(child, type)) {
            return found;
        }
    }
    return nullptr;
}

// One entry of the flat list that collect() builds and misfits() judges; the item itself stays
// owned by the scene.
struct Shown
{
    QQuickItem *item;
    // What the item's clipping ancestors and the room leave of it in view.
    QRectF visible;
};

// Whether what scrolls counts: a form's inputs may scroll under the on-screen keyboard, its
// figures, errors and buttons never.
enum class Scrolled { Counted, Skipped };

// The shown controls and texts under item, with what of them is in view.
void collect(QQuickItem *item, const QRectF &view, Scrolled scrolled, QList<Shown> &found)
{
    // Returning here drops the whole subtree, so with Skipped nothing inside a flickable is
    // measured, list views included.
    if (!isShown(item) || (scrolled == Scrolled::Skipped && item->inherits("QQuickFlickable"))) {
        return;
    }
    // An empty text draws nothing, so its place in the layout cannot be a fault.
    const bool text = item->inherits("QQuickText") && !item->property("text").toString().isEmpty();
    if (item->inherits("QQuickControl") || text) {
        // An item wholly outside the view gets an empty rectangle here but is still listed, so
        // that misfits() reports it.
        found << Shown{item, sceneRect(item) & view};
    }
    // Only a clipping item narrows the view for its children. With a view from 0 to 768 and a
    // clipping item from 100 to 300, the children have 100 to 300 left; under an item that does
    // not clip they may stick out and still count as in view. The item's own entry above is cut by
    // its ancestors' clips, not by its own.
    const QRectF inner = item->clip() ? view & sceneRect(item) : view;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        collect(child, inner, scrolled, found);
    }
}

QString describe(const QQuickItem *item)
{
    // An item without a text property yields an empty string here, and its line then ends in a
    // pair of empty quotes.
    const QString text = item->property("text").toString();
    // Both values go into one arg() call, so a "%1" inside the shown text is not taken for a
    // placeholder.
    return QStringLiteral("%1 \"%2\"").arg(item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                                       : item->objectName(),
                                           text.left(40));
}

// Every shown control and text under root whole in view within room, and no button lying
// over another control: one line per fault.
QStringList misfits(QQuickItem *root, const QRectF &room, Scrolled scrolled = Scrolled::Counted)
{
    // An empty result means everything fits. Callers join the lines and compare them with an empty
    // string, so a failure prints the faults themselves instead of a bare false.
    QList<Shown> shown;
    collect(root, room, scrolled, shown);
    QStringList faults;
    for (const Shown &one : shown) {
        const QRectF whole = sceneRect(one.item);
        // Half a pixel for rounding at the edges.
        if (one.visible.width() < whole.width() - 0.5 || one.visible.height() < whole.height() - 0.5) {
            faults << describe(one.item) + QStringLiteral(" not whole in view");
        }
    }
    // This pass uses whole rectangles, not the visible parts. Each side gives up one pixel before
    // the test: buttons at 0 to 100 and 99 to 199 shrink to 1 to 99 and 100 to 198 and pass.
    for (const Shown &button : shown) {
        // Only buttons start a comparison, so two overlapping buttons are reported twice, once
        // from each side.
        if (!button.item->inherits("QQuickAbstractButton")) {
            continue;
        }
        for (const Shown &other : shown) {
            // A button naturally lies over the pane that holds it and under the controls inside
            // it, so ancestors and descendants are left out. Plain texts are not compared either.
            if (other.item == button.item || !other.item->inherits("QQuickControl")
                || button.item->isAncestorOf(other.item) || other.item->isAncestorOf(button.item)) {
                continue;
            }
            // Neighbours may touch.
            if (sceneRect(button.item).adjusted(1, 1, -1, -1).intersects(sceneRect(other.item).adjusted(1, 1, -1, -1))) {
                faults << describe(button.item) + QStringLiteral(" over ") + describe(other.item);
            }
        }
    }
    return faults;
}

} // namespace

// The till's touch entry with the pointer alone, at the sizes of the shops' screens, with
// TOUCH_KEYBOARD on or off: pads type exactly what was tapped and never bring the on-screen
// keyboard up; a form the keyboard serves stays above it; every dialog shows its figures, its
// errors and its buttons whole, none over another.
class TestTouchFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;
    // Owns the QML engine too, so whatever the engine made has to go before it; cleanup() keeps
    // that order.
    std::unique_ptr<QQuickView> m_view;
    // Clears itself if the dialog is destroyed early, which keeps the wait in openDialog() and the
    // delete in cleanup() valid.
    QPointer<QObject> m_dialog;
    // What the dialog shows; it goes after the dialog.
    std::unique_ptr<QObject> m_state;

    QQuickItem *item(const QString &name) const { return itemNamed(m_view->contentItem(), name); }
    QQuickItem *panel() const { return item(QStringLiteral("touchKeyboard")); }
    // False as well when the scene has no keyboard panel.
    bool keyboardUp() const { return isShown(panel()); }

    // The window less what the on-screen keyboard covers.
    QRectF room() const
    {
        // A 1024x768 window with the panel's top at 468 leaves 1024x468. The panel's y changes
        // while it slides, so tests that have just raised the keyboard compare with the retrying
        // macros, which call this again on each try.
        const QRectF window(0, 0, m_view->width(), m_view->height());
        return keyboardUp() ? window & QRectF(0, 0, window.width(), panel()->y()) : window;
    }

    // Returns false instead of asserting, because a failed QVERIFY in a helper leaves only the
    // helper; the caller wraps the call in its own QVERIFY.
    bool show(const QString &screen, const QSize &size)
    {
        // Set before the view exists, so that warnings from the app's own QML fail the test during
        // loading as well as later.
        QTest::failOnWarning(QRegularExpression("^qrc:/Tallyvane/"));
        m_view = std::make_unique<QQuickView>();
        // The import path and the initial properties must both be in place before setSource(),
        // which loads and creates the root object.
        addAppQmlImportPath(*m_view->engine());
        // The root item takes the window's size, so the resize below is what puts the layout under
        // test.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        // An empty screen name gives the bare window that the dialog tests build on.
        m_view->setInitialProperties({{"screen", screen}});
        m_view->setSource(QUrl::fromLocalFile(QStringLiteral(TOUCH_TERMINAL_QML)));
        if (m_view->status() != QQuickView::Ready) {
            qWarning() << m_view->errors();
            return false;
        }
        m_view->resize(size);
        m_view->show();
        m_view->requestActivate();
        // Items get active focus only in an active window, and the tests wait on hasActiveFocus()
        // after their clicks.
        return QTest::qWaitForWindowActive(m_view.get(), TestWaits::BoundMs);
    }

    // A dialog over an empty window, opened on state.
    QObject *openDialog(const QString &view, std::unique_ptr<QObject> state, QVariantMap properties = {})
    {
        // Stored before the dialog is created, since the dialog gets a raw pointer. The assignment
        // destroys any earlier state, so a test opens one dialog at most.
        m_state = std::move(state);
        QQmlComponent dialogs(m_view->engine(), QUrl(kScreens).resolved(QUrl(view)));
        properties.insert("dialogState", QVariant::fromValue(m_state.get()));
        // This is the popup's visual parent: it needs an item inside a window before it can open.
        // It does not make the window the owner, so cleanup() deletes the dialog.
        properties.insert("parent", QVariant::fromValue(m_view->contentItem()));
        QObject *dialog = dialogs.createWithInitialProperties(properties);
        if (!dialog) {
            qWarning() << dialogs.errorString();
            return nullptr;
        }
        m_dialog = dialog;
        QMetaObject::invokeMethod(dialog, "open");
        // "opened" turns true only once the enter transition has finished, so the geometry read
        // afterwards is the settled one.
        const bool opened = QTest::qWaitFor([this] { return m_dialog && m_dialog->property("opened").toBool(); }, TestWaits::BoundMs);
        return opened ? dialog : nullptr;
    }

    // The content item's parent is the popup's own item, which holds the header, the footer and
    // the background as well. Searching or measuring from there takes in the title and the
    // buttons, not just the content.
    static QQuickItem *popupItemOf(QObject *dialog)
    {
        return dialog->property("contentItem").value<QQuickItem *>()->parentItem();
    }

    void click(QQuickItem *target)
    {
        // A failure here returns from click() only; the test is marked as failed, but its
        // following lines may still run.
        QVERIFY2(target, "nothing to click");
        // The event goes to the window at this point, not to the item, so whatever lies on top at
        // the target's centre receives it.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Taps the keys of the pad under within, one per character.
    void tapPad(QQuickItem *within, const QString &keys)
    {
        // "45.5" taps padKey4, padKey5, padKeyPoint and padKey5, in that order.
        for (const QChar key : keys) {
            click(itemNamed(within, key == QLatin1Char('.') ? QStringLiteral("padKeyPoint") : QStringLiteral("padKey") + key));
        }
    }

    // Shared by the _data slots; every test that uses it must fetch a column called "size".
    static void sizes()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }

private Q_SLOTS:
    // Checks that the choice made in main() took hold; otherwise the later comparisons with
    // TOUCH_KEYBOARD would test the wrong setup.
    void initTestCase() { QCOMPARE(TouchKeyboard::active(), bool(TOUCH_KEYBOARD)); }

    void init()
    {
        // Runs before every data row, so stored settings, cart contents and recorded requests do
        // not carry over from one row to the next.
        m_app = std::make_unique<AppServices>();
        m_app->install();
    }
    void cleanup()
    {
        // The order follows who points at whom: the dialog uses the state, the dialog lives in the
        // view's engine, and states and screens use the services. Deleting the cleared pointer of
        // a test without a dialog does nothing.
        delete m_dialog;
        m_state.reset();
        m_view.reset();
        m_app.reset();
    }

    void signInOnThePad_data() { sizes(); }
    void signInOnThePad()
    {
        QFETCH(QSize, size);
        // The code and the server address must be stored before the screen loads. Without them it
        // asks for the client code first, as clientCodeAboveTheKeyboard() relies on.
        TestAwait::result(m_app->store.write(QStringLiteral("api_client_code"), QStringLiteral("KOPI42")));
        TestAwait::result(m_app->store.write(QStringLiteral("api_domain"), m_app->server.url()));
        QVERIFY(show(kScreens + "login/LoginScreen.qml", size));
        // The same field serves both modes, so the pointer stays in use after the switch to
        // e-mail.
        QQuickItem *field = item("loginField");
        QTRY_VERIFY(isShown(item("staffIdPad")));

        click(field);
        tapPad(item("staffIdPad"), "10420");
        QCOMPARE(textOf(field), QStringLiteral("10420"));
        QVERIFY(!keyboardUp());
        QCOMPARE(misfits(m_view->contentItem(), room()).join(u'\n'), QString());

        // The e-mail is typed on the keyboard, with the sign-in above it.
        click(item("emailModeChip"));
        // The pad has to be gone before the field is tapped again, or the tap could meet the old
        // layout.
        QTRY_VERIFY(!isShown(item("staffIdPad")));
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // With the keyboard off this expects false, and the fit below is then judged against the
        // full window.
        QTRY_COMPARE(keyboardUp(), bool(TOUCH_KEYBOARD));
        for (const char *name : {"loginField", "passwordField", "loginButton"}) {
            // A rectangle cut by the room equals itself only if it lies wholly inside. A button
            // from 500 to 548 in a room ending at 468 gives an empty cut and fails until the
            // layout has moved it up.
            QTRY_COMPARE(sceneRect(item(name)) & room(), sceneRect(item(name)));
        }
    }

    // Before the sign-in, the setup code is typed on the keyboard, CONTINUE above it.
    void clientCodeAboveTheKeyboard_data() { sizes(); }
    void clientCodeAboveTheKeyboard()
    {
        // Nothing is written to the store here, so the screen comes up asking for the code.
        QFETCH(QSize, size);
        QVERIFY(show(kScreens + "login/LoginScreen.qml", size));
        QQuickItem *field = item("clientCodeField");
        QTRY_VERIFY(isShown(field));

        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTRY_COMPARE(keyboardUp(), bool(TOUCH_KEYBOARD));
        for (const char *name : {"clientCodeField", "continueButton"}) {
            QTRY_COMPARE(sceneRect(item(name)) & room(), sceneRect(item(name)));
        }
    }

    void openingCashOnThePad_data() { sizes(); }
    void openingCashOnThePad()
    {
        QFETCH(QSize, size);
        QVERIFY(show(kScreens + "shift/OpenShiftOverlay.qml", size));
        QQuickItem *field = item("openingCashField");
        QVERIFY(field);

        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // The overlay is the screen itself and not a popup, so the pad is looked up from the
        // window's content item.
        tapPad(m_view->contentItem(), "200");
        QCOMPARE(textOf(field), QStringLiteral("200"));
        QVERIFY(!keyboardUp());
        QCOMPARE(misfits(m_view->contentItem(), room()).join(u'\n'), QString());

        // Enter opens the day with what was typed, as the button does.
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        // The request goes out asynchronously, hence the retry. The path is tested first, so only
        // bodies sent to open-shift are parsed, and a missing opening_cash reads as 0.0, which
        // cannot pass for 200.
        QTRY_VERIFY(std::any_of(m_app->server.requests().begin(), m_app->server.requests().end(), [](const RecordedRequest &request) {
            return request.path == QLatin1String("/api/pos/open-shift") && Json::parse(request.body.toStdString()).value("opening_cash", 0.0) == 200.0;
        }));
    }

    void priceEntryOnThePad_data() { sizes(); }
    void priceEntryOnThePad()
    {
        QFETCH(QSize, size);
        QVERIFY(show(QString(), size));
        QObject *dialog = openDialog("table/PriceEntryDialog.qml",
                                     std::make_unique<PriceEntryDialogState>(QStringLiteral("Ikan Bakar (per kg)")));
        QVERIFY(dialog);

        click(item("priceField"));
        tapPad(popupItemOf(dialog), "45.5");
        QCOMPARE(textOf(item("priceField")), QStringLiteral("45.5"));
        // Typing must not accept or dismiss the dialog.
        QVERIFY(dialog->property("opened").toBool());
        QVERIFY(!keyboardUp());
        QCOMPARE(misfits(popupItemOf(dialog), room()).join(u'\n'), QString());
    }

    void settleOnThePad_data() { sizes(); }
    void settleOnThePad()
    {
        QFETCH(QSize, size);
        QVERIFY(show(QString(), size));
        // Tapping 50 against 72.40 falls short on purpose: the refusal line then takes up room
        // too, and the fit is measured with it showing.
        QObject *dialog = openDialog("table/SettleDialog.qml", std::make_unique<SettleDialogState>(72.40));
        QVERIFY(dialog);

        // The tender is typed over from the first key.
        tapPad(popupItemOf(dialog), "50");
        // No tap on the field comes first, so the result is exactly "50" only if the first key
        // replaced what stood there.
        QCOMPARE(textOf(item("tenderField")), QStringLiteral("50"));
        QVERIFY(!keyboardUp());
        QTRY_VERIFY(isShown(item("settleRefusal")));
        QCOMPARE(misfits(popupItemOf(dialog), room()).join(u'\n'), QString());
    }

    void checkoutOnThePadAndTheKeyboard_data() { sizes(); }
    void checkoutOnThePadAndTheKeyboard()
    {
        QFETCH(QSize, size);
        QVERIFY(show(QString(), size));
        // The cart is filled before the checkout state is made from it. One line at 80.80 puts the
        // later tender of 50 below the total.
        m_app->pos->retailCart().add({.id = 1, .name = QStringLiteral("Beras Wangi 5kg"), .price = 80.80});
        QObject *dialog = openDialog("counter/CheckoutDialog.qml",
                                     std::make_unique<CheckoutDialogState>(m_app->pos->retailCart()));
        QVERIFY(dialog);

        QVERIFY(isShown(item("phoneField")));
        click(item("phoneField"));
        QTRY_VERIFY(item("phoneField")->hasActiveFocus());
        QTRY_COMPARE(keyboardUp(), bool(TOUCH_KEYBOARD));
        // Retried because the dialog moves or shrinks while the keyboard rises.
        QTRY_COMPARE(misfits(popupItemOf(dialog), room(), Scrolled::Skipped).join(u'\n'), QString());
        // The check above may have skipped this field along with the scrolling form, so the one
        // being typed into is checked by itself.
        QCOMPARE(sceneRect(item("phoneField")) & room(), sceneRect(item("phoneField")));

        // The keyboard put away, the pad is back; a short tender shows the reason with the figures.
        if (TOUCH_KEYBOARD) {
            // With the keyboard off there is no such key to tap, hence the condition.
            click(keyOfType(panel(), "HideKeyboardKey"));
            QTRY_VERIFY(!keyboardUp());
        }
        QTRY_VERIFY(isShown(item("padKey5")));
        tapPad(popupItemOf(dialog), "50");
        QCOMPARE(textOf(item("tenderField")), QStringLiteral("50"));
        QTRY_VERIFY(!keyboardUp());
        QTRY_COMPARE(textOf(item("checkoutRefusal")), QStringLiteral("The amount tendered is below the grand total."));
        // Scrolling parts count again, since nothing covers the dialog any more.
        QTRY_COMPARE(misfits(popupItemOf(dialog), room()).join(u'\n'), QString());
    }

    // The dialogs with the most they show at once.
    void dialogFits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("view");
        QTest::addColumn<MakeState>("makeState");
        // A text field the keyboard serves, tapped first; none for a dialog without one.
        QTest::addColumn<QString>("typedField");
        // Twenty-three tables, T1 to T23, give the target dialog a long list to lay out.
        std::vector<RestaurantTableLite> floor;
        for (int table = 1; table <= 23; ++table) {
            floor.push_back({.id = table, .name = QStringLiteral("T%1").arg(table), .status = QStringLiteral("available")});
        }
        std::vector<WaiterCartItem> lines;
        for (const char *dish : {"Nasi Lemak Rendang Daging", "Teh Tarik", "Roti Canai", "Satay Ayam (10 sticks)",
                                 "Mee Goreng Mamak", "Ikan Bakar (per kg)", "Cendol", "Air Sirap Bandung"}) {
            // size() is read before the line is appended, so the ids and the line keys both run
            // from 1 to 8.
            lines.push_back({.productId = qint64(lines.size() + 1), .name = QString::fromLatin1(dish), .price = 12.90,
                             .quantity = 2, .sent = true, .lineKey = qint64(lines.size() + 1)});
        }
        const std::vector<LocalKitchenPrintResult> failed{
            {.index = 0, .department = QStringLiteral("Kitchen"), .ip = QStringLiteral("192.168.1.10"), .port = 9100,
             .error = QStringLiteral("out of paper"), .status = PrinterStatus::PaperOut},
            {.index = 1, .department = QStringLiteral("Bar"), .ip = QStringLiteral("192.168.1.11"), .port = 9100,
             .error = QStringLiteral("no answer")}};
        // One entry per dialog. An entry without typedField keeps the empty default, and
        // dialogFits() then skips its typing half.
        const struct
        {
            const char *name;
            const char *view;
            MakeState make;
            const char *typedField = "";
        } dialogs[] = {
            {"confirmation", "../widgets/ConfirmationDialog.qml",
             [](AppServices &) {
                 return DialogSetup{std::make_unique<ConfirmationDialogState>(
                     QStringLiteral("Discard order?"), QStringLiteral("The order for T8 was refused by the server and will be lost."),
                     QStringLiteral("Discard"))};
             }},
            {"sale success", "counter/SaleSuccessDialog.qml",
             [](AppServices &) {
                 return DialogSetup{std::make_unique<MessageDialogState>(QStringLiteral("Sale Successful!"),
                                                                         QStringLiteral("Order saved offline"))};
             }},
            {"target table", "table/TargetTableDialog.qml",
             [floor](AppServices &) {
                 // The floor is captured by copy: the maker runs in dialogFits(), after this
                 // function and its locals are gone. The same holds for the lines and the failed
                 // prints below.
                 return DialogSetup{std::make_unique<TargetTableDialogState>(QStringLiteral("Merge into"), floor)};
             }},
            {"split", "table/SplitDialog.qml",
             [lines](AppServices &) { return DialogSetup{std::make_unique<SplitDialogState>(QStringLiteral("T12"), lines)}; }},
            {"printer error", "table/KitchenPrinterErrorDialog.qml",
             [failed](AppServices &) {
                 // The backup is offered so that the dialog is measured with that choice included.
                 return DialogSetup{
                     std::make_unique<KitchenPrinterErrorDialogState>(failed, KitchenPrinterErrorDialogState::Backup::Offered)};
             }},
            {"card search", "table/CardSearchDialog.qml",
             [](AppServices &app) { return DialogSetup{std::make_unique<CardSearchDialogState>(*app.api)}; }, "cardQueryField"},
            {"record form", "records/RecordFormDialog.qml",
             [](AppServices &app) {
                 using Input = RecordFormField::Input;
                 // The fields cover plain, multiline, choice and number inputs, so their different
                 // controls are measured together.
                 const std::vector<RecordFormField> fields{
                     {QStringLiteral("Name"), QStringLiteral("Syarikat Maju Jaya Sdn Bhd")},
                     {QStringLiteral("Email"), QStringLiteral("akaun@majujaya.my")},
                     {QStringLiteral("Phone"), QStringLiteral("03-7781 2233")},
                     {QStringLiteral("Address"), QStringLiteral("12 Jalan SS2/24\nPetaling Jaya"), Input::Multiline},
                     {QStringLiteral("Status"), QStringLiteral("Pending"), Input::Choice, {"Pending", "Paid"}},
                     {QStringLiteral("Total Amount"), QStringLiteral("1280.00"), Input::Number}};
                 auto form = std::make_unique<RecordFormDialogState>(QStringLiteral("Edit Client"), fields, QStringLiteral("Save"));
                 // The list the form writes through goes with it.
                 auto *list = new RecordListScreenState(*app.api, *app.auth, form.get());
                 // Moving the unique_ptr does not move the form, so the list's parent stays valid.
                 // As a child of the form, the list is destroyed with m_state, after the dialog
                 // that reads it as listState.
                 return DialogSetup{std::move(form), {{QStringLiteral("listState"), QVariant::fromValue(list)}}};
             },
             "formField"},
        };
        // Seven dialogs at two sizes make fourteen rows, named like "split 1024x768".
        for (const QSize size : {QSize(1366, 768), QSize(1024, 768)}) {
            for (const auto &dialog : dialogs) {
                QTest::addRow("%s %dx%d", dialog.name, size.width(), size.height())
                    << size << QString::fromLatin1(dialog.view) << dialog.make << QString::fromLatin1(dialog.typedField);
            }
        }
    }
    void dialogFits()
    {
        QFETCH(QSize, size);
        QFETCH(QString, view);
        QFETCH(MakeState, makeState);
        QFETCH(QString, typedField);
        QVERIFY(show(QString(), size));
        // The maker runs only now, so it gets the services that init() made for this very row.
        DialogSetup setup = makeState(*m_app);
        QObject *dialog = openDialog(view, std::move(setup.state), setup.properties);
        QVERIFY(dialog);
        // The first check is made with the keyboard down, where even scrolling content must be
        // whole in view.
        QCOMPARE(misfits(popupItemOf(dialog), room()).join(u'\n'), QString());
        if (!typedField.isEmpty()) {
            // The first of its name; the inputs may scroll, it stays in view.
            QQuickItem *field = QuickLookup::itemsNamed(popupItemOf(dialog), typedField).value(0);
            click(field);
            QTRY_VERIFY(field->hasActiveFocus());
            QTRY_COMPARE(keyboardUp(), bool(TOUCH_KEYBOARD));
            QTRY_COMPARE(misfits(popupItemOf(dialog), room(), Scrolled::Skipped).join(u'\n'), QString());
            // The skipping check leaves out a field inside a scrolling form, so the field in use
            // is compared separately.
            QCOMPARE(sceneRect(field) & room(), sceneRect(field));
        }
    }

    // The day close: the counted cash on the pad, the note on the keyboard, the close in reach.
    void closeDayOnThePadAndTheKeyboard_data() { sizes(); }
    void closeDayOnThePadAndTheKeyboard()
    {
        QFETCH(QSize, size);
        QVERIFY(show(QString(), size));
        // The reply has to be queued before the fetch below asks for it.
        m_app->server.enqueue({.body = {{"success", true},
                                        {"is_open", true},
                                        {"can_manage_session", true},
                                        {"session", {{"id", 42}}},
                                        {"summary", {{"opened_by", "Aisyah"}, {"expected_cash", "150.00"}}}}});
        auto day = std::make_unique<CloseShiftDialogState>(*m_app->pos, *m_app->api);
        // The fetch is finished before the state is handed over, so the dialog opens with the
        // session and the expected cash already loaded.
        TestAwait::result(day->fetchTask());
        QObject *dialog = openDialog("shift/CloseShiftDialog.qml", std::move(day));
        QVERIFY(dialog);
        QTRY_VERIFY(isShown(item("countedCashField")));

        click(item("countedCashField"));
        // 148 counted against 150.00 expected leaves a difference of 2, so the variance text has
        // something to show.
        tapPad(popupItemOf(dialog), "148");
        QCOMPARE(textOf(item("countedCashField")), QStringLiteral("148"));
        QVERIFY(!keyboardUp());
        // Only the input, its outcome and the closing button are required here; the rest of the
        // form may be scrolled out of view.
        for (const char *name : {"countedCashField", "varianceText", "completeDayCloseButton"}) {
            QTRY_COMPARE(sceneRect(item(name)) & room(), sceneRect(item(name)));
        }

        click(item("noteField"));
        QTRY_VERIFY(item("noteField")->hasActiveFocus());
        QTRY_COMPARE(keyboardUp(), bool(TOUCH_KEYBOARD));
        for (const char *name : {"noteField", "cancelButton", "completeDayCloseButton"}) {
            QTRY_COMPARE(sceneRect(item(name)) & room(), sceneRect(item(name)));
        }
        QCOMPARE(misfits(popupItemOf(dialog), room(), Scrolled::Skipped).join(u'\n'), QString());
    }

    void commentOnTheKeyboard_data() { sizes(); }
    void commentOnTheKeyboard()
    {
        QFETCH(QSize, size);
        QVERIFY(show(QString(), size));
        QObject *dialog = openDialog("table/ItemCommentDialog.qml",
                                     std::make_unique<ItemCommentDialogState>(QStringLiteral("Nasi Lemak Ayam"), QStringLiteral("Less spicy")));
        QVERIFY(dialog);

        click(item("noteField"));
        QTRY_VERIFY(item("noteField")->hasActiveFocus());
        QTRY_COMPARE(keyboardUp(), bool(TOUCH_KEYBOARD));
        // Unlike the longer forms, this dialog must fit above the keyboard whole, scrolling parts
        // included.
        QTRY_COMPARE(misfits(popupItemOf(dialog), room()).join(u'\n'), QString());
    }
};

int main(int argc, char *argv[])
{
    // As the program does for a touch terminal: before the application object.
    chooseInputMethod(TOUCH_KEYBOARD ? TouchKeyboardSetting::On : TouchKeyboardSetting::Off, {});
    QGuiApplication app(argc, argv);
    // The style must be chosen before any QML that imports Qt Quick Controls is loaded, which
    // first happens in show().
    QQuickStyle::setStyle("Material");
    TestTouchFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_touch_fit.moc"
