// The band layout on fixtures of rows: band heights, page breaks, wrapping
// and grouping, checked as geometry in millimetres without painting.
#include "ReportLayout.h"
#include "ReportPainter.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>

namespace G = ReportGeometry;

using Pages = std::vector<ReportPage>;
using Rows = std::vector<ReportRow>;

// Lets a list of rows be a column of QTest data in the data-driven tests.
Q_DECLARE_METATYPE(Rows)

namespace {

// Absorbs rounding in sums of band heights, so millimetre positions compare as equal.
constexpr qreal kTolerance = 1e-6;
// Turns the stored "5551234567" into "555-123-4567", as phoneGoesThroughTheMask checks.
const QString kUsaMask = QStringLiteral("000-000-0000;0;_");

// contacts contacts of fields rows each; contact k has key k + 1.
Rows contactsRows(int contacts, int fields, const QString& value = QStringLiteral("value"))
{
    // Phones come from the zero-based index padded to four digits, so contact 1 has 5550000000 and
    // contact 12 has 5550000011.
    Rows rows;
    for (int c = 0; c < contacts; ++c) {
        for (int f = 0; f < fields; ++f) {
            rows.push_back({ c + 1, QStringLiteral("Contact %1").arg(c + 1),
                             QStringLiteral("555000%1").arg(c, 4, 10, QLatin1Char('0')),
                             QStringLiteral("Field %1").arg(f + 1), value });
        }
    }
    return rows;
}

QString longWords(int characters)
{
    // Repeats "telephone " and cuts the result to exactly the count asked, so the text may end in
    // the middle of a word.
    QString text;
    while (text.size() < characters)
        text += QStringLiteral("telephone ");
    return text.left(characters);
}

std::vector<const ReportBand*> bandsOf(const ReportPage& page, ReportBandKind kind)
{
    // The pointers point into page and are valid only while that page lives.
    std::vector<const ReportBand*> found;
    for (const ReportBand& band : page.bands) {
        if (band.kind == kind)
            found.push_back(&band);
    }
    return found;
}

std::vector<const ReportText*> textsIn(const ReportPage& page, const ReportBand& band)
{
    std::vector<const ReportText*> found;
    for (const ReportText& text : page.texts) {
        // A text belongs to the band whose span holds the top of the text, with the start included
        // and the end excluded. Both bounds shift down by the tolerance, so a text at the next
        // band's top counts for the next band.
        if (text.topLeft.y() >= band.top - kTolerance
            && text.topLeft.y() < band.top + band.height - kTolerance)
            found.push_back(&text);
    }
    return found;
}

const ReportText* findText(const ReportPage& page, const QString& text)
{
    for (const ReportText& item : page.texts) {
        if (item.text == text)
            return &item;
    }
    return nullptr;
}

qreal lineHeight(ReportFontRole role)
{
    const QFontMetricsF metrics(reportFont(role));
    // Ascent plus descent is one line in layout units; dividing by the units per millimetre gives
    // the step by which a wrapped line grows its band.
    return (metrics.ascent() + metrics.descent()) / G::unitsPerMm;
}

} // namespace

class ReportLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fontIsArialOrItsMetricTwin();
    void invariantsHold_data();
    void invariantsHold();
    void oneContactPrintsHeaderDetailsAndGap();
    void emptyReportIsOnePageWithTitleAndFooter();
    void emptyTitleKeepsFullBandHeight();
    void longTitleWrapsCentredAndGrowsItsBand();
    void groupsAreRunsOfOneKey_data();
    void groupsAreRunsOfOneKey();
    void phoneGoesThroughTheMask_data();
    void phoneGoesThroughTheMask();
    void longTextsWrapAndGrowTheirBand_data();
    void longTextsWrapAndGrowTheirBand();
    void longNameWrapsBeforeTelLabel();
    void trailingLineBreaksAddNoLine_data();
    void trailingLineBreaksAddNoLine();
    void groupContinuesOnNextPageWithoutHeader();
    void headerStaysWithItsFirstDetail();
    void gapThatDoesNotFitIsDropped();
    void pagePaintsWhereItWasLaidOut();
};

void ReportLayoutTest::fontIsArialOrItsMetricTwin()
{
    // QFontInfo reports the family actually matched. Liberation Sans is accepted where Arial is
    // not installed, because it has the same metrics.
    const QFontInfo info(reportFont(ReportFontRole::Title));
    QVERIFY2(info.family() == QStringLiteral("Arial") || info.family() == QStringLiteral("Liberation Sans"),
             qPrintable(info.family()));
    QVERIFY(info.bold());
    // 20 pt in layout units of 0.01 mm.
    QCOMPARE(reportFont(ReportFontRole::Title).pixelSize(), 706);
    // 20 pt is 7.056 mm, which rounds to 706 units. The value font's 353 is half of that, 10 pt.
    QCOMPARE(reportFont(ReportFontRole::FieldValue).pixelSize(), 353);
}

// What must hold of any report: every row once and in order, a header exactly
// at the start of each group, never a band running into the page footer, a
// header on the same page as its first detail, text inside the band's width
// and "Page n" at the foot of every page.
void ReportLayoutTest::invariantsHold_data()
{
    QTest::addColumn<Rows>("rows");
    // The empty case checks that a report without rows still yields one page with its footer.
    QTest::newRow("no rows") << Rows();
    QTest::newRow("one contact, three fields") << contactsRows(1, 3);
    QTest::newRow("twelve contacts, five fields") << contactsRows(12, 5);
    QTest::newRow("one contact, sixty fields") << contactsRows(1, 60);
    QTest::newRow("long values") << contactsRows(9, 4, longWords(255));
    // A value with no blanks has to be broken inside the word to stay within the band's width.
    QTest::newRow("unbroken values") << contactsRows(5, 5, QString(255, u'W'));
    // Equal names with different keys must still make one group per key, never one group for the
    // name.
    Rows sameNames = contactsRows(4, 3);
    for (ReportRow& row : sameNames)
        row.client = QStringLiteral("Same Name");
    QTest::newRow("same names") << sameNames;
}

void ReportLayoutTest::invariantsHold()
{
    QFETCH(Rows, rows);
    const Pages pages = ReportLayout(EditMask(kUsaMask)).layOut(QStringLiteral("Contacts"), rows);
    // Each report has at least one page, so the loops below always check a page footer.
    QVERIFY(!pages.empty());

    std::vector<int> printed;
    for (size_t p = 0; p < pages.size(); ++p) {
        const ReportPage& page = pages[p];
        QCOMPARE(page.number, int(p) + 1);
        // Only the first page carries the title band.
        QCOMPARE(bandsOf(page, ReportBandKind::Title).size(), p == 0 ? size_t(1) : size_t(0));
        QCOMPARE(page.bands.back().kind, ReportBandKind::PageFooter);
        QCOMPARE(page.bands.back().top, G::pageFooterTop);
        QVERIFY(findText(page, QStringLiteral("Page %1").arg(p + 1)));

        qreal y = G::contentTop;
        // The last band is the page footer and is left out, so y adds up only the content bands,
        // which must touch end to end from the content top.
        for (size_t b = 0; b + 1 < page.bands.size(); ++b) {
            const ReportBand& band = page.bands[b];
            QVERIFY(std::abs(band.top - y) < kTolerance);
            y += band.height;
            // The running bottom of the content is checked after each band; even one millimetre
            // past the footer's top fails.
            QVERIFY2(y <= G::pageFooterTop + kTolerance, "a band runs into the page footer");
            if (band.kind == ReportBandKind::Detail)
                printed.push_back(band.row);
            if (band.kind == ReportBandKind::GroupHeader) {
                const ReportBand& next = page.bands[b + 1];
                QCOMPARE(next.kind, ReportBandKind::Detail);
                QCOMPARE(next.row, band.row);
                const int row = band.row;
                // A header starts a group only at the first row or where the contact key changes
                // from the row before.
                QVERIFY(row == 0 || rows[size_t(row)].idClient != rows[size_t(row - 1)].idClient);
            }
            // A detail whose key differs from the row before must come right after its header. A
            // group carried onto the next page keeps its key and so needs no header there.
            if (band.kind == ReportBandKind::Detail && band.row > 0
                && rows[size_t(band.row)].idClient != rows[size_t(band.row - 1)].idClient) {
                QVERIFY2(b > 0 && page.bands[b - 1].kind == ReportBandKind::GroupHeader,
                         "a group without its header");
            }
        }
        // Every text, wrapped lines included, must lie within the band's left and right edges.
        for (const ReportText& text : page.texts) {
            QVERIFY(text.topLeft.x() >= G::bandLeft - kTolerance);
            QVERIFY2(text.topLeft.x() + text.width <= G::bandLeft + G::bandWidth + kTolerance,
                     qPrintable(text.text.left(40)));
        }
    }
    // Detail rows must be 0, 1, …, n−1 across all pages, each printed once and in order.
    std::vector<int> expected(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        expected[i] = int(i);
    QCOMPARE(printed, expected);
}

void ReportLayoutTest::oneContactPrintsHeaderDetailsAndGap()
{
    Rows rows;
    for (const char* field : { "E-mail", "Web-site", "Fax" })
        rows.push_back({ 7, QStringLiteral("Ann Smith"), QStringLiteral("5551234567"),
                         QString::fromLatin1(field), QStringLiteral("x") });
    // Three fields of one contact fit on one page: title, header, three details, the gap and the
    // footer.
    const Pages pages = ReportLayout(EditMask(kUsaMask)).layOut(QStringLiteral("Clients"), rows);
    QCOMPARE(pages.size(), size_t(1));
    const ReportPage& page = pages.front();

    const std::vector<std::pair<ReportBandKind, qreal>> expected = {
        { ReportBandKind::Title, 13.89 },     { ReportBandKind::GroupHeader, 7.28 },
        { ReportBandKind::Detail, 9.26 },     { ReportBandKind::Detail, 9.26 },
        { ReportBandKind::Detail, 9.26 },     { ReportBandKind::GroupFooter, 3.97 },
        { ReportBandKind::PageFooter, 6.61 },
    };
    QCOMPARE(page.bands.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(page.bands[i].kind, expected[i].first);
        QVERIFY(std::abs(page.bands[i].height - expected[i].second) < kTolerance);
    }
    // The footer sits 7.62 mm of margin plus its own 6.61 mm above the 297 mm foot of the page, at
    // 282.77 mm.
    QCOMPARE(page.bands.back().top, 297.0 - 7.62 - 6.61);

    const qreal header = page.bands[1].top;
    // The header follows the title band, which starts at the 7.62 mm margin.
    QVERIFY(std::abs(header - (7.62 + 13.89)) < kTolerance);
    const struct
    {
        const char* text;
        ReportFontRole font;
        QPointF at;
    } placed[] = {
        { "Clients", ReportFontRole::Title, QPointF(-1, 7.62 + 1.32) },
        { "Ann Smith", ReportFontRole::ClientName, QPointF(7.62 + 1.98, header + 0.66) },
        { "tel.", ReportFontRole::PhoneLabel, QPointF(7.62 + 74.08, header + 0.66) },
        { "555-123-4567", ReportFontRole::Phone, QPointF(7.62 + 80.70, header + 0.66) },
        { "E-mail", ReportFontRole::FieldName, QPointF(7.62 + 2.65, header + 7.28) },
        { "Fax", ReportFontRole::FieldName, QPointF(7.62 + 2.65, header + 7.28 + 2 * 9.26) },
        { "Page 1", ReportFontRole::PageFooter, QPointF(7.62 + 2.65, 297.0 - 7.62 - 6.61 + 1.32) },
    };
    for (const auto& item : placed) {
        const ReportText* text = findText(page, QString::fromLatin1(item.text));
        QVERIFY2(text, item.text);
        QCOMPARE(text->font, item.font);
        // A negative x in the table means only the vertical position is checked.
        if (item.at.x() >= 0)
            QVERIFY2(std::abs(text->topLeft.x() - item.at.x()) < kTolerance, item.text);
        QVERIFY2(std::abs(text->topLeft.y() - item.at.y()) < kTolerance, item.text);
    }
    // The title is centred across the band.
    const ReportText* title = findText(page, QStringLiteral("Clients"));
    // The middle of the title must fall at the band's left edge plus half of the 194.47 mm band
    // width.
    QVERIFY(std::abs(title->topLeft.x() + title->width / 2 - (7.62 + 194.47 / 2)) < kTolerance);
    // Three values, each below its name.
    int values = 0;
    for (const ReportText& text : page.texts) {
        if (text.font == ReportFontRole::FieldValue) {
            ++values;
            // Values are indented 4.63 mm from the band's edge, further than the field names' 2.65
            // mm.
            QVERIFY(std::abs(text.topLeft.x() - (7.62 + 4.63)) < kTolerance);
        }
    }
    QCOMPARE(values, 3);
    // The band's top edge and the shape's upper edge; the shape's lower edge
    // would lie below the band and is not drawn.
    QCOMPARE(page.lines.size(), size_t(2));
    QCOMPARE(page.lines[0].line, QLineF(7.62, header, 7.62 + 194.47, header));
    // The shape's upper edge starts 2.12 mm into the band, is 108.21 mm long and lies 6.09 mm
    // below the header's top.
    QCOMPARE(page.lines[1].line, QLineF(7.62 + 2.12, header + 6.09, 7.62 + 2.12 + 108.21, header + 6.09));
}

void ReportLayoutTest::emptyReportIsOnePageWithTitleAndFooter()
{
    // A layout without an edit mask and without rows still gives a title and a page footer, and so
    // two texts.
    const Pages pages = ReportLayout().layOut(QStringLiteral("Nobody"), {});
    QCOMPARE(pages.size(), size_t(1));
    const ReportPage& page = pages.front();
    QCOMPARE(page.bands.size(), size_t(2));
    QCOMPARE(page.bands[0].kind, ReportBandKind::Title);
    QCOMPARE(page.bands[1].kind, ReportBandKind::PageFooter);
    QCOMPARE(page.texts.size(), size_t(2));
    QVERIFY(findText(page, QStringLiteral("Nobody")));
    QVERIFY(findText(page, QStringLiteral("Page 1")));
    // With no group header there is neither a band edge nor a shape to draw.
    QVERIFY(page.lines.empty());
}

void ReportLayoutTest::emptyTitleKeepsFullBandHeight()
{
    const Pages pages = ReportLayout().layOut(QString(), contactsRows(1, 1));
    const ReportPage& page = pages.front();
    QCOMPARE(page.bands[0].kind, ReportBandKind::Title);
    // The band keeps its height with no title text, so the first header still starts 13.89 mm
    // below the margin.
    QCOMPARE(page.bands[0].height, 13.89);
    QVERIFY(textsIn(page, page.bands[0]).empty());
    QVERIFY(std::abs(page.bands[1].top - (7.62 + 13.89)) < kTolerance);
}

void ReportLayoutTest::longTitleWrapsCentredAndGrowsItsBand()
{
    // Too long for one line, the title has to wrap. Every line is centred alone and must not start
    // left of the band.
    const Pages pages = ReportLayout().layOut(longWords(120), contactsRows(1, 1));
    const ReportPage& page = pages.front();
    const std::vector<const ReportText*> lines = textsIn(page, page.bands[0]);
    QVERIFY(lines.size() > 1);
    for (const ReportText* line : lines) {
        QCOMPARE(line->font, ReportFontRole::Title);
        QVERIFY(std::abs(line->topLeft.x() + line->width / 2 - (G::bandLeft + G::bandWidth / 2))
                < kTolerance);
        QVERIFY(line->topLeft.x() >= G::bandLeft - kTolerance);
    }
    // The title band grows by one title-font line for each line past the first.
    QVERIFY(
        std::abs(page.bands[0].height - (13.89 + qreal(lines.size() - 1) * lineHeight(ReportFontRole::Title)))
        < kTolerance);
    QVERIFY(std::abs(page.bands[1].top - (G::contentTop + page.bands[0].height)) < kTolerance);
}

// A group is a run of rows of one contact key: two contacts of one name get a
// header each, with their own phones; one key is one header however long.
void ReportLayoutTest::groupsAreRunsOfOneKey_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("headerPhones");
    QTest::addColumn<int>("gaps");

    // Builds one row of key, name, phone and field, always with the value "v".
    const auto row = [](qint64 key, const char* name, const char* phone, const char* field) {
        return ReportRow { key, QString::fromLatin1(name), QString::fromLatin1(phone),
                           QString::fromLatin1(field), QStringLiteral("v") };
    };
    QTest::newRow("same name, two keys")
        << Rows { row(1, "John Doe", "1111111111", "A"), row(1, "John Doe", "1111111111", "B"),
                  row(2, "John Doe", "2222222222", "A") }
        << QStringList { QStringLiteral("111-111-1111"), QStringLiteral("222-222-2222") } << 2;
    QTest::newRow("one key, one header")
        << Rows { row(3, "Ann", "3333333333", "A"), row(3, "Ann", "3333333333", "B"),
                  row(3, "Ann", "3333333333", "C") }
        << QStringList { QStringLiteral("333-333-3333") } << 1;
    QTest::newRow("three keys") << Rows { row(1, "A", "1111111111", "A"), row(2, "B", "2222222222", "A"),
                                          row(3, "C", "3333333333", "A") }
                                << QStringList { QStringLiteral("111-111-1111"),
                                                 QStringLiteral("222-222-2222"),
                                                 QStringLiteral("333-333-3333") }
                                << 3;
}

void ReportLayoutTest::groupsAreRunsOfOneKey()
{
    QFETCH(Rows, rows);
    QFETCH(QStringList, headerPhones);
    QFETCH(int, gaps);
    // Every case fits on one page, so the headers and gaps of all groups are on the first page.
    const Pages pages = ReportLayout(EditMask(kUsaMask)).layOut(QStringLiteral("T"), rows);
    QCOMPARE(pages.size(), size_t(1));
    const ReportPage& page = pages.front();
    QStringList phones;
    for (const ReportBand* band : bandsOf(page, ReportBandKind::GroupHeader)) {
        for (const ReportText* text : textsIn(page, *band)) {
            // Phones are collected from the headers in order of layout, one for each group.
            if (text->font == ReportFontRole::Phone)
                phones << text->text;
        }
    }
    QCOMPARE(phones, headerPhones);
    // Each group ends with a gap band, so the count of gaps equals the count of groups.
    QCOMPARE(int(bandsOf(page, ReportBandKind::GroupFooter).size()), gaps);
}

void ReportLayoutTest::phoneGoesThroughTheMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ten digits") << kUsaMask << QStringLiteral("5551234567") << QStringLiteral("555-123-4567");
    QTest::newRow("area code") << QStringLiteral("(000) 000-0000;0;_") << QStringLiteral("5551234567")
                               << QStringLiteral("(555) 123-4567");
    // With no mask the stored digits are shown as they are, and an empty number stays empty.
    QTest::newRow("no mask") << QString() << QStringLiteral("5551234567") << QStringLiteral("5551234567");
    QTest::newRow("no number") << kUsaMask << QString() << QString();
}

void ReportLayoutTest::phoneGoesThroughTheMask()
{
    QFETCH(QString, mask);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    const Pages pages
        = ReportLayout(EditMask(mask))
              .layOut(QStringLiteral("T"),
                      { { 1, QStringLiteral("Ann"), stored, QStringLiteral("Fax"), QStringLiteral("1") } });
    // phone keeps the last phone text found. It stays empty when none is laid out, which the "no
    // number" case also accepts.
    QString phone;
    for (const ReportText& text : pages.front().texts) {
        if (text.font == ReportFontRole::Phone)
            phone = text.text;
    }
    QCOMPARE(phone, shown);
}

void ReportLayoutTest::longTextsWrapAndGrowTheirBand_data()
{
    QTest::addColumn<QString>("descr");
    QTest::addColumn<QString>("value");
    QTest::newRow("long value") << QStringLiteral("Comment") << longWords(255);
    QTest::newRow("unbroken value") << QStringLiteral("Web-site") << QString(255, u'W');
    QTest::newRow("line breaks in value")
        << QStringLiteral("Address") << QStringLiteral("1 Main St\nSpringfield\r\nUSA");
    QTest::newRow("long name and value")
        << longWords(50).toUpper() + longWords(50).toUpper() << longWords(200);
}

void ReportLayoutTest::longTextsWrapAndGrowTheirBand()
{
    QFETCH(QString, descr);
    QFETCH(QString, value);
    const Pages pages = ReportLayout().layOut(
        QStringLiteral("T"), { { 1, QStringLiteral("Ann"), QStringLiteral("1"), descr, value } });
    const ReportPage& page = pages.front();
    const ReportBand& detail = *bandsOf(page, ReportBandKind::Detail).front();
    int descrLines = 0;
    int valueLines = 0;
    qreal lastDescrTop = 0;
    // Starts far below any page so that the first value line found becomes the minimum.
    qreal firstValueTop = 1e9;
    QString valueText;
    for (const ReportText* text : textsIn(page, detail)) {
        QVERIFY(text->topLeft.x() + text->width <= G::bandLeft + G::bandWidth + kTolerance);
        if (text->font == ReportFontRole::FieldName) {
            ++descrLines;
            lastDescrTop = std::max(lastDescrTop, text->topLeft.y());
        } else {
            ++valueLines;
            firstValueTop = std::min(firstValueTop, text->topLeft.y());
            valueText += text->text;
        }
    }
    // Each case is built to need more than one value line, the line-break case included with
    // three.
    QVERIFY(valueLines > 1);
    const qreal descrHeight = lineHeight(ReportFontRole::FieldName);
    const qreal valueHeight = lineHeight(ReportFontRole::FieldValue);
    // Each added line grows the band by a line; the value starts below the name.
    QVERIFY(std::abs(detail.height - (9.26 + (descrLines - 1) * descrHeight + (valueLines - 1) * valueHeight))
            < kTolerance);
    QVERIFY(firstValueTop >= lastDescrTop + descrHeight - kTolerance);
    // The value starts 3.97 mm below the detail's top, moved down by one name line for each extra
    // name line.
    QVERIFY(std::abs(firstValueTop - detail.top - (3.97 + (descrLines - 1) * descrHeight)) < kTolerance);
    // Nothing of the text is lost in the wrapping (breaks fall on blanks or anywhere).
    QString expected = value;
    // Blanks at a wrap may be dropped and line breaks never print, so both sides are compared with
    // blanks and breaks removed.
    expected.remove(u' ').remove(u'\n').remove(u'\r');
    QCOMPARE(valueText.remove(u' '), expected);
}

void ReportLayoutTest::longNameWrapsBeforeTelLabel()
{
    const QString name = QStringLiteral("Bartholomew Alexander Fitzgerald-Montgomery III");
    const Pages pages = ReportLayout(EditMask(kUsaMask))
                            .layOut(QStringLiteral("T"),
                                    { { 1, name, QStringLiteral("5551234567"), QStringLiteral("Fax"),
                                        QStringLiteral("1") } });
    const ReportPage& page = pages.front();
    const ReportBand& header = *bandsOf(page, ReportBandKind::GroupHeader).front();
    int nameLines = 0;
    for (const ReportText* text : textsIn(page, header)) {
        if (text->font == ReportFontRole::ClientName) {
            ++nameLines;
            // Each line of the name must end left of where the "tel." label starts, so the name
            // never runs into the label.
            QVERIFY(text->topLeft.x() + text->width < G::bandLeft + G::telLeft);
        }
    }
    QVERIFY(nameLines > 1);
    // The header grows from 7.28 mm by one name-font line for each extra name line.
    QVERIFY(std::abs(header.height - (7.28 + (nameLines - 1) * lineHeight(ReportFontRole::ClientName)))
            < kTolerance);
    // The shape's edge moves down with the grown band, clear of the name.
    QVERIFY(page.lines[1].line.y1() > header.top + 6.09);
    QVERIFY(page.lines[1].line.y1() < header.top + header.height);
}

// A value typed with a closing Enter prints as the text alone: the break at
// its end adds no empty line to the band.
void ReportLayoutTest::trailingLineBreaksAddNoLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("lines");
    QTest::newRow("line feed") << QStringLiteral("1 Main St\n") << 1;
    QTest::newRow("carriage return and line feed") << QStringLiteral("1 Main St\r\n") << 1;
    QTest::newRow("two breaks") << QStringLiteral("1 Main St\n\n") << 1;
    QTest::newRow("inner break kept") << QStringLiteral("1 Main St\nSpringfield\n") << 2;
    // A value that is only a break still keeps the band at its base height of one line.
    QTest::newRow("only a break") << QStringLiteral("\n") << 1;
}

void ReportLayoutTest::trailingLineBreaksAddNoLine()
{
    QFETCH(QString, value);
    QFETCH(int, lines);
    const Pages pages = ReportLayout().layOut(
        QStringLiteral("T"),
        { { 1, QStringLiteral("Ann"), QStringLiteral("1"), QStringLiteral("Address"), value } });
    const ReportPage& page = pages.front();
    const ReportBand& detail = *bandsOf(page, ReportBandKind::Detail).front();
    // The base 9.26 mm holds one value line; each further line adds one value-font line.
    QVERIFY(std::abs(detail.height - (9.26 + (lines - 1) * lineHeight(ReportFontRole::FieldValue)))
            < kTolerance);
}

// 30 fields: 27 detail bands fill page 1 after the title and the header; the
// last three continue on page 2 with no header before them.
void ReportLayoutTest::groupContinuesOnNextPageWithoutHeader()
{
    // On page 1, after 13.89 mm of title and 7.28 mm of header, 253.98 mm are left below the
    // margin and above the footer. That is room for 27 bands of 9.26 mm.
    const Pages pages = ReportLayout().layOut(QStringLiteral("T"), contactsRows(1, 30));
    QCOMPARE(pages.size(), size_t(2));
    QCOMPARE(bandsOf(pages[0], ReportBandKind::Detail).size(), size_t(27));
    QCOMPARE(bandsOf(pages[0], ReportBandKind::GroupFooter).size(), size_t(0));
    QCOMPARE(bandsOf(pages[1], ReportBandKind::GroupHeader).size(), size_t(0));
    const auto details = bandsOf(pages[1], ReportBandKind::Detail);
    QCOMPARE(details.size(), size_t(3));
    // Rows count from 0, so 27 is the 28th field, the first one not to fit on page 1.
    QCOMPARE(details.front()->row, 27);
    QCOMPARE(details.front()->top, G::contentTop);
    // The contact's name is absent from page 2, so no header was repeated for the carried group.
    QVERIFY(!findText(pages[1], QStringLiteral("Contact 1")));
    QVERIFY(findText(pages[1], QStringLiteral("Page 2")));
}

// After a group of 26 fields, 9.25 mm remain: room for a header (7.28) but
// not for the header and its first detail (16.54), so both go to page 2.
void ReportLayoutTest::headerStaysWithItsFirstDetail()
{
    // 26 details take 240.76 mm of the 253.98 mm, leaving 13.22 mm. The 3.97 mm gap then leaves
    // 9.25 mm.
    Rows rows = contactsRows(1, 26);
    rows.push_back({ 2, QStringLiteral("Second"), QString(), QStringLiteral("Fax"), QStringLiteral("1") });
    const Pages pages = ReportLayout().layOut(QStringLiteral("T"), rows);
    QCOMPARE(pages.size(), size_t(2));
    QCOMPARE(bandsOf(pages[0], ReportBandKind::GroupHeader).size(), size_t(1));
    QCOMPARE(bandsOf(pages[0], ReportBandKind::GroupFooter).size(), size_t(1));
    const auto headers = bandsOf(pages[1], ReportBandKind::GroupHeader);
    QCOMPARE(headers.size(), size_t(1));
    QCOMPARE(headers.front()->top, G::contentTop);
    // The second contact's header is on row 26, the first row after the 26 fields of contact 1.
    QCOMPARE(headers.front()->row, 26);
}

// After 27 detail bands only 3.96 mm remain, less than the 3.97 mm gap: the
// gap is dropped and the next group starts at the top of page 2.
void ReportLayoutTest::gapThatDoesNotFitIsDropped()
{
    // 27 details take 250.02 mm of the 253.98 mm, leaving the 3.96 mm that the gap does not fit
    // into.
    Rows rows = contactsRows(1, 27);
    rows.push_back({ 2, QStringLiteral("Second"), QString(), QStringLiteral("Fax"), QStringLiteral("1") });
    const Pages pages = ReportLayout().layOut(QStringLiteral("T"), rows);
    QCOMPARE(pages.size(), size_t(2));
    QCOMPARE(bandsOf(pages[0], ReportBandKind::GroupFooter).size(), size_t(0));
    QCOMPARE(pages[1].bands.front().kind, ReportBandKind::GroupHeader);
    QCOMPARE(pages[1].bands.front().top, G::contentTop);
    QCOMPARE(bandsOf(pages[1], ReportBandKind::GroupFooter).size(), size_t(1));

    // The last group's gap that does not fit makes no extra page either.
    QCOMPARE(ReportLayout().layOut(QStringLiteral("T"), contactsRows(1, 27)).size(), size_t(1));
}

// The painter step on a plain image at 100 dots per inch: ink only where the
// layout put something, and the header's line across the band.
void ReportLayoutTest::pagePaintsWhereItWasLaidOut()
{
    constexpr qreal dpi = 100;
    // Converts millimetres to whole pixels at 100 dpi: 210 mm gives 827 pixels and 297 mm gives
    // 1169.
    const auto px = [](qreal mm) { return qRound(mm / 25.4 * dpi); };
    QImage image(px(210), px(297), QImage::Format_RGB32);
    // The image's resolution is set to 100 dpi, about 3937 dots per metre, so the painter maps
    // layout millimetres onto these pixels.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    const Pages pages
        = ReportLayout(EditMask(kUsaMask)).layOut(QStringLiteral("Clients"), contactsRows(1, 3));
    {
        // The painter lives in its own scope so that painting ends before the pixels are read.
        QPainter painter(&image);
        paintReportPage(painter, pages.front());
    }
    // Counts the pixels darker than mid-grey in a rectangle of pixels, left and top included,
    // right and bottom excluded.
    const auto inkIn = [&image](int left, int top, int right, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
        return ink;
    };
    const qreal header = G::contentTop + G::titleHeight;
    // The header's top edge: one dark row across the band.
    int across = 0;
    // Both the row at the header's top and the row above it are looked at, since a line on that
    // edge may fall on either one.
    for (int x = 0; x < image.width(); ++x)
        across
            += qGray(image.pixel(x, px(header))) < 128 || qGray(image.pixel(x, px(header) - 1)) < 128 ? 1 : 0;
    // The count of dark columns must match the band's width in pixels to within 2 pixels.
    QVERIFY2(std::abs(across - px(G::bandWidth)) <= 2, qPrintable(QString::number(across)));
    // The name "Contact 1" leaves ink near the left of the header, from 0.66 mm below its top.
    QVERIFY(inkIn(px(G::bandLeft), px(header + 0.66), px(G::bandLeft + 30), px(header + 5)) > 0);
    // "Page 1" starts 10.27 mm from the paper's left edge, so the strip from 10 to 25 mm below the
    // footer's top holds its ink.
    QVERIFY(inkIn(px(10), px(G::pageFooterTop + 1.32), px(25), px(G::pageFooterTop + 5)) > 0);
    // Nothing beyond the band on the right, nothing between the group and the footer.
    QCOMPARE(inkIn(px(G::bandLeft + G::bandWidth) + 1, 0, image.width(), image.height()), 0);
    // Below the header and three details lies only the blank gap and empty space down to the
    // footer.
    const qreal groupEnd = header + G::headerHeight + 3 * G::detailHeight;
    QCOMPARE(inkIn(0, px(groupEnd) + 1, image.width(), px(G::pageFooterTop)), 0);
}

QTEST_MAIN(ReportLayoutTest)
#include "tst_ReportLayout.moc"
