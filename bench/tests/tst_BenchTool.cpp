/*
 * Runs the built benchmark executable, whose path comes from the TESMORA_BENCH macro, as a child
 * process in a temporary folder. Each test checks the exit code, the output streams and the files
 * left behind. runBench gathers the exit code and both streams. digest hashes a file with SHA-256,
 * so a test can prove that the file's bytes did not change. The tests cover the help text, the
 * refusal to touch files the tool did not make, and the creation and later reuse of a database at
 * a relative path.
 */
#include "Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The benchmark program as a user runs it: its help, the files it must leave
// alone, and a relative path.
class TestBenchTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersHelp();
    void leavesOtherFilesAlone_data();
    void leavesOtherFilesAlone();
    void makesAndReusesRelativePath();

private:
    struct Run
    {
        // Stays -1 after a timeout or a crash, so any comparison with 0 or 1 fails.
        int exitCode = -1;
        QString out;
        QString err;
    };
    static Run runBench(const QString& folder, const QStringList& arguments);
    static QByteArray digest(const QString& path);
};

TestBenchTool::Run TestBenchTool::runBench(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    // The working folder makes relative arguments such as data/bench.sdb resolve inside the test's
    // temporary folder.
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(TESMORA_BENCH), arguments);
    Run run;
    // The limit is four minutes. On timeout out and err stay empty, and the QProcess destructor
    // ends the still-running child.
    if (!process.waitForFinished(240000))
        return run;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QByteArray TestBenchTool::digest(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, which is why callers check that a made
    // file's digest is not empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void TestBenchTool::answersHelp()
{
    QTemporaryDir dir;
    const Run run = runBench(dir.path(), { QStringLiteral("--help") });
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QLatin1String("--contacts")), qPrintable(run.out));
    // Hidden is included, so even a dot-file or journal left behind after printing help fails the
    // test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestBenchTool::leavesOtherFilesAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    // Both rows expect the same refusal: one for a plain text file, one for a genuine contacts
    // database that the tool did not make.
    QTest::newRow("text file") << "text"
                               << "was not made by tesmora-bench; it is left as it is";
    QTest::newRow("contacts database") << "database"
                                       << "was not made by tesmora-bench; it is left as it is";
}

void TestBenchTool::leavesOtherFilesAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("precious.sdb"));
    if (kind == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("my notes");
    } else {
        Schema::createFile(path);
    }
    const QByteArray before = digest(path);
    const Run run = runBench(dir.path(), { QStringLiteral("--contacts"), QStringLiteral("20"), path });
    // The refusal exits with 1. The digest comparison and the single-entry listing below prove the
    // file was neither rewritten nor accompanied by another.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(error), qPrintable(run.err));
    QCOMPARE(digest(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("precious.sdb") });
}

void TestBenchTool::makesAndReusesRelativePath()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
    const QString relative = QStringLiteral("data/bench.sdb");
    Run run = runBench(dir.path(), { QStringLiteral("--contacts"), QStringLiteral("30"), relative });
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.err.contains(QLatin1String("Generating")));
    // Each name is followed by ": min ", which checks the summary line's format as well as the
    // figure's presence.
    for (const char* figure :
         { "open_contacts: min ", "ratio_move_contact: min ", "filter_name_scan_baseline: min ",
           "ratio_filter_name_to_sql_like: min ", "pane_move_next: min " })
        QVERIFY2(run.out.contains(QLatin1String(figure)),
                 qPrintable(figure + QStringLiteral("\n") + run.out));
    const QByteArray made = digest(dir.filePath(relative));
    QVERIFY(!made.isEmpty());
    // Nothing is left beside it: no journal files, no half-made copy.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files),
             QStringList { QStringLiteral("bench.sdb") });

    // Used again as it is; another size is refused, not made over it.
    run = runBench(dir.path(), { QStringLiteral("--contacts"), QStringLiteral("30"), relative });
    QCOMPARE(run.exitCode, 0);
    // No "Generating" on the second run shows that the existing 30-contact file was reused rather
    // than rebuilt.
    QVERIFY(!run.err.contains(QLatin1String("Generating")));
    run = runBench(dir.path(), { QStringLiteral("--contacts"), QStringLiteral("40"), relative });
    QCOMPARE(run.exitCode, 1);
    // The refusal names the size the file already has, and the final digest shows the 30-contact
    // file byte for byte unchanged.
    QVERIFY2(run.err.contains(QLatin1String("is a benchmark database of 30 contacts")), qPrintable(run.err));
    QCOMPARE(digest(dir.filePath(relative)), made);
}

QTEST_GUILESS_MAIN(TestBenchTool)
#include "tst_BenchTool.moc"
