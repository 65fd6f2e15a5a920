// SPDX-License-Identifier: GPL-3.0-or-later
// The fuzzed entry points fed their saved inputs without a fuzzer: the seeds in fuzz/corpus and
// every input that once made a target crash or run into undefined behaviour, in fuzz/regressions.
// Each folder is named after its target. A fault that comes back crashes this test; under
// scripts/sanitize, undefined behaviour fails it as well.
#include "fuzz_target.h"

#include <QDir>
#include <QFile>
#include <QTest>

std::map<std::string, FuzzTargets::Entry> &FuzzTargets::all()
{
    static std::map<std::string, Entry> targets;
    return targets;
}

class TestFuzzRegressions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savedInput_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        for (const QString folder : {QStringLiteral("corpus"), QStringLiteral("regressions")}) {
            const QDir inputs(QStringLiteral(TALLYVANE_FUZZ_DIR "/") + folder);
            for (const QString &target : inputs.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                for (const QFileInfo &input : QDir(inputs.filePath(target)).entryInfoList(QDir::Files)) {
                    QTest::addRow("%s/%s/%s", qPrintable(folder), qPrintable(target), qPrintable(input.fileName()))
                        << target << input.filePath();
                }
            }
        }
    }
    void savedInput()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        const auto entry = FuzzTargets::all().find(target.toStdString());
        QVERIFY2(entry != FuzzTargets::all().end(), qPrintable("no fuzz target named " + target));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        entry->second(file.readAll());
    }

    // A target without seeds would start from nothing, and its folder name would go unchecked.
    void everyTargetHasSeeds()
    {
        for (const auto &[name, entry] : FuzzTargets::all()) {
            const QDir seeds(QStringLiteral(TALLYVANE_FUZZ_DIR "/corpus/") + QString::fromStdString(name));
            QVERIFY2(!seeds.entryList(QDir::Files).isEmpty(), name.c_str());
        }
    }
};

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
