// The report printed through the real printing path into a PDF, read back
// with poppler: word positions in millimetres, pages, document title, fonts,
// and one page turned into a picture.
#include "ReportTestSupport.h"
#include "TQRListForm.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Half a millimetre allowed each way; every position and page-size check needs the difference to
// be strictly below it.
constexpr qreal kTolerance = 0.5; // mm
// Handed unchanged to each form as its phone mask; with it the tests expect ten digits such as
// 5551234567 to print as 555-123-4567.
const QString kMask = QStringLiteral("000-000-0000;0;_");

// Prints through TQRListForm::print with a PDF printer in the default
// printer's place; returns the PDF's path.
QString printToPdf(ReportDatabase& database, const QString& title, const QTemporaryDir& dir,
                   const QString& name = QStringLiteral("report.pdf"))
{
    // Each test passes its own name, so the report.pdf written by initTestCase stays in place for
    // documentTitleAndEmbeddedFonts and pageTurnsIntoAPicture to reopen.
    const QString path = dir.filePath(name);
    ReportHooks hooks;
    // Each printer request gets a fresh PDF printer aimed at the same path.
    hooks.defaultPrinter = [path] { return pdfPrinter(path); };
    // Messages only reach the test log and fail nothing by themselves; their effect shows up in
    // the checks made on the PDF.
    hooks.showMessage
        = [](QWidget*, ReportMessageKind, const QString& text) { qWarning() << "message:" << text; };
    TQRListForm form(database.connectionName(), kMask, nullptr, hooks);
    // The PDF is read as soon as print returns, so the checks rely on the file being complete by
    // then.
    form.print(title);
    // artifactPath gives an empty string when no copies are wanted. The old copy is removed first
    // because QFile::copy refuses to overwrite an existing file.
    if (const QString keep = artifactPath(name); !keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(path, keep);
    }
    return path;
}

} // namespace

// Most cases check the one PDF that initTestCase prints and reads. The others each print their own
// database into a separately named file in the same directory.
class ReportPdfTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void wordsStandWhereTheBandsPutThem_data();
    void wordsStandWhereTheBandsPutThem();
    void titleIsCentred();
    void emptyReportPrintsTitleAndPageOne();
    void continuedGroupHasNoHeaderOnPageTwo();
    void sameNamesPrintTwoHeaders();
    void wrappedValuesStayInsideAndApart();
    void documentTitleAndEmbeddedFonts();
    void printerSetUpFromAnyStart();
    void pageTurnsIntoAPicture();

private:
    // Holds every PDF and picture made during the run.
    QTemporaryDir m_dir;
    std::unique_ptr<ReportDatabase> m_database;
    // Words of report.pdf, read once and then used by the cases that follow.
    PdfText m_text;
};

void ReportPdfTest::initTestCase()
{
    // If initTestCase fails, QtTest runs none of the other cases.
    QVERIFY(m_dir.isValid());
    m_database = std::make_unique<ReportDatabase>();
    // A single contact with three fields makes one group: a header line and three detail lines.
    const qint64 ann
        = m_database->addContact(QStringLiteral("Ann Smith"), QStringLiteral("5551234567"),
                                 { { QStringLiteral("E-mail"), QStringLiteral("ann@example.com") },
                                   { QStringLiteral("Web-site"), QStringLiteral("www.example.com") },
                                   { QStringLiteral("Fax"), QStringLiteral("5550001111") } });
    // Only picked contacts go into the report.
    m_database->pick({ ann });
    m_text = readPdfWords(printToPdf(*m_database, QStringLiteral("Contacts of Springfield"), m_dir));
    // A read error stops here, before any position check can fail on a missing word.
    QVERIFY2(m_text.error.isEmpty(), qPrintable(m_text.error));
}

// Left and top of each word against the bands: title 7.62, header at 21.51
// (7.62 + 13.89), details from 28.79 every 9.26, page footer at 282.77.
void ReportPdfTest::wordsStandWhereTheBandsPutThem_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<qreal>("left");
    QTest::addColumn<qreal>("top");
    // 7.62 + 13.89 = 21.51 mm, the top of the header band.
    const qreal header = 7.62 + 13.89;
    // 21.51 + 7.28 = 28.79 mm, where the first detail band starts.
    const qreal detail = header + 7.28;
    // The name sits 1.98 mm in and 0.66 mm down in the header: left 9.60, top 22.17.
    QTest::newRow("name") << QStringLiteral("Ann") << 7.62 + 1.98 << header + 0.66;
    // "tel." and the formatted phone share the name's line, further right.
    QTest::newRow("tel.") << QStringLiteral("tel.") << 7.62 + 74.08 << header + 0.66;
    QTest::newRow("phone") << QStringLiteral("555-123-4567") << 7.62 + 80.70 << header + 0.66;
    // Field names are indented 2.65 mm and start at the top of their detail band.
    QTest::newRow("first field") << QStringLiteral("E-mail") << 7.62 + 2.65 << detail;
    // A value sits 3.97 mm below its field name and 4.63 mm in: 28.79 + 3.97 = 32.76 mm down.
    QTest::newRow("first value") << QStringLiteral("ann@example.com") << 7.62 + 4.63 << detail + 3.97;
    QTest::newRow("second field") << QStringLiteral("Web-site") << 7.62 + 2.65 << detail + 9.26;
    // Third detail band starts two steps of 9.26 mm lower: 28.79 + 18.52 + 3.97 = 51.28 mm.
    QTest::newRow("third value") << QStringLiteral("5550001111") << 7.62 + 4.63 << detail + 2 * 9.26 + 3.97;
    // The footer band starts at 297 - 7.62 - 6.61 = 282.77 mm and its word sits 1.32 mm lower, at
    // 283.09.
    QTest::newRow("page footer") << QStringLiteral("Page") << 7.62 + 2.65 << 297 - 7.62 - 6.61 + 1.32;
}

void ReportPdfTest::wordsStandWhereTheBandsPutThem()
{
    QFETCH(QString, word);
    QFETCH(qreal, left);
    QFETCH(qreal, top);
    // Page count and A4 size are checked again on every data row.
    QCOMPARE(m_text.pages.size(), size_t(1));
    QVERIFY(std::abs(m_text.pages[0].width() - 210) < kTolerance);
    QVERIFY(std::abs(m_text.pages[0].height() - 297) < kTolerance);
    const PdfWord* found = m_text.find(word);
    // When the word is missing, the failure message lists every word on page 1.
    QVERIFY2(found, qPrintable(m_text.textOnPage(1).join(u' ')));
    QVERIFY2(std::abs(found->box.left() - left) < kTolerance,
             qPrintable(QStringLiteral("left %1, expected %2").arg(found->box.left()).arg(left)));
    QVERIFY2(std::abs(found->box.top() - top) < kTolerance,
             qPrintable(QStringLiteral("top %1, expected %2").arg(found->box.top()).arg(top)));
}

void ReportPdfTest::titleIsCentred()
{
    // Opposite extremes, so the first word found sets both ends of the span.
    qreal left = 1e9;
    qreal right = -1e9;
    for (const char* word : { "Contacts", "of", "Springfield" }) {
        const PdfWord* found = m_text.find(QString::fromLatin1(word));
        QVERIFY2(found, word);
        // All three words sit on the title line, 1.32 mm below the top margin, at 8.94 mm.
        QVERIFY(std::abs(found->box.top() - (7.62 + 1.32)) < kTolerance);
        left = std::min(left, found->box.left());
        right = std::max(right, found->box.right());
    }
    // The span's middle must match the middle of a 194.47 mm band starting at the left margin:
    // 7.62 + 97.235 = 104.86 mm.
    QVERIFY2(std::abs((left + right) / 2 - (7.62 + 194.47 / 2)) < kTolerance,
             qPrintable(QStringLiteral("title from %1 to %2").arg(left).arg(right)));
    // 20 point text is about 7 mm from ascent to descent.
    const PdfWord* title = m_text.find(QStringLiteral("Contacts"));
    // The loop above already stopped the case if "Contacts" was missing, so title is not null
    // here.
    QVERIFY(title->box.height() > 6.5 && title->box.height() < 8.5);
}

void ReportPdfTest::emptyReportPrintsTitleAndPageOne()
{
    // A fresh database with nothing picked gives the report no rows at all.
    ReportDatabase database;
    database.pick({});
    const PdfText text
        = readPdfWords(printToPdf(database, QStringLiteral("Nobody"), m_dir, QStringLiteral("empty.pdf")));
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    QCOMPARE(text.pages.size(), size_t(1));
    // Exact list and order: the title, then the footer's page number, and nothing else.
    QCOMPARE(text.textOnPage(1),
             (QStringList { QStringLiteral("Nobody"), QStringLiteral("Page"), QStringLiteral("1") }));
    const PdfWord* page = text.find(QStringLiteral("Page"));
    // With no rows, the footer still stands where it does in the full report.
    QVERIFY(std::abs(page->box.top() - (297 - 7.62 - 6.61 + 1.32)) < kTolerance);
    QVERIFY(std::abs(page->box.left() - (7.62 + 2.65)) < kTolerance);
}

// 30 fields: page 1 holds the header and 27 details; page 2 goes on with the
// last three values and no header, its first field at the top margin.
void ReportPdfTest::continuedGroupHasNoHeaderOnPageTwo()
{
    ReportDatabase database;
    QList<std::pair<QString, QString>> values;
    // Field names run Field01 to Field30, zero-padded; the values value1 to value30 are not
    // padded.
    for (int i = 1; i <= 30; ++i)
        values.append(
            { QStringLiteral("Field%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("value%1").arg(i) });
    database.pick(
        { database.addContact(QStringLiteral("Long Group"), QStringLiteral("5559876543"), values) });
    const PdfText text
        = readPdfWords(printToPdf(database, QStringLiteral("Long"), m_dir, QStringLiteral("continued.pdf")));
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    // The 27th detail band starts at 28.79 + 26 × 9.26 = 269.55 and ends at 278.81, above the
    // footer at 282.77. A 28th would end at 288.07, so it moves to page 2.
    QCOMPARE(text.pages.size(), size_t(2));
    // The second argument limits the search to that page.
    QVERIFY(text.find(QStringLiteral("tel."), 1));
    QVERIFY(text.find(QStringLiteral("Field27"), 1));
    // The exact list for page 2 also shows that neither the name nor "tel." is repeated there.
    QCOMPARE(text.textOnPage(2),
             (QStringList { QStringLiteral("Field28"), QStringLiteral("value28"), QStringLiteral("Field29"),
                            QStringLiteral("value29"), QStringLiteral("Field30"), QStringLiteral("value30"),
                            QStringLiteral("Page"), QStringLiteral("2") }));
    // With no title or header on page 2, the first field starts at the top margin.
    QVERIFY(std::abs(text.find(QStringLiteral("Field28"), 2)->box.top() - 7.62) < kTolerance);
}

void ReportPdfTest::sameNamesPrintTwoHeaders()
{
    ReportDatabase database;
    // Two contacts share a name but differ in phone and field value; the report must not merge
    // them.
    const qint64 first = database.addContact(QStringLiteral("John"), QStringLiteral("1112223333"),
                                             { { QStringLiteral("Fax"), QStringLiteral("a") } });
    const qint64 second = database.addContact(QStringLiteral("John"), QStringLiteral("4445556666"),
                                              { { QStringLiteral("Fax"), QStringLiteral("b") } });
    database.pick({ first, second });
    const PdfText text
        = readPdfWords(printToPdf(database, QStringLiteral("Johns"), m_dir, QStringLiteral("johns.pdf")));
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    // One header per contact, each with its own "tel.".
    QCOMPARE(text.textOnPage(1).count(QStringLiteral("tel.")), 2);
    const PdfWord* one = text.find(QStringLiteral("111-222-3333"));
    const PdfWord* two = text.find(QStringLiteral("444-555-6666"));
    QVERIFY(one && two);
    // Header, one detail and the gap apart.
    QVERIFY(std::abs(two->box.top() - one->box.top() - (7.28 + 9.26 + 3.97)) < kTolerance);
}

// A few contacts over two pages, one with a long value and a long name: on
// paper every word stays inside the margins, no two words overlap, and the
// wrapped value's lines stand below its field name and above the next one.
void ReportPdfTest::wrappedValuesStayInsideAndApart()
{
    ReportDatabase database;
    QString longValue;
    // "Springfield " is 12 characters, so the loop stops after 20 copies at 240 characters.
    while (longValue.size() < 240)
        longValue += QStringLiteral("Springfield ");
    // Trimming and appending gives 239 + 7 = 246 characters.
    longValue = longValue.trimmed() + QStringLiteral(" Avenue");
    QList<qint64> picked;
    // The Comment value is one unbroken word of 120 letters, with no space to break at.
    picked << database.addContact(QStringLiteral("Ann Smith"), QStringLiteral("5551234567"),
                                  { { QStringLiteral("Address"), longValue },
                                    { QStringLiteral("Comment"), QString(120, u'W') },
                                    { QStringLiteral("Fax"), QStringLiteral("5550001111") } });
    // Six more contacts with four fields each fill the report onto a second page.
    for (int c = 0; c < 6; ++c) {
        QList<std::pair<QString, QString>> values;
        for (const char* field : { "E-mail", "Web-site", "Mobile", "Company" })
            values.append(
                { QString::fromLatin1(field), QStringLiteral("%1-%2").arg(QLatin1String(field)).arg(c) });
        // The first extra contact gets a name long enough to wrap in the header; the phones run
        // 5550000000 to 5550000005.
        picked << database.addContact(c == 0
                                          ? QStringLiteral("Bartholomew Alexander Fitzgerald-Montgomery III")
                                          : QStringLiteral("Contact %1").arg(c),
                                      QStringLiteral("555000000%1").arg(c), values);
    }
    database.pick(picked);
    const PdfText text
        = readPdfWords(printToPdf(database, QStringLiteral("Wrapped"), m_dir, QStringLiteral("wrapped.pdf")));
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    QCOMPARE(text.pages.size(), size_t(2));
    for (const PdfWord& word : text.words) {
        // A word may start up to half a millimetre left of the margin, but must end within the
        // right margin.
        QVERIFY2(word.box.left() >= 7.62 - kTolerance && word.box.right() <= 210 - 7.62,
                 qPrintable(QStringLiteral("%1 from %2 to %3")
                                .arg(word.text)
                                .arg(word.box.left())
                                .arg(word.box.right())));
        // No word may run below the bottom margin, at 289.38 mm.
        QVERIFY2(word.box.bottom() <= 297 - 7.62, qPrintable(word.text));
    }
    // Every pair of words is compared once, skipping pairs on different pages.
    for (size_t i = 0; i < text.words.size(); ++i) {
        for (size_t j = i + 1; j < text.words.size(); ++j) {
            const PdfWord& a = text.words[i];
            const PdfWord& b = text.words[j];
            if (a.page != b.page)
                continue;
            // Boxes touch at most: the ascent of one line meets the descent of the last.
            const QRectF both
                = a.box.adjusted(0.1, 0.1, -0.1, -0.1).intersected(b.box.adjusted(0.1, 0.1, -0.1, -0.1));
            QVERIFY2(both.isEmpty(), qPrintable(a.text + QStringLiteral(" overlaps ") + b.text));
        }
    }
    // The long value wraps onto several lines between "Address" and "Comment".
    const PdfWord* address = text.find(QStringLiteral("Address"));
    const PdfWord* comment = text.find(QStringLiteral("Comment"));
    QVERIFY(address && comment);
    int valueLines = 0;
    qreal lastTop = -1;
    // The loop assumes Ann's group, with the long value, is printed on page 1.
    for (const PdfWord& word : text.onPage(1)) {
        if (word.text != QStringLiteral("Springfield") && word.text != QStringLiteral("Avenue"))
            continue;
        QVERIFY(word.box.top() > address->box.bottom() - kTolerance);
        QVERIFY(word.box.bottom() < comment->box.top() + kTolerance);
        // A word either opens a new line at the value indent, 12.25 mm, or shares the top of the
        // word before it. This needs the reader to list words in reading order.
        QVERIFY(std::abs(word.box.left() - (7.62 + 4.63)) < kTolerance || word.box.top() == lastTop);
        // Each change of top counts as a new line of the wrapped value.
        if (word.box.top() != lastTop) {
            ++valueLines;
            lastTop = word.box.top();
        }
    }
    // 246 characters are expected to take at least two lines.
    QVERIFY2(valueLines >= 2, qPrintable(QString::number(valueLines)));
    // The long name wraps before "tel.", which keeps its place on the first line.
    const PdfWord* tel = nullptr;
    // The loop keeps the last "Bartholomew" in the document; the word is stored in tel, whatever
    // its name says.
    for (const PdfWord& word : text.words) {
        if (word.text == QStringLiteral("Bartholomew"))
            tel = &word;
    }
    QVERIFY(tel);
    // "III", on the same page, must lie lower than "Bartholomew", so the name has wrapped.
    QVERIFY(text.find(QStringLiteral("III"), tel->page)->box.top() > tel->box.top() + kTolerance);
}

// Whatever paper the printer held before, the report sets A4 portrait with
// its margins, one copy on one side, painted from the paper's corner.
void ReportPdfTest::printerSetUpFromAnyStart()
{
    const std::unique_ptr<QPrinter> printer = pdfPrinter(m_dir.filePath(QStringLiteral("setup.pdf")));
    // Each setting here differs from what the report needs: Letter landscape, 20 mm margins, three
    // copies, two-sided.
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                       QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    printer->setCopyCount(3);
    printer->setDuplex(QPrinter::DuplexLongSide);
    // setUpReportPrinter must replace all of these; the document name becomes the PDF title
    // checked elsewhere.
    setUpReportPrinter(*printer, QStringLiteral("Set up"));
    const QPageLayout layout = printer->pageLayout();
    QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    QCOMPARE(layout.orientation(), QPageLayout::Portrait);
    QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(7.62, 7.62, 7.62, 7.62));
    // fullPage set means painting starts at the paper's corner, not inside the printer's margins.
    QVERIFY(printer->fullPage());
    QCOMPARE(printer->copyCount(), 1);
    QCOMPARE(printer->duplex(), QPrinter::DuplexNone);
    QCOMPARE(printer->printRange(), QPrinter::AllPages);
    QCOMPARE(printer->docName(), QStringLiteral("Set up"));
    QVERIFY(printer->fontEmbeddingEnabled());
}

void ReportPdfTest::documentTitleAndEmbeddedFonts()
{
    // Reuses the file printed in initTestCase; no other case writes report.pdf.
    const QString path = m_dir.filePath(QStringLiteral("report.pdf"));
    QCOMPARE(pdfInfo(path, QStringLiteral("Title")), QStringLiteral("Contacts of Springfield"));
    QCOMPARE(pdfInfo(path, QStringLiteral("Pages")), QStringLiteral("1"));
    const QStringList lines = pdfFonts(path).split(u'\n', Qt::SkipEmptyParts);
    // A two-line heading, then one line per font.
    QVERIFY2(lines.size() >= 4, qPrintable(lines.join(u'\n')));
    // mid(2) skips the two heading lines.
    for (const QString& line : lines.mid(2)) {
        QVERIFY2(line.contains(QStringLiteral("LiberationSans")) || line.contains(QStringLiteral("Arial")),
                 qPrintable(line));
        // The "emb" column: every font is embedded.
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        // The column is counted from the end of the line, so spaces inside earlier columns do not
        // shift it.
        QVERIFY2(columns.size() >= 5 && columns[columns.size() - 5] == QStringLiteral("yes"),
                 qPrintable(line));
    }
    // At least one font used has "Bold" in its name.
    QVERIFY(pdfFonts(path).contains(QStringLiteral("Bold")));
}

void ReportPdfTest::pageTurnsIntoAPicture()
{
    const QString pdf = m_dir.filePath(QStringLiteral("report.pdf"));
    const QString prefix = m_dir.filePath(QStringLiteral("page"));
    // pdftoppm renders page 1 alone at 80 dpi. -singlefile leaves the page number out of the name,
    // giving prefix.png. execute returns the exit code, or a negative value if the tool could not
    // run.
    QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                               { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                 QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix }),
             0);
    const QImage image(prefix + QStringLiteral(".png"));
    QVERIFY(!image.isNull());
    // A4 at 80 dots per inch.
    QVERIFY(std::abs(image.width() - 661) <= 1);
    QVERIFY(std::abs(image.height() - 935) <= 1);
    // The header's top line runs dark across the band, 21.51 mm down.
    const int y = qRound((7.62 + 13.89) / 25.4 * 80);
    int dark = 0;
    for (int x = 0; x < image.width(); ++x) {
        // The row above and the row below are also tried, so a line that falls a pixel off still
        // counts; each column is counted at most once.
        for (int dy = -1; dy <= 1; ++dy) {
            // Grey below 160 out of 255 counts as dark.
            if (qGray(image.pixel(x, y + dy)) < 160) {
                ++dark;
                break;
            }
        }
    }
    // More than 550 of the 661 columns must be dark, so the line crosses most of the page.
    QVERIFY2(dark > 550, qPrintable(QString::number(dark)));
    if (const QString keep = artifactPath(QStringLiteral("report-page1.png")); !keep.isEmpty())
        image.save(keep);
}

// Creates the application the printer and fonts need, then runs each case in declaration order.
QTEST_MAIN(ReportPdfTest)
#include "tst_ReportPdf.moc"
