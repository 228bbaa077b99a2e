// The command-line tool as a script runs it: exit codes, its one-line
// messages naming the file and line, export to standard output, and an
// import that is all or nothing.
#include "BookFixture.h"

#include <QProcess>
#include <QTest>

namespace {

// exitCode stays -1 when the tool crashed or was killed, so such a run never matches an expected
// exit code.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the tool at the path TESMORA_VCARD and waits up to a minute. The process's standard
// output and standard error are returned in full.
Run tool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(TESMORA_VCARD), arguments);
    process.waitForFinished(60000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
             process.readAllStandardOutput(), process.readAllStandardError() };
}

// Ann's TEL becomes her phone. Ben's only TEL is a pager, so importing this file adds Pager as a
// new field type.
const QByteArray kTwoCards = "BEGIN:VCARD\nVERSION:3.0\nFN:Ann\nTEL:1\nEMAIL:ann@x.org\nEND:VCARD\n"
                             "BEGIN:VCARD\nVERSION:3.0\nFN:Ben\nTEL;TYPE=pager:2\nEND:VCARD\n";

} // namespace

class ToolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importsAndExports();
    void failuresExitWithOneLine_data();
    void failuresExitWithOneLine();
};

void ToolTest::importsAndExports()
{
    BookFixture fixture;
    const QString book = fixture.newBook(QStringLiteral("book.sdb"));
    const QString file = fixture.writeFile(QStringLiteral("in.vcf"), kTwoCards);
    Run run = tool({ QStringLiteral("import"), book, file });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("Imported 2 contact(s) from 1 file(s); new field types: Pager.\n"));

    // "-" sends the cards to standard output, so the summary goes to standard error and does not
    // mix with them.
    run = tool({ QStringLiteral("export"), book, QStringLiteral("-") });
    QCOMPARE(run.exitCode, 0);
    // Without --version the export writes 4.0 with CRLF line ends.
    QVERIFY(run.out.startsWith("BEGIN:VCARD\r\nVERSION:4.0\r\n"));
    QCOMPARE(run.out.count("BEGIN:VCARD"), 2);
    QVERIFY(run.out.contains("FN:Ben\r\n"));
    QCOMPARE(run.err, QByteArray("Exported 2 contact(s).\n"));

    const QString out3 = fixture.path(QStringLiteral("out3.vcf"));
    run = tool({ QStringLiteral("export"), QStringLiteral("--version"), QStringLiteral("3.0"), book, out3 });
    QCOMPARE(run.exitCode, 0);
    QFile written(out3);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QVERIFY(bytes.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));

    // What it wrote comes back whole into an empty book.
    const QString copy = fixture.newBook(QStringLiteral("copy.sdb"));
    QCOMPARE(tool({ QStringLiteral("import"), copy, out3 }).exitCode, 0);
    // The 3.0 file written by the tool, imported into a new book, must give every table of the
    // source book back.
    QCOMPARE(BookFixture::tables(copy), BookFixture::tables(book));
}

void ToolTest::failuresExitWithOneLine_data()
{
    QTest::addColumn<QStringList>("arguments"); // BOOK, GOOD, BAD, OUT stand for paths
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // with the same stand-ins

    QTest::newRow("bad second file: nothing imported")
        << QStringList { "import", "BOOK", "GOOD", "BAD" } << 1
        << "tesmora-vcard: BAD:4: the card that begins on this line is not closed by END:VCARD; the file may "
           "be "
           "cut short\n";
    QTest::newRow("missing file") << QStringList { "import", "BOOK", "MISSING" } << 1
                                  << "tesmora-vcard: MISSING: cannot be read: No such file or directory\n";
    QTest::newRow("no such database") << QStringList { "export", "MISSING", "OUT" } << 1
                                      << "tesmora-vcard: MISSING: the database file is not found\n";
    QTest::newRow("not a database") << QStringList { "export", "GOOD", "OUT" } << 1
                                    << "tesmora-vcard: GOOD: file is not a database\n";
    // The message is matched only up to the colon, because the system's reason follows it.
    QTest::newRow("unwritable target")
        << QStringList { "export", "BOOK", "NODIR" } << 1 << "tesmora-vcard: NODIR: cannot be written: ";
    // Usage errors exit with 2 and other failures with 1.
    QTest::newRow("no command") << QStringList {} << 2 << "usage: tesmora-vcard import";
    QTest::newRow("unknown command") << QStringList { "merge", "BOOK", "GOOD" } << 2 << "usage:";
    QTest::newRow("import without files") << QStringList { "import", "BOOK" } << 2 << "usage:";
    QTest::newRow("export as 2.1") << QStringList { "export", "--version", "2.1", "BOOK", "OUT" } << 2
                                   << "usage:";
}

void ToolTest::failuresExitWithOneLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    BookFixture fixture;
    const QHash<QString, QString> paths {
        { "BOOK", fixture.newBook(QStringLiteral("book.sdb")) },
        { "GOOD", fixture.writeFile(QStringLiteral("good.vcf"), kTwoCards) },
        { "BAD",
          fixture.writeFile(QStringLiteral("bad.vcf"), "BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCARD\nFN:B\n") },
        { "OUT", fixture.path(QStringLiteral("out.vcf")) },
        { "MISSING", fixture.path(QStringLiteral("missing")) },
        { "NODIR", fixture.path(QStringLiteral("no/such/folder.vcf")) },
    };
    // Each argument that is a key of paths is replaced by that path, and the message gets the same
    // replacement, so both name the real files.
    for (QString& argument : arguments)
        argument = paths.value(argument, argument);
    for (auto it = paths.begin(); it != paths.end(); ++it)
        message.replace(it.key(), it.value());
    const QStringList before = BookFixture::tables(paths.value("BOOK"));

    const Run run = tool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(QString::fromLocal8Bit(run.err).startsWith(message), run.err.constData());
    // Only failures that exit with 1 must fit on one line; usage text may take several.
    if (exitCode == 1)
        QCOMPARE(run.err.count('\n'), 1);
    // No failing run may change the book or leave an OUT file behind.
    QCOMPARE(BookFixture::tables(paths.value("BOOK")), before);
    QVERIFY(!QFile::exists(paths.value("OUT")));
}

QTEST_GUILESS_MAIN(ToolTest)
#include "ToolTest.moc"
