// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line_info.h"
#include "app/launch_arguments.h"

#include <QTest>

#include <optional>

namespace {

// One text shared by the plain and the Base64 rows. The raw pieces join without a line break, so
// it can be compared with a single log line.
const QString kLaunchJson = QStringLiteral(
    R"({"args":"customer_display","domain":"http://127.0.0.1:8000/api/","companyName":"Kedai Kopi Aroma",)"
    R"("targetX":1920,"targetY":0,"targetW":1920,"targetH":1080})");

// Goes through UTF-8 first so that letters outside ASCII are kept; the Base64 text itself is plain
// ASCII, so fromLatin1 loses nothing.
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// An absent value becomes an invalid QVariant, which keeps it apart from a text that is present
// but empty.
QVariant variant(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Tests for presence, not for the number: a target of 0 stays a value and does not turn into an
// absent one.
QVariant variant(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Flattens the steps into one list of prefix plus text. Where one step ends and the next begins is
// lost, so the rows check the lines and their order, not their grouping.
QStringList lines(const QList<DebugLogStep> &steps)
{
    QStringList result;
    for (const auto &step : steps) {
        for (const auto &line : step) {
            result << line.prefix + line.text;
        }
    }
    return result;
}

// In the order targetX, targetY, targetW, targetH, as parse() collects them.
const QVariantList kNoTargets = {QVariant(), QVariant(), QVariant(), QVariant()};

} // namespace

// Covers the two ways to start the program: "multi_window" with a window id and a launch argument,
// which may open the customer display, and the main window with its options. The tests call the
// parsing functions directly and open no window.
class TestLaunchArguments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("display");
        QTest::addColumn<QString>("windowId");
        QTest::addColumn<QVariant>("domain");
        QTest::addColumn<QVariant>("companyName");
        QTest::addColumn<QVariantList>("targets");
        // Lines ending in "*" match by their beginning (the error's own wording follows).
        QTest::addColumn<QStringList>("log");

        const QString encoded = base64(kLaunchJson);
        const QVariant domain = QStringLiteral("http://127.0.0.1:8000/api/");
        const QVariant company = QStringLiteral("Kedai Kopi Aroma");
        // Written as doubles because variant() wraps doubles, so both sides of the comparison hold
        // the same type.
        const QVariantList targets = {1920.0, 0.0, 1920.0, 1080.0};

        // No B64_ERROR line is expected, although "_" is not in the standard Base64 alphabet: the
        // bare word is accepted as it stands.
        QTest::newRow("plain customer_display")
            << QStringList{"multi_window", "7", "customer_display"} << true << "7" << QVariant() << QVariant()
            << kNoTargets
            << QStringList{"ARGS: multi_window|7|customer_display", "INITIAL_ARGUMENT: customer_display",
                           "POST_B64_ARGUMENT: customer_display"};

        QTest::newRow("Base64 JSON") << QStringList{"multi_window", "3", encoded} << true << "3" << domain << company
                                     << targets
                                     << QStringList{"ARGS: multi_window|3|" + encoded, "INITIAL_ARGUMENT: " + encoded,
                                                    "POST_B64_ARGUMENT: " + kLaunchJson};

        // A failed decoding is logged but does not end the reading: the text goes on unchanged and
        // is then read as JSON.
        QTest::newRow("plain JSON still opens the display")
            << QStringList{"multi_window", "3", kLaunchJson} << true << "3" << domain << company << targets
            << QStringList{"ARGS: multi_window|3|" + kLaunchJson, "INITIAL_ARGUMENT: " + kLaunchJson,
                           "B64_ERROR: Invalid Base64 character", "POST_B64_ARGUMENT: " + kLaunchJson};

        // Without a third argument the launch text is empty. That logs neither a Base64 nor a JSON
        // error, and the window id is still read.
        QTest::newRow("empty launch argument") << QStringList{"multi_window", "3"} << false << "3" << QVariant()
                                               << QVariant() << kNoTargets
                                               << QStringList{"ARGS: multi_window|3", "INITIAL_ARGUMENT: ",
                                                              "POST_B64_ARGUMENT: "};

        // Everything after the window id is joined with blanks, which gives "customer display".
        // That is not the expected word, not Base64 because of the blank, and not JSON, so both
        // errors are logged.
        QTest::newRow("words of customer_display split")
            << QStringList{"multi_window", "3", "customer", "display"} << false << "3" << QVariant() << QVariant()
            << kNoTargets
            << QStringList{"ARGS: multi_window|3|customer|display", "INITIAL_ARGUMENT: customer display",
                           "B64_ERROR: Invalid Base64 character", "POST_B64_ARGUMENT: customer display",
                           "JSON_ERROR: *"};

        // Too large for a double: nlohmann reports it as out of range, not as a parse error.
        const QString tooLarge = QStringLiteral(R"({"args":"customer_display","targetX":1e400})");
        // The whole text is refused, not just targetX: its "args" does name the display, yet the
        // role is not given.
        QTest::newRow("number beyond a double: not the display")
            << QStringList{"multi_window", "3", tooLarge} << false << "3" << QVariant() << QVariant() << kNoTargets
            << QStringList{"ARGS: multi_window|3|" + tooLarge, "INITIAL_ARGUMENT: " + tooLarge,
                           "B64_ERROR: Invalid Base64 character", "POST_B64_ARGUMENT: " + tooLarge, "JSON_ERROR: *"};

        // Cut at 40, a multiple of four, so both halves are whole Base64 groups and only the blank
        // between them spoils the text. The blank also makes the length one too many, but the
        // error expected is the one about the character.
        const QString firstHalf = encoded.left(40);
        const QString secondHalf = encoded.mid(40);
        QTest::newRow("Base64 split in two is joined with a blank")
            << QStringList{"multi_window", "3", firstHalf, secondHalf} << false << "3" << QVariant() << QVariant()
            << kNoTargets
            << QStringList{"ARGS: multi_window|3|" + firstHalf + "|" + secondHalf,
                           "INITIAL_ARGUMENT: " + firstHalf + " " + secondHalf, "B64_ERROR: Invalid Base64 character",
                           "POST_B64_ARGUMENT: " + firstHalf + " " + secondHalf, "JSON_ERROR: *"};

        const QString textTarget = base64(QStringLiteral(
            R"({"args":"customer_display","domain":"http://127.0.0.1:8000/api/","companyName":"Kedai Kopi Aroma",)"
            R"("targetX":"1920","targetY":0,"targetW":1920,"targetH":1080})"));
        // The values are read in a fixed order until one has the wrong kind. Domain and company
        // name come before targetX and are kept; targetY, targetW and targetH are valid numbers
        // but stay absent. The display opens all the same, and no error line is logged.
        QTest::newRow("text targetX ends the reading there")
            << QStringList{"multi_window", "3", textTarget} << true << "3" << domain << company << kNoTargets
            << QStringList{"ARGS: multi_window|3|" + textTarget, "INITIAL_ARGUMENT: " + textTarget, "POST_B64_ARGUMENT: *"};

        const QString numberDomain = base64(QStringLiteral(
            R"({"args":"customer_display","domain":8000,"companyName":"Kedai Kopi Aroma","targetX":1920})"));
        // The domain is the first value read, so a number there leaves the valid company name and
        // targetX unread too. The role depends on "args" alone and stays the display.
        QTest::newRow("wrong kind first: nothing is read")
            << QStringList{"multi_window", "3", numberDomain} << true << "3" << QVariant() << QVariant() << kNoTargets
            << QStringList{"ARGS: *", "INITIAL_ARGUMENT: *", "POST_B64_ARGUMENT: *"};

        const QString nullsAndFraction = base64(QStringLiteral(
            R"({"args":"customer_display","domain":null,"targetX":-1280.5,"targetW":1280,"targetH":1024})"));
        // Unlike a wrong kind, a null or a missing key does not stop the reading: targetX, targetW
        // and targetH still arrive after the null domain and around the missing targetY. Negative
        // and fractional positions are kept as they are.
        QTest::newRow("null and missing values are absent, reading goes on")
            << QStringList{"multi_window", "3", nullsAndFraction} << true << "3" << QVariant() << QVariant()
            << QVariantList{-1280.5, QVariant(), 1280.0, 1024.0}
            << QStringList{"ARGS: *", "INITIAL_ARGUMENT: *", "POST_B64_ARGUMENT: *"};

        const QString otherArgs = base64(QStringLiteral(R"({"args":"kitchen_display","companyName":"X"})"));
        // Decoding and JSON are both fine, so no error is logged, but the company name is not
        // handed on because "args" names another window.
        QTest::newRow("args naming another window") << QStringList{"multi_window", "3", otherArgs} << false << "3"
                                                    << QVariant() << QVariant() << kNoTargets
                                                    << QStringList{"ARGS: *", "INITIAL_ARGUMENT: *",
                                                                   "POST_B64_ARGUMENT: *"};

        const QString list = base64(QStringLiteral(R"(["customer_display"])"));
        // Valid JSON, so there is no JSON_ERROR line; the word inside a list does not count as
        // "args".
        QTest::newRow("JSON that is not an object") << QStringList{"multi_window", "3", list} << false << "3"
                                                    << QVariant() << QVariant() << kNoTargets
                                                    << QStringList{"ARGS: *", "INITIAL_ARGUMENT: *",
                                                                   "POST_B64_ARGUMENT: [\"customer_display\"]"};

        // Three characters are not a multiple of four. The text is not padded but kept as it is,
        // and it then fails as JSON.
        QTest::newRow("Base64 without padding") << QStringList{"multi_window", "3", "e30"} << false << "3" << QVariant()
                                                << QVariant() << kNoTargets
                                                << QStringList{"ARGS: *", "INITIAL_ARGUMENT: e30",
                                                               "B64_ERROR: Invalid Base64 length",
                                                               "POST_B64_ARGUMENT: e30", "JSON_ERROR: *"};

        // "/w==" decodes to the single byte 0xff, which is not UTF-8.
        QTest::newRow("Base64 that is not UTF-8") << QStringList{"multi_window", "3", "/w=="} << false << "3"
                                                  << QVariant() << QVariant() << kNoTargets
                                                  << QStringList{"ARGS: *", "INITIAL_ARGUMENT: /w==",
                                                                 "B64_ERROR: Invalid UTF-8 text",
                                                                 "POST_B64_ARGUMENT: /w==", "JSON_ERROR: *"};

        QTest::newRow("no arguments") << QStringList{} << false << QString() << QVariant() << QVariant() << kNoTargets
                                      << QStringList{};

        // "multi_window" counts only in first place. Otherwise neither the window id nor the
        // launch argument is read, and nothing is logged.
        QTest::newRow("first argument not multi_window")
            << QStringList{"customer_display", "3", encoded} << false << QString() << QVariant() << QVariant()
            << kNoTargets << QStringList{};
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        QFETCH(QString, windowId);
        QFETCH(QVariant, domain);
        QFETCH(QVariant, companyName);
        QFETCH(QVariantList, targets);
        QFETCH(QStringList, log);

        const LaunchArguments launch = parseLaunchArguments(arguments);

        QCOMPARE(launch.role == WindowRole::Display, display);
        QCOMPARE(launch.main.fullScreen, false);
        QCOMPARE(launch.displayWindowId, windowId);
        QCOMPARE(variant(launch.display.domain), domain);
        QCOMPARE(variant(launch.display.companyName), companyName);
        const QVariantList actualTargets = {variant(launch.display.targetX), variant(launch.display.targetY),
                                            variant(launch.display.targetW), variant(launch.display.targetH)};
        QCOMPARE(actualTargets, targets);

        const QStringList actualLog = lines(launch.debugLog);
        // Must come before the loop, which uses the positions of the expected log to index the
        // actual one. It also catches an extra error line in rows that expect none.
        QCOMPARE(actualLog.size(), log.size());
        for (qsizetype i = 0; i < log.size(); ++i) {
            // "JSON_ERROR: *" loses its last character and is compared as the beginning
            // "JSON_ERROR: ". An expected line without the star must match in full.
            const bool matches = log[i].endsWith(QLatin1Char('*')) ? actualLog[i].startsWith(log[i].chopped(1))
                                                                    : actualLog[i] == log[i];
            QVERIFY2(matches, qPrintable(QStringLiteral("line %1: \"%2\", expected \"%3\"").arg(i).arg(actualLog[i], log[i])));
        }
    }

    // What the main window encodes, the display process reads back as it was.
    void encodedArgumentReadsBack_data()
    {
        QTest::addColumn<QVariant>("companyName");
        QTest::addColumn<QVariantList>("targets");

        // The name has a letter outside ASCII, and targetY is 0.0, which must come back as a value
        // and not as absent.
        QTest::newRow("all values") << QVariant(QStringLiteral("Kedai Kopi \u00c9toile")) << QVariantList{-1280.5, 0.0, 1280.0, 1024.0};
        QTest::newRow("no name, no target") << QVariant() << kNoTargets;
    }
    void encodedArgumentReadsBack()
    {
        QFETCH(QVariant, companyName);
        QFETCH(QVariantList, targets);
        // The explicit optional gives both branches of the conditional a common type; std::nullopt
        // and a bare double have none.
        const auto number = [&](int i) {
            return targets[i].isNull() ? std::nullopt : std::optional<double>(targets[i].toDouble());
        };
        DisplayLaunchArgument sent{.domain = QStringLiteral("http://127.0.0.1:8000/api/"),
                                   .targetX = number(0), .targetY = number(1), .targetW = number(2), .targetH = number(3)};
        // Left unset when the row has no name, so that the test sends an absent name and not an
        // empty one.
        if (!companyName.isNull()) {
            sent.companyName = companyName.toString();
        }

        const DisplayLaunchReading reading = DisplayLaunchArgument::fromArgument(sent.toArgument());

        // Checked first because the lines below dereference the values.
        QVERIFY(reading.values);
        // Plain JSON would be read as well, but with this error set. Its absence shows that
        // toArgument() produced text that decodes as Base64.
        QVERIFY(!reading.base64Error);
        QVERIFY(!reading.jsonError);
        QCOMPARE(variant(reading.values->domain), QVariant(QStringLiteral("http://127.0.0.1:8000/api/")));
        QCOMPARE(variant(reading.values->companyName), companyName);
        const QVariantList readTargets = {variant(reading.values->targetX), variant(reading.values->targetY),
                                          variant(reading.values->targetW), variant(reading.values->targetH)};
        QCOMPARE(readTargets, targets);
    }

    void mainWindowOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<QVariant>("unknownArgument");

        QTest::newRow("none") << QStringList{} << false << QVariant();
        QTest::newRow("full screen") << QStringList{"--fullscreen"} << true << QVariant();
        QTest::newRow("full screen twice") << QStringList{"--fullscreen", "--fullscreen"} << true << QVariant();
        // What was read before the unknown option is kept, so fullScreen stays true.
        QTest::newRow("unknown option after a known one")
            << QStringList{"--fullscreen", "--kiosk"} << true << QVariant(QStringLiteral("--kiosk"));
        // Reading stops at the first unknown argument: the valid "--fullscreen" behind it has no
        // effect, and "x" is not reported.
        QTest::newRow("the first unknown one is named")
            << QStringList{"-fullscreen", "--fullscreen", "x"} << false << QVariant(QStringLiteral("-fullscreen"));
        QTest::newRow("a word") << QStringList{"customer_display"} << false
                                << QVariant(QStringLiteral("customer_display"));
        // An empty argument is unknown too. It is reported as an empty text, which differs from
        // the invalid QVariant of the rows without an unknown argument.
        QTest::newRow("an empty argument") << QStringList{"", "--fullscreen"} << false << QVariant(QString(""));
    }

    void mainWindowOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, fullScreen);
        QFETCH(QVariant, unknownArgument);

        const LaunchArguments launch = parseLaunchArguments(arguments);

        // An unknown argument does not change the role; it is only reported beside it.
        QCOMPARE(launch.role, WindowRole::Main);
        QCOMPARE(launch.main.fullScreen, fullScreen);
        QCOMPARE(variant(launch.unknownArgument), unknownArgument);
        QVERIFY(launch.debugLog.isEmpty());
    }

    void commandLineInfo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Empty: no answer, the program starts.
        QTest::addColumn<QString>("answerStart");

        // versionText() has no line break of its own; the printed answer adds one.
        const QString version = versionText() + QLatin1Char('\n');
        QTest::newRow("version") << QStringList{"--version"} << version;
        QTest::newRow("help") << QStringList{"--help"} << QStringLiteral("Usage: tallyvane-pos [--fullscreen]\n");
        QTest::newRow("short help") << QStringList{"-h"} << QStringLiteral("Usage: ");
        QTest::newRow("after another option") << QStringList{"--fullscreen", "--version"} << version;
        // The order on the command line decides, not a ranking of the options.
        QTest::newRow("the first of both") << QStringList{"--version", "--help"} << version;
        QTest::newRow("no arguments") << QStringList{} << QString();
        QTest::newRow("full screen only") << QStringList{"--fullscreen"} << QString();
        // After "multi_window" the "--help" is part of the launch argument, so no answer is given.
        QTest::newRow("a display start is never asked")
            << QStringList{"multi_window", "3", "--help"} << QString();
    }

    void commandLineInfo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, answerStart);

        // The "::" is needed: inside the class the plain name finds the test slot, which takes no
        // arguments.
        const std::optional<QString> answer = ::commandLineInfo(arguments);

        // An empty answerStart stands for no answer at all, so an answer that is present but empty
        // fails in those rows.
        QCOMPARE(answer.has_value(), !answerStart.isEmpty());
        if (answer) {
            QVERIFY2(answer->startsWith(answerStart), qPrintable(*answer));
        }
    }

    void versionTextNamesTheProgramAndItsVersion()
    {
        // Anchored at both ends, so a suffix after the three numbers, as in "1.2.3-beta", fails.
        static const QRegularExpression form(QStringLiteral("^Tallyvane POS \\d+\\.\\d+\\.\\d+$"));
        QVERIFY2(form.match(versionText()).hasMatch(), qPrintable(versionText()));
    }
};

QTEST_GUILESS_MAIN(TestLaunchArguments)
#include "test_launch_arguments.moc"
