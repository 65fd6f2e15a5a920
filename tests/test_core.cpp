// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/debug_log.h"
#include "core/decimal.h"
#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/iso_time.h"
#include "core/json_text.h"
#include "core/json_variant.h"
#include "core/money.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Checks the core helpers for numbers, JSON, money, time stamps, error texts and the debug log,
// without a window or a network. Most tests come as pairs: Qt Test first calls the slot ending in
// _data to fill a table, then runs the slot of the same name once per row, and QFETCH reads the
// columns by the names and types declared there. The tests share no members. The two debug-log
// tests depend on the TALLYVANE_DATA_DIR environment variable, which each sets for itself before
// it writes.
class TestCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The text must still show that the value is a double: 1920.0 gives "1920.0", not "1920", and
    // 100000.0 gets no exponent. Very large and very small values switch to exponent form, and
    // 1.5e-7 has no padding zero in its exponent.
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 1920.0 << "1920.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("fraction") << 0.1 << "0.1";
        QTest::newRow("shortest") << 12.5 << "12.5";
        QTest::newRow("negative") << -3.0 << "-3.0";
        QTest::newRow("large whole stays fixed") << 100000.0 << "100000.0";
        QTest::newRow("huge") << 1e21 << "1e+21";
        QTest::newRow("tiny") << 1.5e-7 << "1.5e-7";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(JsonText::number(value), expected);
    }

    // Display text is not JSON: strings lose their quotes, inside lists too, and map keys stand
    // bare. Keys come out in the order received, z before a, so a Json type that sorted its keys
    // would fail here.
    void valueText_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << "42" << "42";
        QTest::newRow("double") << "1920.0" << "1920.0";
        QTest::newRow("text unquoted") << "\"abc\"" << "abc";
        QTest::newRow("null") << "null" << "null";
        QTest::newRow("bool") << "false" << "false";
        QTest::newRow("list") << "[1,\"a\",null]" << "[1, a, null]";
        QTest::newRow("map keeps key order") << "{\"z\":1,\"a\":{\"b\":[2.5]}}" << "{z: 1, a: {b: [2.5]}}";
        QTest::newRow("empty map") << "{}" << "{}";
    }
    void valueText()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(JsonText::text(Json::parse(json.toStdString())), expected);
    }

    // Only the JSON boolean true counts. The number 1, the text "true" and null give false rather
    // than being converted or raising an error.
    void onlyTrueIsTrue_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("one") << "1" << false;
        QTest::newRow("text true") << "\"true\"" << false;
        QTest::newRow("null") << "null" << false;
    }
    void onlyTrueIsTrue()
    {
        QFETCH(QString, json);
        QFETCH(bool, expected);
        QCOMPARE(JsonText::isTrue(Json::parse(json.toStdString())), expected);
    }

    // A JSON null must stay in the map as a key with an invalid QVariant, so that a null note
    // differs from one that was not sent. The type ids are compared as well, because 7 must arrive
    // as a LongLong and 12.5 as a Double.
    void jsonAsQmlValue()
    {
        const QVariant value = jsonToVariant(
            Json::parse(R"({"id":7,"total":12.5,"open":true,"note":null,"lines":[{"name":"Tea"}]})"));
        const QVariantMap map = value.toMap();
        QCOMPARE(map.value("id").typeId(), QMetaType::LongLong);
        QCOMPARE(map.value("id").toLongLong(), 7);
        QCOMPARE(map.value("total").typeId(), QMetaType::Double);
        QCOMPARE(map.value("open"), QVariant(true));
        QVERIFY(map.contains("note"));
        QVERIFY(!map.value("note").isValid());
        QCOMPARE(map.value("lines").toList().value(0).toMap().value("name"), QVariant(QStringLiteral("Tea")));
    }

    // Blanks around the number, a sign, a leading dot and an exponent are accepted, but the rest
    // must be one finite number, so "12abc", "1 2" and "inf" give no value. A comma is no decimal
    // mark: "12,50" is refused rather than read as 12 or 1250. Rows that do not parse hold 0.0
    // only to fill the column.
    void decimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "12.50" << true << 12.5;
        QTest::newRow("blanks around") << "  7 " << true << 7.0;
        QTest::newRow("negative") << "-0.25" << true << -0.25;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("word") << "abc" << false << 0.0;
        QTest::newRow("comma decimal") << "12,50" << false << 0.0;
        QTest::newRow("trailing letters") << "12abc" << false << 0.0;
        QTest::newRow("leading plus") << "+4.5" << true << 4.5;
        QTest::newRow("leading dot") << ".5" << true << 0.5;
        QTest::newRow("infinity is no amount") << "inf" << false << 0.0;
        QTest::newRow("blanks only") << "  " << false << 0.0;
        QTest::newRow("two numbers") << "1 2" << false << 0.0;
    }
    void decimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(double, expected);
        const auto value = parseDecimal(text);
        QCOMPARE(value.has_value(), parses);
        // A failed QCOMPARE leaves the function, so the optional is read only when it holds a
        // value.
        if (parses) {
            QCOMPARE(*value, expected);
        }
    }

    // The minus sign goes after the currency, as in "RM -2.50", and thousands are not separated.
    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "RM 0.00";
        QTest::newRow("rounds half up") << 12.345 << "RM 12.35";
        QTest::newRow("whole") << 1500.0 << "RM 1500.00";
        QTest::newRow("negative") << -2.5 << "RM -2.50";
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(formatMoney(amount), expected);
    }

    // Amounts are in sen. The expected values are the next multiples of 1000, 5000 and 10000
    // strictly above the total, without repeats: 5000 gives 6000, then 10000 for both larger
    // steps, so two remain. A total of zero or less gives an empty list.
    void roundTenders_data()
    {
        QTest::addColumn<qint64>("totalSen");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("between round amounts") << qint64(4330) << QList<qint64>{5000, 10000};
        QTest::newRow("exactly ten") << qint64(5000) << QList<qint64>{6000, 10000};
        QTest::newRow("exactly a hundred") << qint64(10000) << QList<qint64>{11000, 15000, 20000};
        QTest::newRow("a sen below a round amount") << qint64(4999) << QList<qint64>{5000, 10000};
        QTest::newRow("a sen above one") << qint64(5001) << QList<qint64>{6000, 10000};
        QTest::newRow("tiny") << qint64(5) << QList<qint64>{1000, 5000, 10000};
        QTest::newRow("large") << qint64(123456) << QList<qint64>{124000, 125000, 130000};
        QTest::newRow("zero") << qint64(0) << QList<qint64>{};
        QTest::newRow("negative") << qint64(-500) << QList<qint64>{};
    }
    void roundTenders()
    {
        QFETCH(qint64, totalSen);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(roundTendersAbove(totalSen), expected);
    }

    // The fraction has three digits when the microseconds are whole milliseconds and six
    // otherwise: 125000 gives ".125", 125250 gives ".125250".
    void isoTimestamp_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("fraction");
        QTest::newRow("milliseconds only") << qint64(125000) << ".125";
        QTest::newRow("microseconds shown") << qint64(125250) << ".125250";
        QTest::newRow("zero") << qint64(0) << ".000";
    }
    void isoTimestamp()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, fraction);
        // Built as local time because the expected text is local time too, so the result does not
        // depend on the time zone of the machine.
        const QDateTime local(QDate(2026, 12, 15), QTime(9, 30, 5), Qt::LocalTime);
        // The clock time has whole seconds, so the micros added here are the entire fraction.
        const auto time = std::chrono::system_clock::time_point(
            std::chrono::microseconds(local.toMSecsSinceEpoch() * 1000 + micros));
        // The leading :: picks the function under test; the bare name would find this slot
        // instead.
        QCOMPARE(::isoTimestamp(time), QStringLiteral("2026-12-15T09:30:05") + fraction);
    }

    // Masking must reach objects nested in objects and in lists, and must match access_token as
    // well as token. A null under such a key stays null instead of turning into ***, and other
    // values pass unchanged.
    void secretsAreMasked()
    {
        const Json body = Json::parse(R"({"message":"bad","token":"abc","user":{"password":"pw","name":"Ann"},
                                          "list":[{"access_token":"t"}],"empty_token":null})");
        const Json masked = Diagnostics::withoutSecrets(body);
        QCOMPARE(JsonText::text(masked),
                 QStringLiteral("{message: bad, token: ***, user: {password: ***, name: Ann}, "
                                "list: [{access_token: ***}], empty_token: null}"));
    }

    // The kind column picks the exception built in the test: 0 has a reply body whose message wins
    // over "status 409", 1 has neither status nor body and falls back to the client's message, 2
    // is the program's own exception and gets the "Exception: " prefix.
    void userTextOfErrors_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("reply message wins") << 0 << "Table is busy";
        QTest::newRow("client message without body") << 1 << "Connection refused";
        QTest::newRow("program failure") << 2 << "Exception: Cart is empty";
    }
    void userTextOfErrors()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        if (kind == 0) {
            QCOMPARE(Errors::userText(HttpError(409, Json{{"message", "Table is busy"}}, "status 409")), expected);
        } else if (kind == 1) {
            QCOMPARE(Errors::userText(HttpError(std::nullopt, nullptr, "Connection refused")), expected);
        } else {
            QCOMPARE(Errors::userText(AppException("Cart is empty")), expected);
        }
    }

    // Each append writes prefix, text and a line break, and the second call must add to the file
    // rather than replace it. The variable is set first so that the file lands in the temporary
    // directory.
    void debugLogAppends()
    {
        QTemporaryDir dir;
        qputenv("TALLYVANE_DATA_DIR", dir.path().toUtf8());
        QVERIFY(DebugLog::append("ARGS: ", "a|b"));
        QVERIFY(DebugLog::append("POST_B64_ARGUMENT: ", "x"));
        QFile file(dir.filePath("cfd_debug.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("ARGS: a|b\nPOST_B64_ARGUMENT: x\n"));
    }

    // A write that cannot succeed must be reported by a false result, not by an exception, which
    // would fail this test.
    void debugLogFailureIsQuiet()
    {
        QTemporaryDir dir;
        const QString blocked = dir.filePath("not-a-directory");
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The data directory is a plain file, so nothing can be written below it.
        qputenv("TALLYVANE_DATA_DIR", blocked.toUtf8());
        QVERIFY(!DebugLog::append("ARGS: ", "x"));
    }
};

// A core application is enough here, so these tests run without a display.
QTEST_GUILESS_MAIN(TestCore)
#include "test_core.moc"
