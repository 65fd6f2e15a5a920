// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"
#include "await_task.h"
#include "backoffice_process.h"
#include "json_compare.h"
#include "screens/records/invoices_screen_state.h"
#include "screens/records/record_list_screen_state.h"
#include "waits.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Converts a JSON string to a QString. The value must be a string: get throws a type error for
// null or a number.
QString textOf(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// Gives the text of the newest notice, or a null string before the first one. Calling last() on an
// empty spy is not allowed, and QTRY_COMPARE polls this from before any notice has arrived.
QString lastNotice(const QSignalSpy &notices)
{
    return notices.isEmpty() ? QString() : notices.last().at(0).toString();
}

// The position in list of the first record for which matches holds; -1 when none.
template<typename Matches>
int indexWhere(const Json &list, Matches matches)
{
    const auto found = std::find_if(list.begin(), list.end(), matches);
    // The -1 has to be checked before the result is cast to std::size_t for at(). Cast unchecked,
    // it becomes a huge index and at() throws.
    return found == list.end() ? -1 : int(std::distance(list.begin(), found));
}

} // namespace

// The back-office screens' states over the main window's services, signed in to the built
// back office: invoice corrections and deletions with their reasons, what a waiter may do,
// and a product created here reaching the counter.
class TestBackofficeScreensE2e : public QObject
{
    Q_OBJECT

    Json m_seed;
    // Declared ahead of the services, so that it is destroyed after them. That is the same order
    // cleanup() follows.
    std::unique_ptr<BackofficeProcess> m_backoffice;
    std::unique_ptr<AppServices> m_app;

    // Takes the first match in the seed's order and returns a copy. With no match the result is a
    // null Json, on which the at("staff_id") in signInAs throws.
    Json userWithRole(const char *role) const
    {
        for (const Json &user : m_seed.at("users")) {
            if (user.at("role") == role) {
                return user;
            }
        }
        return {};
    }

    // Signs in as the seeded user with this role, and reads the shift's permissions.
    void signInAs(const char *role)
    {
        const Json user = userWithRole(role);
        const bool byEmail = user.contains("email");
        const QString login = textOf(byEmail ? user.at("email") : user.at("staff_id"));
        // Seeded users with an e-mail sign in with their password. The others sign in with their
        // staff ID, and no password is passed at all.
        const std::optional<QString> password = byEmail ? std::optional(textOf(user.at("password"))) : std::nullopt;
        QVERIFY(TestAwait::result(m_app->auth->login(m_backoffice->apiUrl(), login, password)));
        TestAwait::result(m_app->pos->checkShiftStatus());
    }

    // Asks the back office afresh, past the lists the screens hold, so a check against it proves
    // what was stored and not what a screen shows.
    Json invoicesNow() { return TestAwait::result(m_app->api->getInvoices(QString())).body.at("invoices"); }

    // A list loaded with the signed-in user's rights: records shown, and neither create nor, on
    // the first record's details, edit or delete offered.
    template<typename ListState>
    void offersNoEditOrDelete(ListState &list)
    {
        TestAwait::result(list.load());
        QVERIFY(!list.records().empty());
        QVERIFY(!list.canCreate());
        QPointer<RecordDetailsDialogState> details;
        connect(&list, &ListState::detailsRequested, this, [&](auto *dialog) { details = dialog; });
        list.showDetails(0);
        // Checked with no wait, so detailsRequested has to be emitted before showDetails returns.
        // The QPointer stays null if it was not.
        QVERIFY(details);
        QVERIFY(!details->canEdit());
        QVERIFY(!details->canDelete());
        details->dismiss();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_seed = BackofficeProcess::seed();
        QVERIFY(m_seed.is_object());
    }

    // Runs before each test. A server and services of its own keep one test's corrections,
    // deletions and new products out of the next. The shift is opened because the sale at the
    // counter needs one.
    void init()
    {
        m_backoffice = std::make_unique<BackofficeProcess>();
        QVERIFY(m_backoffice->start());
        QVERIFY(m_backoffice->openShift());
        m_app = std::make_unique<AppServices>(TerminalHome::Kind::Retail);
        m_app->install();
    }

    void cleanup()
    {
        // The services go first, while the server they talk to is still running.
        m_app.reset();
        m_backoffice.reset();
    }

    // A manager removes a line from one invoice and deletes another, each with a reason, and
    // the back office keeps both reasons.
    void managerCorrectsAndDeletesWithReasons()
    {
        signInAs("manager");
        QVERIFY(m_app->pos->canEditInvoices());
        InvoicesScreenState screen(*m_app->api, *m_app->pos);
        QSignalSpy notices(&screen, &RecordListState::notice);
        TestAwait::result(screen.load());
        // Two lines at least, so that one is still left on the invoice after the first is removed.
        const int corrected = indexWhere(screen.records(), [](const Json &invoice) { return invoice.at("items").size() >= 2; });
        QVERIFY(corrected >= 0);
        // A copy, because the screen loads its records again below while the checks still need the
        // invoice as it was.
        const Json invoice = screen.records().at(std::size_t(corrected));

        QPointer<InvoiceEditDialogState> edit;
        connect(&screen, &InvoicesScreenState::editRequested, this, [&](auto *dialog) { edit = dialog; });
        (void)screen.showEditInvoiceDialog(invoice);
        QVERIFY(edit);
        edit->removeLine(0);
        // The blanks around the reason are deliberate. The history and the database are both
        // checked for the trimmed text.
        edit->setReason(QStringLiteral("  Customer sent the dish back "));
        edit->save();
        QTRY_COMPARE(lastNotice(notices), QStringLiteral("Invoice updated successfully"));
        // The QPointer turns null once the dialog is destroyed, so this waits for a successful
        // save to close it.
        QTRY_VERIFY(!edit);

        Json after = invoicesNow();
        // A reference into after, so it must not be used once after is assigned again below.
        const Json &stored = after.at(std::size_t(indexWhere(after, [&](const Json &each) { return each.at("id") == invoice.at("id"); })));
        QCOMPARE(stored.at("items").size(), invoice.at("items").size() - 1);
        QCOMPARE(stored.at("history").back().at("reason"), Json("Customer sent the dish back"));
        // The amount is what is left less the discount.
        double left = 0;
        for (std::size_t line = 1; line < invoice.at("items").size(); ++line) {
            left += invoice.at("items").at(line).at("total").get<double>();
        }
        left = std::max(0.0, left - invoice.value("discount_value", 0.0));
        // Compared in whole sen, so that the rounding error of summing doubles does not count as a
        // difference.
        QCOMPARE(qRound64(stored.at("grand_total").get<double>() * 100), qRound64(left * 100));

        // Another invoice goes, with its own reason.
        TestAwait::result(screen.load());
        const int deleted = indexWhere(screen.records(), [&](const Json &each) { return each.at("id") != invoice.at("id"); });
        QVERIFY(deleted >= 0);
        const Json gone = screen.records().at(std::size_t(deleted));
        QPointer<RecordDetailsDialogState> details;
        QPointer<ReasonDialogState> question;
        connect(&screen, &InvoicesScreenState::detailsRequested, this, [&](auto *dialog) { details = dialog; });
        connect(&screen, &InvoicesScreenState::reasonRequested, this, [&](auto *dialog) { question = dialog; });
        screen.showDetails(deleted);
        QVERIFY(details && details->canDelete());
        // Removing asks for a reason first. The deletion goes out when the question is confirmed.
        details->remove();
        QVERIFY(question);
        question->setReason(QStringLiteral(" Rung up twice "));
        question->confirm();
        // The last notice is still the one about the update until the deletion is answered, so
        // waiting for this exact text tells the two apart.
        QTRY_COMPARE(lastNotice(notices), QStringLiteral("Invoice deleted successfully"));
        QTRY_VERIFY(!details);
        after = invoicesNow();
        QCOMPARE(indexWhere(after, [&](const Json &each) { return each.at("id") == gone.at("id"); }), -1);

        QSqlDatabase books = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("books"));
        books.setDatabaseName(QDir(m_backoffice->dataDirectory()).filePath(QStringLiteral("backoffice.db")));
        // Read-only, as the running server still has this database open.
        books.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(books.open());
        {
            // The query lives in a block of its own because it must be gone before removeDatabase,
            // which otherwise warns that the connection is still in use.
            QSqlQuery query(books);
            // Both invoices are asked for in the order of the changes, so the comparison also
            // proves that nothing else was recorded for either of them.
            QVERIFY(query.exec(QStringLiteral("SELECT action, reason FROM invoice_changes WHERE invoice_id IN (%1, %2) "
                                              "ORDER BY id")
                                   .arg(invoice.at("id").get<qint64>())
                                   .arg(gone.at("id").get<qint64>())));
            QStringList changes;
            while (query.next()) {
                changes << query.value(0).toString() + QLatin1Char(':') + query.value(1).toString();
            }
            QCOMPARE(changes, (QStringList{QStringLiteral("update:Customer sent the dish back"),
                                           QStringLiteral("delete:Rung up twice")}));
        }
        books.close();
        // Lets go of the last handle on the connection before its name is removed.
        books = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("books"));
    }

    // A waiter sees neither the invoices nor the records.
    void waiterSeesNoBackOfficeList()
    {
        signInAs("waiter");
        InvoicesScreenState invoices(*m_app->api, *m_app->pos);
        TestAwait::result(invoices.load());
        RecordListScreenState clients(*m_app->api, *m_app->auth);
        // The kind is set before loading, since the same screen state serves clients and products
        // alike.
        clients.setKind(QStringLiteral("clients"));
        TestAwait::result(clients.load());

        QVERIFY(!invoices.hasAccess());
        QVERIFY(!clients.hasAccess());
        QVERIFY(invoices.records().empty());
        QVERIFY(clients.records().empty());
    }

    // A cashier sees the invoices and the products, with no create, edit or delete offered.
    void cashierSeesNoEditOrDelete()
    {
        signInAs("cashier");
        InvoicesScreenState invoices(*m_app->api, *m_app->pos);
        offersNoEditOrDelete(invoices);
        RecordListScreenState products(*m_app->api, *m_app->auth);
        products.setKind(QStringLiteral("products"));
        offersNoEditOrDelete(products);
    }

    // A product made on the products screen is in the counter's catalogue after the next
    // sync, and sells there.
    void productCreatedHereIsSoldAtTheCounter()
    {
        signInAs("manager");
        RecordListScreenState products(*m_app->api, *m_app->auth);
        products.setKind(QStringLiteral("products"));
        QSignalSpy notices(&products, &RecordListState::notice);
        QPointer<RecordFormDialogState> form;
        connect(&products, &RecordListScreenState::formRequested, this, [&](auto *dialog) { form = dialog; });
        products.showCreateDialog();
        QVERIFY(form);
        // The values are given in the order of the form's fields. The second comes back as the
        // SKU, and the third is the price behind the total at the end.
        form->submit({QStringLiteral("Teh Halia Madu"), QStringLiteral("THM-77"), QStringLiteral("3.80"), QStringLiteral("25")});
        QTRY_COMPARE(lastNotice(notices), QStringLiteral("Product created successfully"));
        QTRY_VERIFY(!form);
        // The list is searched once its loading has ended, as the new product must be among the
        // records by then.
        QTRY_VERIFY(!products.isLoading());
        const int listed = indexWhere(products.records(), [](const Json &each) { return each.at("name") == "Teh Halia Madu"; });
        QVERIFY(listed >= 0);
        QCOMPARE(products.records().at(std::size_t(listed)).at("sku"), Json("THM-77"));

        // The sync comes before the fetch, so that the catalogue read next already holds the new
        // product.
        TestAwait::result(m_app->pos->forceSync());
        TestAwait::result(m_app->pos->fetchProducts());
        const std::vector<Product> &catalogue = m_app->pos->products();
        const auto product = std::find_if(catalogue.begin(), catalogue.end(),
                                          [](const Product &each) { return each.name == QLatin1String("Teh Halia Madu"); });
        QVERIFY(product != catalogue.end());
        // Added twice for a quantity of two: 2 x 3.80 makes the 7.60 checked on the booked
        // invoice.
        m_app->pos->addToCart(*product);
        m_app->pos->addToCart(*product);
        const std::optional<Json> sale = TestAwait::result(m_app->pos->checkout(
            QStringLiteral("fixed"), std::nullopt, QStringLiteral("cash"), std::nullopt, false, 0.0, 10.0));
        QVERIFY(sale);
        // The checkout's own delivery books it.
        QTRY_VERIFY(TestAwait::result(m_app->database->getPendingOrders()).empty());

        const Json booked = invoicesNow();
        // The invoice is found by the product on its lines. The product was made in this test on a
        // fresh server, so no earlier invoice can hold it.
        const int sold = indexWhere(booked, [&](const Json &invoice) {
            return std::any_of(invoice.at("items").begin(), invoice.at("items").end(),
                               [&](const Json &line) { return line.at("product_id") == product->id; });
        });
        QVERIFY(sold >= 0);
        QCOMPARE(booked.at(std::size_t(sold)).at("grand_total").get<double>(), 7.6);
    }
};

QTEST_GUILESS_MAIN(TestBackofficeScreensE2e)
#include "test_backoffice_screens_e2e.moc"
