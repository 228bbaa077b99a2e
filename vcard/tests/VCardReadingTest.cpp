// Reading vCards as real programs write them, and the contacts they give; the
// faults that refuse a file, with their line; writing, folding and escaping;
// and a contact through a card and back in both versions written.
#include "Contact.h"
#include "VCardError.h"
#include "VCardMapping.h"
#include "VCardReader.h"
#include "VCardWriter.h"

#include <QBuffer>
#include <QTest>

using namespace vcard;

namespace {

// "name|phone|Type=value;Type=value|date=text;..." with line breaks as "\n".
QString describe(const Contact& contact)
{
    QStringList fields;
    for (const FieldValue& field : contact.fields)
        fields += field.fieldType + QLatin1Char('=') + field.value;
    QStringList notes;
    for (const CallNote& note : contact.notes)
        notes += note.date + QLatin1Char('=') + note.text;
    // Notes are added only when there are some, so a contact with only a name ends as "Bob||".
    QString text
        = contact.name + QLatin1Char('|') + contact.phone + QLatin1Char('|') + fields.join(QLatin1Char(';'));
    if (!notes.isEmpty())
        text += QLatin1Char('|') + notes.join(QLatin1Char(';'));
    // Line breaks are shown as \n, so a multi-line value stays on one line of an expected list.
    return text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

QStringList describeAll(const QByteArray& data, bool keepOther)
{
    QStringList result;
    for (const Card& card : Reader::read(data)) {
        const MappedCard mapped = contactFromCard(card, MappingOptions { keepOther });
        // A card that maps to no contact is shown as "(empty)".
        result += mapped.empty ? QStringLiteral("(empty)") : describe(mapped.contact);
    }
    return result;
}

QByteArray written(const Contact& contact, Version version)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Writes the card built from contact in version into an in-memory buffer and returns the
    // bytes.
    Writer(buffer, version).write(cardFromContact(contact, version));
    return buffer.data();
}

} // namespace

class VCardReadingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardsGiveContacts_data();
    void cardsGiveContacts();
    void faultsNameTheLine_data();
    void faultsNameTheLine();
    void foldsAt75OctetsWithoutSplittingCharacters_data();
    void foldsAt75OctetsWithoutSplittingCharacters();
    void parameterValuesAreQuotedAndCareted();
    void contactSurvivesItsCard_data();
    void contactSurvivesItsCard();
    void progressCanStopARead();
};

void VCardReadingTest::cardsGiveContacts_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("keepOther");
    QTest::addColumn<QStringList>("contacts");

    // The first TEL (CELL;PREF) becomes the phone and the WORK;FAX one becomes Fax. N gives "given
    // family" as the name, and the soft line break of the quoted-printable NOTE joins its two
    // lines.
    QTest::newRow("2.1 phone: N in Latin-1 quoted-printable, soft break, fax, bare types")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\n"
                      "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen\r\n"
                      "TEL;CELL;PREF:+49 (170) 123-4567\r\nTEL;WORK;FAX:+49 30 1234\r\n"
                      "EMAIL;INTERNET:j@example.de\r\n"
                      "NOTE;ENCODING=QUOTED-PRINTABLE:Line one=0D=0A=\r\nLine two\r\nEND:VCARD\r\n")
        << false
        << QStringList { "Jürgen Müller|+49 (170) 123-4567|Fax=+49 30 1234;E-mail=j@example.de;Comment=Line "
                         "one\\nLine two" };
    // QUOTED-PRINTABLE appears as a bare word without ENCODING=. TEL;VOICE becomes the phone, so
    // no field is left over.
    QTest::newRow("2.1 UTF-8 quoted-printable N, bare QUOTED-PRINTABLE word")
        << QByteArray(
               "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;QUOTED-PRINTABLE:=D0=98=D0=B2=D0=B0=D0=BD=D0=BE=D0="
               "B2;=D0=98=D0=B2=D0=B0=D0=BD;;;\nTEL;VOICE:8 800 555\nEND:VCARD\n")
        << false << QStringList { "Иван Иванов|8 800 555|" };
    // X-ABLabel in the same item group names the field, so item1's number is stored as Office. The
    // pref cell number becomes the phone, the escaped colon in the URL is unescaped, and ORG's
    // parts are joined with ", ".
    QTest::newRow("3.0 Apple: grouped numbers with labels, pref cell, escaped URL, ORG parts")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Anna;;;\r\nFN:Anna Smith\r\n"
                      "item1.TEL:555-0001\r\nitem1.X-ABLabel:Office\r\n"
                      "TEL;type=CELL;type=VOICE;type=pref:555-0002\r\n"
                      "item2.TEL:555-0003\r\nitem2.X-ABLabel:_$!<Other>!$_\r\n"
                      "item3.URL;type=pref:http\\://example.com/a\r\nitem3.X-ABLabel:_$!<HomePage>!$_\r\n"
                      "ORG:ACME;Sales\r\nTITLE:Buyer\r\nEND:VCARD\r\n")
        << false
        << QStringList { "Anna Smith|555-0002|Office=555-0001;Other=555-0003;Web-site=http://example.com/a;"
                         "Company=ACME, Sales;Position=Buyer" };
    // PREF=1 makes the second TEL the phone, and the first is kept as Home phone. ADR comes out as
    // street, extended and box, then town, code and land, with the empty region skipped; BDAY
    // 19800517 becomes 1980-05-17.
    QTest::newRow("4.0: tel URIs, quoted type list, PREF numbers, ADR parts, basic BDAY")
        << QByteArray(
               "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bo Berg\r\n"
               "TEL;VALUE=uri;TYPE=\"voice,home\";PREF=2:tel:+1-555-0101\r\n"
               "TEL;VALUE=uri;TYPE=cell;PREF=1:tel:+1-555-0102\r\n"
               "ADR;TYPE=home:PO Box 5;Apt 2;1 Main St;Town;;12345;Land\r\nBDAY:19800517\r\nEND:VCARD\r\n")
        << false
        << QStringList {
               "Bo Berg|+1-555-0102|Home phone=+1-555-0101;Address=1 Main St, Apt 2, PO Box 5, Town, "
               "12345, Land;Birthday=1980-05-17"
           };
    // Folded lines are joined with their leading space or tab removed ("na" + "me"). The escapes
    // for comma, semicolon, backslash and n become ",", ";", "\" and a line break, which describe
    // shows as \n.
    QTest::newRow("byte-order mark, CR LF, folded lines, escapes")
        << QByteArray(
               "\xEF\xBB\xBF"
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Very long na\r\n me here\r\nNOTE:a\\, b\\; c\\\\d\\ne\r\n"
               "\tand more\r\nEND:VCARD\r\n")
        << false << QStringList { "Very long name here||Comment=a, b; c\\d\\neand more" };
    // Names are matched without regard to case. The home;voice TEL becomes the phone and the pager
    // TEL becomes a Pager field.
    QTest::newRow("LF only, lower-case names, 2.1-style bare types in 3.0")
        << QByteArray(
               "begin:vcard\nversion:3.0\nfn:Lower Case\ntel;home;voice:123\ntel;pager:456\nend:vcard\n")
        << false << QStringList { "Lower Case|123|Pager=456" };
    // Photo data is dropped in both cases. The 2.1 base64 block runs to the blank line, and the
    // TEL after it is read as a property again.
    QTest::newRow("inline photos skipped: 3.0 folded, 2.1 base64 block") << QByteArray(
        "BEGIN:VCARD\nVERSION:3.0\nFN:Pic One\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\n"
        " /2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8Q\n"
        "TEL:1\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:2.1\nFN:Pic Two\nPHOTO;ENCODING=BASE64;TYPE=JPEG:\n"
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgK\n"
        "CgkICQkKDA8MCgsOCwkJDRENDg8Q==\n\nTEL:2\nEND:VCARD\n") << false
                                                                         << QStringList { "Pic One|1|",
                                                                                          "Pic Two|2|" };
    // With no CHARSET, a file whose bytes are not UTF-8 is read as Latin-1.
    QTest::newRow("Latin-1 file without CHARSET")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Ren\xe9 Dupr\xe9\nEND:VCARD\n") << false
        << QStringList { "René Dupré||" };
    // Without a name the phone is used as the name, and failing that the e-mail, which also stays
    // as a field. A card whose N parts are all empty maps to no contact.
    QTest::newRow("no name: phone, else e-mail; empty card")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nTEL:+1 555 0199\nEND:VCARD\n"
                      "BEGIN:VCARD\nVERSION:3.0\nFN:\nEMAIL:who@example.org\nEND:VCARD\n"
                      "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nEND:VCARD\n")
        << false
        << QStringList { "+1 555 0199|+1 555 0199|", "who@example.org||E-mail=who@example.org", "(empty)" };
    // N holds family, given, additional, prefix and suffix, and the name is built as prefix,
    // given, additional, family, suffix.
    QTest::newRow("N when FN is missing, with prefix and suffix")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:Doe;John;Q.;Dr.;Jr.\nEND:VCARD\n") << false
        << QStringList { "Dr. John Q. Doe Jr.||" };
    // The label "Tel: " is dropped; the digits, +, spaces, parentheses, '-' and '#' are kept.
    QTest::newRow("phone keeps only what a phone holds")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:X\nTEL:Tel: +1 (555) 010-99#1\nEND:VCARD\n") << false
        << QStringList { "X|+1 (555) 010-99#1|" };
    // The nested card belongs to AGENT and gives no contact of its own, and TEL:111 after it still
    // belongs to Boss.
    QTest::newRow("2.1 AGENT card inside another")
        << QByteArray("BEGIN:VCARD\nVERSION:2.1\nFN:Boss\nAGENT:\nBEGIN:VCARD\nVERSION:2.1\nFN:Secretary\n"
                      "TEL:999\nEND:VCARD\nTEL:111\nEND:VCARD\n")
        << false << QStringList { "Boss|111|" };
    QTest::newRow("other properties left out unless asked")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Bob\nNICKNAME:Bobby\nitem3.X-ABRELATEDNAMES:Jane\n"
                      "item3.X-ABLabel:_$!<Mother>!$_\nUID:123\nREV:2020\nEND:VCARD\n")
        << false << QStringList { "Bob||" };
    // With keepOther set, NICKNAME is kept under its own name and the grouped X-ABRELATEDNAMES
    // under its label Mother; UID and REV are still left out.
    QTest::newRow("other properties kept when asked")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Bob\nNICKNAME:Bobby\nitem3.X-ABRELATEDNAMES:Jane\n"
                      "item3.X-ABLabel:_$!<Mother>!$_\nUID:123\nREV:2020\nEND:VCARD\n")
        << true << QStringList { "Bob||NICKNAME=Bobby;Mother=Jane" };
    // PREF does not reorder e-mails; they stay in the file's order.
    QTest::newRow("several e-mails, each its own field")
        << QByteArray(
               "BEGIN:VCARD\nVERSION:4.0\nFN:M\nEMAIL;TYPE=work:a@x.org\nEMAIL;PREF=1:b@x.org\nEND:VCARD\n")
        << false << QStringList { "M||E-mail=a@x.org;E-mail=b@x.org" };
    // The two-byte mark comes first, then the UTF-16 text without its two-byte terminator, hence
    // the - 2.
    QTest::newRow("UTF-16 with byte-order mark") << QByteArray::fromRawData("\xFF\xFE", 2)
            + QByteArray(reinterpret_cast<const char*>(
                             u"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Åsa\r\nEND:VCARD\r\n"),
                         int(sizeof(u"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Åsa\r\nEND:VCARD\r\n") - 2))
                                                 << false << QStringList { "Åsa||" };
}

void VCardReadingTest::cardsGiveContacts()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, keepOther);
    QFETCH(QStringList, contacts);
    QCOMPARE(describeAll(data, keepOther), contacts);
}

void VCardReadingTest::faultsNameTheLine_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");

    QTest::newRow("not a vCard") << QByteArray("Name;Phone\nAnna;555\n") << 1 << "not a vCard file";
    QTest::newRow("a calendar") << QByteArray("BEGIN:VCALENDAR\nEND:VCALENDAR\n") << 1 << "not a vCard file";
    QTest::newRow("empty file") << QByteArray("\n\n") << 1 << "empty";
    QTest::newRow("cut short") << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:A\n\n") << 1
                               << "not closed by END:VCARD";
    QTest::newRow("next card before END")
        << QByteArray("BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCARD\nFN:B\nBEGIN:VCARD\nFN:C\nEND:VCARD\n") << 4
        << "before the next BEGIN:VCARD (line 6)";
    QTest::newRow("END without BEGIN")
        << QByteArray("BEGIN:VCARD\nFN:A\nEND:VCARD\nEND:VCARD\n") << 4 << "without a BEGIN:VCARD";
    QTest::newRow("END of something else")
        << QByteArray("BEGIN:VCARD\nFN:A\nEND:VCALENDAR\n") << 3 << "END:VCALENDAR where END:VCARD";
    QTest::newRow("unknown version") << QByteArray("BEGIN:VCARD\nVERSION:5.0\nFN:A\nEND:VCARD\n") << 2
                                     << "unknown vCard version \"5.0\"";
    QTest::newRow("unknown charset") << QByteArray(
        "BEGIN:VCARD\nVERSION:2.1\nFN:A\nN;CHARSET=X-KLINGON:A\nEND:VCARD\n")
                                     << 4 << "unknown character set \"X-KLINGON\"";
    QTest::newRow("bytes that are not the CHARSET")
        << QByteArray("BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=UTF-8:Ren\xe9\nEND:VCARD\n") << 3
        << "not valid UTF-8";
    QTest::newRow("a line that is no property")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:A\ngarbage\nEND:VCARD\n") << 4 << "not a vCard property";
    QTest::newRow("text between cards")
        << QByteArray("BEGIN:VCARD\nFN:A\nEND:VCARD\nhello\nBEGIN:VCARD\nFN:B\nEND:VCARD\n") << 4
        << "text between two cards";
}

void VCardReadingTest::faultsNameTheLine()
{
    QFETCH(QByteArray, data);
    QFETCH(int, line);
    QFETCH(QString, message);
    try {
        Reader::read(data);
        QFAIL("the file was read");
    } catch (const Error& error) {
        // The line is checked as its own value, and only part of the message is compared.
        QCOMPARE(error.line(), line);
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

void VCardReadingTest::foldsAt75OctetsWithoutSplittingCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ASCII") << QString(200, QLatin1Char('a'));
    QTest::newRow("two-byte characters") << QString(120, QChar(0xFC));
    // One ASCII letter after "FN:" makes 4 bytes, so a plain cut at 75 octets would fall inside a
    // 3-byte character (71 is no multiple of 3).
    QTest::newRow("three-byte characters after one ASCII") << QLatin1Char('x') + QString(90, QChar(0x20AC));
    QTest::newRow("four-byte characters") << QString::fromUtf8("😀").repeated(60);
    // "FN:" plus 72 letters is exactly 75 octets, so this line must not be folded.
    QTest::newRow("exactly one line") << QString(72, QLatin1Char('b'));
}

void VCardReadingTest::foldsAt75OctetsWithoutSplittingCharacters()
{
    QFETCH(QString, name);
    Contact contact;
    contact.name = name;
    const QByteArray bytes = written(contact, Version::V40);
    QVERIFY(bytes.endsWith("END:VCARD\r\n"));
    // Splitting on LF leaves each CR at the end of its line, and the piece after the last LF is
    // empty.
    for (const QByteArray& line : bytes.split('\n')) {
        QVERIFY2(line.size() <= 76, line.constData()); // 75 octets and the CR
        QVERIFY(line.isEmpty() || line.endsWith('\r'));
        QCOMPARE(QString::fromUtf8(line).toUtf8(), line); // no character cut in two
    }
    const QList<Card> cards = Reader::read(bytes);
    QCOMPARE(cards.size(), 1);
    // Reading unfolds the lines back into exactly the name that was written.
    QCOMPARE(cards.first().find(QStringLiteral("FN"))->text(), name);
}

void VCardReadingTest::parameterValuesAreQuotedAndCareted()
{
    Contact contact;
    contact.name = QStringLiteral("P");
    // The field type name holds a quote, a semicolon, a colon, a comma, a caret and a line break.
    contact.fields.append({ QStringLiteral("Say \"hi\"; then: go, ^ok\nnext"), QStringLiteral("v") });
    const QByteArray bytes = written(contact, Version::V40);
    // The name goes into a quoted X-NAME parameter: '"' becomes ^', '^' becomes ^^ and a line
    // break becomes ^n, while ';', ':' and ',' stay as they are inside the quotes.
    QVERIFY2(bytes.contains("X-NAME=\"Say ^'hi^'; then: go, ^^ok^nnext\":v"), bytes.constData());
    const MappedCard back = contactFromCard(Reader::read(bytes).first());
    QCOMPARE(describe(back.contact), describe(contact));
}

void VCardReadingTest::contactSurvivesItsCard_data()
{
    QTest::addColumn<int>("version");
    for (const Version version : { Version::V40, Version::V30 }) {
        const QByteArray tag = versionText(version).toLatin1();
        QTest::newRow(tag) << int(version);
    }
}

void VCardReadingTest::contactSurvivesItsCard()
{
    QFETCH(int, version);
    Contact contact;
    // Leading and trailing spaces, separators and a backslash in the name and phone must all
    // survive.
    contact.name = QStringLiteral(" Ça, va; Smith\\Jones ");
    contact.phone = QStringLiteral("ext 12; ask (Bob)");
    contact.fields = {
        { "E-mail", "a@b.org" },
        { "Web-site", "http://x.org/a,b;c" },
        { "Web-site", "C:\\not\\a\\uri" },
        { "Fax", "+1 555" },
        { "Mobile", "0170" },
        { "Home phone", "1" },
        { "Work phone", "2" },
        { "Pager", "3" },
        { "Other phone", " 4 " },
        { "Address", " 1 Main St, Town; Land\nsecond line " },
        { "Company", "ACME; Sales, Inc." },
        { "Birthday", "1980-05-17" },
        { "Birthday", "19800517" },
        { "Birthday", "in May" },
        { "Comment", "two\nlines, and \\ a backslash" },
        { "Position", "Boss" },
        { "Hobby; or: not", "chess" },
        { "", "a field type without a name" },
        { "E-mail", "" },
    };
    contact.notes = { { "2024-05-01T10:15:00", "Called; no answer" },
                      { QString(), "undated" },
                      { "2024-05-02T08:00:00", "" } };
    // Written in the row's version and read back: the version and the whole describe text must
    // match, so every space, separator, empty value, empty type name and note survives.
    const QByteArray bytes = written(contact, Version(version));
    const QList<Card> cards = Reader::read(bytes);
    QCOMPARE(cards.size(), 1);
    QCOMPARE(int(cards.first().version), version);
    QCOMPARE(describe(contactFromCard(cards.first()).contact), describe(contact));
    // The phone comes back as a non-null string even though it is not a plain number.
    QCOMPARE(contactFromCard(cards.first()).contact.phone.isNull(), false);

    Contact noPhone;
    noPhone.name = QStringLiteral("No Phone");
    noPhone.fields = { { "Mobile", "0171" } };
    // With no phone, the Mobile value stays a field and is not taken as the phone; the phone comes
    // back null and not empty.
    const Contact back = contactFromCard(Reader::read(written(noPhone, Version(version))).first()).contact;
    QCOMPARE(describe(back), describe(noPhone));
    QVERIFY(back.phone.isNull());
}

void VCardReadingTest::progressCanStopARead()
{
    QByteArray data;
    for (int i = 0; i < 1000; ++i)
        data += "BEGIN:VCARD\nVERSION:3.0\nFN:C" + QByteArray::number(i) + "\nEND:VCARD\n";
    int calls = 0;
    // A callback that always returns true lets all 1000 cards through, and it must be called more
    // than once during the read.
    QCOMPARE(Reader::read(data, [&](qint64, qint64) { return ++calls > 0; }).size(), 1000);
    QVERIFY(calls > 1);
    // A callback that returns false stops the read with Cancelled.
    QVERIFY_THROWS_EXCEPTION(Cancelled, Reader::read(data, [](qint64, qint64) { return false; }));
}

QTEST_GUILESS_MAIN(VCardReadingTest)
#include "VCardReadingTest.moc"
