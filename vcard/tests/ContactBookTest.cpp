// Import and export on real contact books: our own round trip in both
// versions, exporting a pick, files with faults importing nothing, column
// sizes refused and never cut, field types found or created but never
// renamed, and cards written by a real program (python3-vobject).
#include "BookFixture.h"
#include "TestDatabase.h"
#include "VCardError.h"
#include "VCardExport.h"
#include "VCardImport.h"

#include <QProcess>
#include <QTest>

using namespace vcard;

namespace {

// Every test that runs python3 takes the interpreter from this fixed path.
const char* const kPython = "/usr/bin/python3";

// Imports the way the program does: an ImportPlan is prepared first and committed only when no
// file had a fault. Otherwise every plan error is thrown in one Error, one per line, so the test
// fails with all the messages and commit is never reached.
void importFiles(const QString& bookPath, const QStringList& files, const MappingOptions& options = {})
{
    ContactBook book(bookPath);
    const ImportPlan plan = ImportPlan::prepare(book, files, options);
    if (plan.hasErrors())
        throw Error(plan.errors().join(QLatin1Char('\n')));
    plan.commit(book);
}

// A contact book with the shapes a user's book has: several values of one
// type, types of its own (one unused), empty and missing phones, notes with
// and without a date, text in several scripts.
void fillBook(TestDatabase& db)
{
    // The second argument is stored as TypeID, which tables() compares, so a round trip must give
    // back 12, 10 and 11 for these types. The Hobby id itself is never read, which is why it is
    // cast to void below.
    const qint64 hobby = db.addFieldType(QStringLiteral("Hobby; sports"), 12);
    db.addFieldType(QStringLiteral("Unused"), 10);
    db.addFieldType(QStringLiteral("Pager"), 11);
    static_cast<void>(hobby);
    const qint64 anna = db.addContact(QStringLiteral("Anna Smith"), QStringLiteral("5550001"));
    db.addValue(anna, QStringLiteral("E-mail"), QStringLiteral("anna@example.org"));
    db.addValue(anna, QStringLiteral("E-mail"), QStringLiteral("a.smith@work.example"));
    db.addValue(anna, QStringLiteral("Web-site"), QStringLiteral("https://example.org/~anna?a=1,2;3"));
    db.addValue(anna, QStringLiteral("Fax"), QStringLiteral("555-0009"));
    db.addValue(anna, QStringLiteral("Address"), QStringLiteral("1 Main St, Springfield; IL"));
    db.addValue(anna, QStringLiteral("Hobby; sports"), QStringLiteral("chess, go"));
    db.addNote(anna, QDateTime(QDate(2024, 5, 1), QTime(10, 15)), QStringLiteral("Called; no answer"));
    db.addNote(anna, QDateTime(QDate(2024, 5, 2), QTime(8, 0, 5)), QStringLiteral("Line one\nline two"));
    const qint64 jurgen = db.addContact(QStringLiteral("Jürgen Müller"), QStringLiteral("+49 (170) 123"));
    db.addValue(jurgen, QStringLiteral("Mobile"), QStringLiteral("0170 999"));
    db.addValue(jurgen, QStringLiteral("Pager"), QStringLiteral("77"));
    db.addValue(jurgen, QStringLiteral("Birthday"), QStringLiteral("1970-01-31"));
    db.addValue(jurgen, QStringLiteral("Comment"), QStringLiteral("Écrit en français, 日本語 too"));
    db.addValue(jurgen, QStringLiteral("Position"), QStringLiteral("Chief"));
    db.addValue(jurgen, QStringLiteral("Company"), QStringLiteral("ACME; Sales"));
    // Raw SQL gives a customer with a NULL phone and, below, a call note with a NULL date. rows()
    // prints these as NULL, so the round trip must keep them NULL and must not turn them into ''.
    db.exec(QStringLiteral("INSERT INTO Customers (Client, Phone) VALUES ('No Phone', NULL)"));
    // The new row's id is read back as the largest IdClient.
    const qint64 noPhone = db.scalar(QStringLiteral("SELECT max(IdClient) FROM Customers")).toLongLong();
    db.exec(QStringLiteral("INSERT INTO CallHistory (IdClient, Date, CallDescr) VALUES (?, NULL, 'undated')"),
            { noPhone });
    db.addValue(noPhone, QStringLiteral("Birthday"), QStringLiteral("around Easter"));
    db.addContact(QStringLiteral("Only A Name"), QStringLiteral("1"));
    // A second Anna Smith with the same phone. Import must keep her as a contact of her own, and
    // her empty E-mail value must come back as '' and not be dropped.
    const qint64 again = db.addContact(QStringLiteral("Anna Smith"), QStringLiteral("5550001"));
    db.addValue(again, QStringLiteral("E-mail"), QStringLiteral(""));
    // This note is added last to the first Anna but is dated before her other notes. CallID order,
    // which tables() sorts notes by, therefore differs from date order, and the round trip has to
    // keep the order of writing.
    db.addNote(anna, QDateTime(QDate(2023, 1, 1), QTime(0, 0)),
               QStringLiteral("an older note, written later"));
}

// Runs the script with python3 -c, so the extra arguments reach it as sys.argv[1:]. If python3
// does not finish within 60 seconds or exits non-zero, its error output is logged. A non-zero exit
// returns "python failed" instead of the output, so the caller's check fails and shows that text.
QByteArray runPython(const QString& script, const QStringList& arguments = {})
{
    QProcess python;
    python.start(QString::fromLatin1(kPython), QStringList { QStringLiteral("-c"), script } + arguments);
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        qWarning().noquote() << python.readAllStandardError();
    return python.exitCode() == 0 ? python.readAllStandardOutput() : QByteArray("python failed");
}

} // namespace

class ContactBookTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripGivesEveryTableBack_data();
    void roundTripGivesEveryTableBack();
    void exportOfAPickHoldsOnlyThePick();
    void faultyFileImportsNothing_data();
    void faultyFileImportsNothing();
    void oneTransactionPerImport();
    void fieldTypesAreFoundOrCreatedNeverRenamed();
    void planShowsWhatCommittingAdds();
    void cardsWrittenByVobjectImport();
    void vobjectReadsOurExport();
};

void ContactBookTest::roundTripGivesEveryTableBack_data()
{
    // Each row is a chain of versions: the book is exported in the first version and imported into
    // a new book, then that book is exported in the next version, and so on.
    QTest::addColumn<QList<int>>("versions");
    QTest::newRow("4.0") << QList<int> { int(Version::V40) };
    QTest::newRow("3.0") << QList<int> { int(Version::V30) };
    QTest::newRow("4.0, then 3.0 from that, then 4.0")
        << QList<int> { int(Version::V40), int(Version::V30), int(Version::V40) };
}

void ContactBookTest::roundTripGivesEveryTableBack()
{
    QFETCH(QList<int>, versions);
    TestDatabase source;
    fillBook(source);
    BookFixture fixture;
    QString from = source.path();
    // Each step exports the previous book (the filled source first) and imports the file into a
    // new, empty book, which becomes the next step's source. fillBook adds five contacts, so five
    // are expected at every step.
    for (int i = 0; i < versions.size(); ++i) {
        const QString file = fixture.path(QStringLiteral("step%1.vcf").arg(i));
        ExportOptions options;
        options.version = Version(versions[i]);
        QCOMPARE(exportContactsToFile(ContactBook(from), file, options), 5);
        const QString to = fixture.newBook(QStringLiteral("step%1.sdb").arg(i));
        importFiles(to, { file });
        from = to;
    }
    // The last book must equal the source table by table, with ids, note order, type numbers and
    // NULLs included. This holds only if no step of the chain lost or reordered anything.
    QCOMPARE(BookFixture::tables(from), BookFixture::tables(source.path()));
}

void ContactBookTest::exportOfAPickHoldsOnlyThePick()
{
    TestDatabase source;
    fillBook(source);
    BookFixture fixture;
    const QString file = fixture.path(QStringLiteral("pick.vcf"));
    ExportOptions options;
    // Ids 2 and 3 are the second and third contacts fillBook adds, Jürgen Müller and No Phone, so
    // exactly two cards are expected.
    options.contactIds = { 2, 3 };
    QCOMPARE(exportContactsToFile(ContactBook(source.path()), file, options), 2);
    const QString to = fixture.newBook(QStringLiteral("pick.sdb"));
    importFiles(to, { file });
    QCOMPARE(BookFixture::rows(to, QStringLiteral("SELECT Client FROM Customers ORDER BY IdClient")),
             (QStringList { "'Jürgen Müller'", "'No Phone'" }));
    // The pick's own types come along; "Unused" and "Hobby; sports" do not.
    QCOMPARE(
        BookFixture::rows(to, QStringLiteral("SELECT ParamDescr, TypeID FROM Parametrs WHERE ParamID > 9")),
        (QStringList { "'Pager'|'11'" }));
}

void ContactBookTest::faultyFileImportsNothing_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("keepOther");
    QTest::addColumn<QString>("message"); // after "<file>:"

    const QByteArray good = "BEGIN:VCARD\nVERSION:3.0\nFN:Good One\nTEL:1\nEND:VCARD\n";
    QTest::newRow("not a vCard") << QByteArray("Name,Phone\nAnna,1\n") << false
                                 << "1: this is not a vCard file: BEGIN:VCARD expected";
    QTest::newRow("truncated card") << good + "BEGIN:VCARD\nVERSION:3.0\nFN:Cut" << false
                                    << "6: the card that begins on this line is not closed by END:VCARD";
    QTest::newRow("unknown version") << good + "BEGIN:VCARD\nVERSION:3.1\nFN:X\nEND:VCARD\n"
                                     << false << "7: unknown vCard version \"3.1\"";
    QTest::newRow("unknown charset") << good + "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=EBCDIC-XX:X\nEND:VCARD\n"
                                     << false << "8: unknown character set \"EBCDIC-XX\"";
    // 51 one-byte letters, one more than the name column holds.
    QTest::newRow("name longer than the column")
        << good + "BEGIN:VCARD\nVERSION:3.0\nFN:" + QByteArray(51, 'n') + "\nEND:VCARD\n"
        << false
        << "6: the card \"" + QString(51, QLatin1Char('n'))
            + "\" has a name of 51 characters; at most 50 fit";
    // 0xE9 takes two bytes in UTF-8, so this 50-character name is 100 bytes long and still fits;
    // limits count characters, not bytes. The phone then gives the only fault: "+1 555 123 456 789
    // 012" has 22 characters against the 20 that fit.
    QTest::newRow("name of 50 characters in 2-byte letters fits, phone too long")
        << good + "BEGIN:VCARD\nVERSION:3.0\nFN:" + QString(50, QChar(0xE9)).toUtf8()
            + "\nTEL:+1 555 123 456 789 012\nEND:VCARD\n"
        << false
        << "6: the card \"" + QString(50, QChar(0xE9))
            + "\" has a phone number \"+1 555 123 456 789 012\" of 22 characters; at most 20 fit";
    // NOTE maps to the Comment field type, and 256 characters is one more than its 255.
    QTest::newRow("value longer than the column")
        << good + "BEGIN:VCARD\nVERSION:3.0\nFN:Long Note\nNOTE:" + QByteArray(256, 'x') + "\nEND:VCARD\n"
        << false
        << "6: the card \"Long Note\" has a value for \"Comment\" of 256 characters; at most 255 fit";
    // The X- property becomes a field type only when keepOther is set, and then its name, "X-"
    // plus 60 letters, is 62 characters long, too long for a field type name.
    QTest::newRow("kept property's name longer than a field type's")
        << good + "BEGIN:VCARD\nVERSION:3.0\nFN:Odd\nX-" + QByteArray(60, 'A') + ":v\nEND:VCARD\n"
        << true
        << "6: the card \"Odd\" has a field type name \"X-" + QString(60, QLatin1Char('A'))
            + "\" of 62 characters";
}

// prepare reads both files. The bad one must give exactly one error, starting with its path, a
// colon and the row's message, and must count no contacts, while the good file still counts its
// one.
void ContactBookTest::faultyFileImportsNothing()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, keepOther);
    QFETCH(QString, message);
    BookFixture fixture;
    const QString bookPath = fixture.newBook(QStringLiteral("book.sdb"));
    const QStringList before = BookFixture::tables(bookPath);
    const QString bad = fixture.writeFile(QStringLiteral("bad.vcf"), data);
    const QString good = fixture.writeFile(QStringLiteral("good.vcf"),
                                           "BEGIN:VCARD\nVERSION:4.0\nFN:Other File\nEND:VCARD\n");

    ContactBook book(bookPath);
    const ImportPlan plan = ImportPlan::prepare(book, { bad, good }, MappingOptions { keepOther });
    QVERIFY(plan.hasErrors());
    QCOMPARE(plan.errors().size(), 1);
    QVERIFY2(plan.errors().first().startsWith(bad + QLatin1Char(':') + message),
             qPrintable(plan.errors().first()));
    QCOMPARE(plan.files().at(0).contacts, 0);
    QCOMPARE(plan.files().at(1).contacts, 1);
    // Preparing alone changes nothing; every table still matches the new book.
    QCOMPARE(BookFixture::tables(bookPath), before);

    // Committing takes the good file only.
    plan.commit(book);
    // Only "Other File" is stored; the well-formed first card of the bad file is not imported
    // either.
    QCOMPARE(BookFixture::rows(bookPath, QStringLiteral("SELECT Client FROM Customers")),
             QStringList { "'Other File'" });
}

void ContactBookTest::oneTransactionPerImport()
{
    BookFixture fixture;
    const QString bookPath = fixture.newBook(QStringLiteral("book.sdb"));
    const QStringList before = BookFixture::tables(bookPath);
    ContactBook book(bookPath);
    Contact good { QStringLiteral("Fits"), QStringLiteral("1"), { { "New Type", "v" } }, {} };
    // Past the plan's own check, the file itself refuses what does not fit.
    Contact bad { QString(51, QLatin1Char('x')), {}, {}, {} };
    // addContacts is called directly, past the plan's checks. The book itself must refuse the
    // 51-character name, and because good and bad went in one call, good and its new type must be
    // rolled back as well.
    try {
        book.addContacts({ good, bad });
        QFAIL("a name longer than the column was stored");
    } catch (const Error& error) {
        QVERIFY2(error.message().contains(QStringLiteral("Name holds at most 50 characters")),
                 qPrintable(error.message()));
    }
    QCOMPARE(BookFixture::tables(bookPath), before);
    // Cancelling half-way leaves nothing either.
    QList<Contact> many(1200, good);
    QVERIFY_THROWS_EXCEPTION(Cancelled,
                             book.addContacts(many, {}, [](qint64 done, qint64) { return done < 1000; }));
    QCOMPARE(BookFixture::tables(bookPath), before);
    // After the refused and cancelled calls, one plain add creates New Type with TypeID 10. This
    // shows that the earlier attempts left no type row behind.
    book.addContacts({ good });
    QCOMPARE(BookFixture::rows(bookPath,
                               QStringLiteral("SELECT ParamDescr, TypeID FROM Parametrs WHERE ParamID > 9")),
             QStringList { "'New Type'|'10'" });
}

void ContactBookTest::fieldTypesAreFoundOrCreatedNeverRenamed()
{
    TestDatabase db;
    // A book whose user removed "Web-site" by hand, has "mobile" in lower
    // case and an unprotected "e-mail" beside the protected one.
    db.exec(QStringLiteral("DELETE FROM Parametrs WHERE ParamDescr = 'Web-site'"));
    // A lower-case "mobile" must still be found for TEL;TYPE=cell, and it must not be renamed or
    // added a second time.
    db.exec(QStringLiteral("UPDATE Parametrs SET ParamDescr = 'mobile' WHERE ParamDescr = 'Mobile'"));
    // A user-made "e-mail" with TypeID 40, next to the existing E-mail; the test below expects the
    // e-mail value under E-mail.
    db.addFieldType(QStringLiteral("e-mail"), 40);
    const QStringList typesBefore
        = BookFixture::rows(db.path(), QStringLiteral("SELECT * FROM Parametrs ORDER BY ParamID"));
    BookFixture fixture;
    const QString file
        = fixture.writeFile(QStringLiteral("in.vcf"),
                            "BEGIN:VCARD\nVERSION:3.0\nFN:T\nTEL;TYPE=home:1\nTEL;TYPE=cell:2\n"
                            "EMAIL:t@x.org\nURL:http://x.org\nTEL;TYPE=fax:3\nEND:VCARD\n");
    ContactBook book(db.path());
    const ImportPlan plan = ImportPlan::prepare(book, { file });
    // Only Web-site is missing, so it is the only type the plan will create.
    QCOMPARE(plan.newFieldTypes(), QStringList { "Web-site" });
    plan.commit(book);
    QStringList typesAfter
        = BookFixture::rows(db.path(), QStringLiteral("SELECT * FROM Parametrs ORDER BY ParamID"));
    // Existing rows keep their ids, names and TypeIDs unchanged.
    QCOMPARE(typesAfter.mid(0, typesBefore.size()), typesBefore);
    // The created Web-site gets ParamID 11 and TypeID 41, just above the user's 40.
    QCOMPARE(typesAfter.mid(typesBefore.size()), QStringList { "'11'|'Web-site'|'41'" });
    QCOMPARE(
        BookFixture::rows(db.path(),
                          QStringLiteral("SELECT Parametrs.ParamDescr, Value FROM ClientParam "
                                         "JOIN Parametrs USING (ParamID) ORDER BY ClientParam.rowid")),
        (QStringList { "'mobile'|'2'", "'E-mail'|'t@x.org'", "'Web-site'|'http://x.org'", "'Fax'|'3'" }));
    // TEL;TYPE=home, the first TEL, became the contact's phone, and it does not appear again among
    // the values above.
    QCOMPARE(BookFixture::rows(db.path(), QStringLiteral("SELECT Client, Phone FROM Customers")),
             QStringList { "'T'|'1'" });
}

void ContactBookTest::planShowsWhatCommittingAdds()
{
    BookFixture fixture;
    const QString bookPath = fixture.newBook(QStringLiteral("book.sdb"));
    QByteArray data;
    // Four six-line cards, each with a pager number and then a work number, followed by a card
    // that holds only its version.
    for (int i = 1; i <= 4; ++i)
        data += "BEGIN:VCARD\nVERSION:4.0\nFN:Card " + QByteArray::number(i)
            + "\nTEL;TYPE=pager:" + QByteArray::number(i) + "\nTEL;TYPE=work:9\nEND:VCARD\n";
    data += "BEGIN:VCARD\nVERSION:4.0\nEND:VCARD\n";
    const QString file = fixture.writeFile(QStringLiteral("in.vcf"), data);
    ContactBook book(bookPath);
    // The same file is given twice: its 4 contacts are counted twice, 8 in all, but Pager is
    // listed only once as a new type.
    const ImportPlan plan = ImportPlan::prepare(book, { file, file });
    QCOMPARE(plan.newFieldTypes(), (QStringList { "Pager" }));
    QCOMPARE(plan.contacts().size(), 8);
    QCOMPARE(plan.files().at(0).contacts, 4);
    QCOMPARE(plan.files().at(0).emptyCards, 1);
    QCOMPARE(plan.contacts().at(1).line, 7);
    QCOMPARE(plan.contacts().at(1).contact.name, QStringLiteral("Card 2"));
    QCOMPARE(plan.contacts().at(1).contact.phone, QStringLiteral("9"));
    // Preparing wrote nothing to the book.
    QCOMPARE(BookFixture::rows(bookPath, QStringLiteral("SELECT count(*) FROM Customers")),
             QStringList { "'0'" });
}

void ContactBookTest::cardsWrittenByVobjectImport()
{
    const QString script = QStringLiteral(R"(
import sys, vobject
out = []
c = vobject.vCard()
c.add('n').value = vobject.vcard.Name(family='Østergård', given='Søren')
c.add('fn').value = 'Søren Østergård'
t = c.add('tel'); t.value = '+45 33 12 34 56'; t.type_param = 'CELL'
t = c.add('tel'); t.value = '+45 33 99 00 00'; t.type_paramlist = ['WORK', 'FAX']
e = c.add('email'); e.value = 'soren@example.dk'; e.type_param = 'INTERNET'
c.add('org').value = ['Nordic Trading', 'Export']
c.add('title').value = 'Manager'
a = c.add('adr'); a.value = vobject.vcard.Address(street='Vestergade 1', city='København', code='1456', country='Denmark')
c.add('note').value = 'Met at the fair; likes tea, not coffee.\nSecond line ' + 'x' * 120
c.add('url').value = 'https://example.dk/a,b'
out.append(c.serialize())
d = vobject.vCard()
d.add('n').value = vobject.vcard.Name(family='Lee', given='Kim')
d.add('fn').value = 'Kim Lee'
t = d.add('tel'); t.value = '555 0100'
out.append(d.serialize())
sys.stdout.write(''.join(out))
)");
    const QByteArray data = runPython(script);
    QVERIFY2(data.startsWith("BEGIN:VCARD"), data.constData());
    // vobject folds lines longer than 75 octets with CRLF and a space. The 120 x's make sure the
    // note is folded, so the import has to unfold it.
    QVERIFY(data.contains("\r\n ")); // the long note is folded
    BookFixture fixture;
    const QString bookPath = fixture.newBook(QStringLiteral("book.sdb"));
    importFiles(bookPath, { fixture.writeFile(QStringLiteral("vobject.vcf"), data) });
    // Søren's phone is his CELL number; the WORK,FAX number becomes a Fax value further down.
    QCOMPARE(
        BookFixture::rows(bookPath, QStringLiteral("SELECT Client, Phone FROM Customers ORDER BY IdClient")),
        (QStringList { "'Søren Østergård'|'+45 33 12 34 56'", "'Kim Lee'|'555 0100'" }));
    // vobject writes the properties in an order of its own.
    QCOMPARE(BookFixture::rows(bookPath,
                               QStringLiteral("SELECT Parametrs.ParamDescr, Value FROM ClientParam "
                                              "JOIN Parametrs USING (ParamID) ORDER BY 1")),
             (QStringList {
                 "'Address'|'Vestergade 1, København, 1456, Denmark'",
                 "'Comment'|'Met at the fair; likes tea, not coffee.\nSecond line " + QString(120, 'x') + "'",
                 "'Company'|'Nordic Trading, Export'", "'E-mail'|'soren@example.dk'",
                 "'Fax'|'+45 33 99 00 00'", "'Position'|'Manager'", "'Web-site'|'https://example.dk/a,b'" }));
}

void ContactBookTest::vobjectReadsOurExport()
{
    TestDatabase source;
    fillBook(source);
    BookFixture fixture;
    const QString file = fixture.path(QStringLiteral("ours.vcf"));
    ExportOptions options;
    options.version = Version::V30;
    exportContactsToFile(ContactBook(source.path()), file, options);
    // The exported 3.0 file is parsed with validate=True, and each card prints one line with its
    // name, its TEL values joined by commas and its EMAIL values joined by commas.
    const QString script = QStringLiteral(R"(
import sys, vobject
for card in vobject.readComponents(open(sys.argv[1], encoding='utf-8').read(), validate=True):
    tels = [t.value for t in card.contents.get('tel', [])]
    mails = [m.value for m in card.contents.get('email', [])]
    sys.stdout.write('%s|%s|%s\n' % (card.fn.value, ','.join(tels), ','.join(mails)))
)");
    // The contacts come back in the book's order. Phone, Fax, Mobile and Pager values all come
    // back as TELs, phone first: for Jürgen that is phone, Mobile, then Pager.
    QCOMPARE(QString::fromUtf8(runPython(script, { file })).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList { "Anna Smith|5550001,555-0009|anna@example.org,a.smith@work.example",
                            "Jürgen Müller|+49 (170) 123,0170 999,77|", "No Phone||", "Only A Name|1|",
                            "Anna Smith|5550001|" }));
}

QTEST_GUILESS_MAIN(ContactBookTest)
#include "ContactBookTest.moc"
