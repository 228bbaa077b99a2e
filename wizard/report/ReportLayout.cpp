#include "ReportLayout.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <array>

namespace G = ReportGeometry;

namespace {

constexpr qreal kMmPerPoint = 25.4 / 72.0;
// Keeps a wrapped name clear of the "tel." label beside it.
constexpr qreal kClientGap = 1.0;

struct FontSpec
{
    qreal points;
    bool bold;
};

FontSpec fontSpec(ReportFontRole role)
{
    switch (role) {
    case ReportFontRole::Title:
        return { 20, true };
    case ReportFontRole::ClientName:
    case ReportFontRole::Phone:
        return { 12, true };
    case ReportFontRole::PhoneLabel:
        return { 12, false };
    case ReportFontRole::FieldName:
        return { 10, true };
    case ReportFontRole::FieldValue:
    case ReportFontRole::PageFooter:
        break;
    }
    return { 10, false };
}

struct WrappedLine
{
    QString text;
    qreal width = 0; // mm
};

// Measures and wraps text in one of the report's fonts.
class TextMeasure
{
public:
    explicit TextMeasure(ReportFontRole role)
        : m_font(reportFont(role))
        , m_metrics(m_font)
        , m_lineHeight((m_metrics.ascent() + m_metrics.descent()) / G::unitsPerMm)
    { }

    qreal lineHeight() const { return m_lineHeight; }

    // Word-wrapped lines within width mm; a word longer than the width is
    // broken where it must, so no line runs past the edge. An empty text is
    // one empty line: the band keeps its height.
    std::vector<WrappedLine> wrap(const QString& text, qreal width) const
    {
        const qreal widthUnits = width * G::unitsPerMm;
        QString plain = text;
        // A line break stored in a value breaks the printed line too.
        plain.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        plain.replace(u'\n', QChar::LineSeparator);
        plain.replace(u'\r', QChar::LineSeparator);
        // Line breaks at the end of a text add no empty line below it.
        while (plain.endsWith(QChar::LineSeparator))
            plain.chop(1);
        if (!plain.contains(QChar::LineSeparator)) {
            const qreal advance = m_metrics.horizontalAdvance(plain);
            if (advance <= widthUnits)
                return { { plain, advance / G::unitsPerMm } };
        }
        QTextLayout layout(plain, m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        std::vector<WrappedLine> lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthUnits);
            QString part = plain.mid(line.textStart(), line.textLength());
            while (!part.isEmpty() && (part.back().isSpace() || part.back() == QChar::LineSeparator))
                part.chop(1);
            lines.push_back({ part, line.naturalTextWidth() / G::unitsPerMm });
        }
        layout.endLayout();
        if (lines.empty())
            lines.push_back({});
        return lines;
    }

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    qreal m_lineHeight;
};

// A band being built: its items relative to its own top-left corner.
struct Band
{
    ReportBandKind kind;
    qreal height;
    int row = -1;
    std::vector<ReportText> texts;
    std::vector<ReportLine> lines;
};

// Adds wrapped lines as text items at left/top of the band; returns the
// height they take.
qreal addLines(Band& band, ReportFontRole role, const std::vector<WrappedLine>& lines, qreal left, qreal top,
               qreal lineHeight)
{
    qreal y = top;
    for (const WrappedLine& line : lines) {
        if (!line.text.isEmpty())
            band.texts.push_back({ role, QPointF(left, y), line.width, line.text });
        y += lineHeight;
    }
    return y - top;
}

class Builder
{
public:
    Builder(const EditMask& phoneMask)
        : m_phoneMask(phoneMask)
        , m_measures { TextMeasure(ReportFontRole::Title),      TextMeasure(ReportFontRole::ClientName),
                       TextMeasure(ReportFontRole::PhoneLabel), TextMeasure(ReportFontRole::Phone),
                       TextMeasure(ReportFontRole::FieldName),  TextMeasure(ReportFontRole::FieldValue),
                       TextMeasure(ReportFontRole::PageFooter) }
    { }

    std::vector<ReportPage> build(const QString& title, const std::vector<ReportRow>& rows)
    {
        startPage();
        place(titleBand(title));
        for (size_t i = 0; i < rows.size(); ++i) {
            const int index = int(i);
            const bool newGroup = i == 0 || rows[i].idClient != rows[i - 1].idClient;
            Band detail = detailBand(rows[i], index);
            if (newGroup) {
                if (i > 0)
                    placeGroupFooter();
                Band header = headerBand(rows[i], index);
                // The header goes with its first detail band, never alone at a page's foot.
                if (!fits(header.height + detail.height))
                    breakPage();
                place(std::move(header));
            } else if (!fits(detail.height)) {
                breakPage();
            }
            place(std::move(detail));
        }
        if (!rows.empty())
            placeGroupFooter();
        finishPage();
        return std::move(m_pages);
    }

private:
    const TextMeasure& measure(ReportFontRole role) const { return m_measures[size_t(role)]; }

    Band titleBand(const QString& title) const
    {
        Band band { ReportBandKind::Title, G::titleHeight, -1, {}, {} };
        const TextMeasure& font = measure(ReportFontRole::Title);
        qreal y = G::titleTop;
        const std::vector<WrappedLine> lines = font.wrap(title, G::bandWidth);
        for (const WrappedLine& line : lines) {
            if (!line.text.isEmpty())
                band.texts.push_back({ ReportFontRole::Title, QPointF((G::bandWidth - line.width) / 2, y),
                                       line.width, line.text });
            y += font.lineHeight();
        }
        band.height += qreal(lines.size() - 1) * font.lineHeight();
        return band;
    }

    Band headerBand(const ReportRow& row, int index) const
    {
        Band band { ReportBandKind::GroupHeader, G::headerHeight, index, {}, {} };
        const TextMeasure& name = measure(ReportFontRole::ClientName);
        const TextMeasure& phone = measure(ReportFontRole::Phone);
        const qreal nameHeight = addLines(band, ReportFontRole::ClientName,
                                          name.wrap(row.client, G::telLeft - G::clientLeft - kClientGap),
                                          G::clientLeft, G::headerTextTop, name.lineHeight());
        addLines(band, ReportFontRole::PhoneLabel,
                 measure(ReportFontRole::PhoneLabel).wrap(QStringLiteral("tel."), 20), G::telLeft,
                 G::headerTextTop, name.lineHeight());
        // A contact without a number shows none, not the mask's bare separators.
        const QString shownPhone = row.phone.isEmpty() ? QString() : m_phoneMask.format(row.phone);
        const qreal phoneHeight
            = addLines(band, ReportFontRole::Phone, phone.wrap(shownPhone, G::bandWidth - G::phoneLeft),
                       G::phoneLeft, G::headerTextTop, phone.lineHeight());
        const qreal grown = std::max(nameHeight, phoneHeight) - name.lineHeight();
        band.height += grown;
        band.lines.push_back({ QLineF(0, 0, G::bandWidth, 0) });
        // The shape's upper edge; its lower edge lies below the band, across the
        // detail bands' text, and is cut off at the band's edge.
        const qreal shapeTop = G::shapeTop + grown;
        band.lines.push_back({ QLineF(G::shapeLeft, shapeTop, G::shapeLeft + G::shapeWidth, shapeTop) });
        return band;
    }

    Band detailBand(const ReportRow& row, int index) const
    {
        Band band { ReportBandKind::Detail, G::detailHeight, index, {}, {} };
        const TextMeasure& descr = measure(ReportFontRole::FieldName);
        const TextMeasure& value = measure(ReportFontRole::FieldValue);
        const qreal descrHeight = addLines(band, ReportFontRole::FieldName,
                                           descr.wrap(row.paramDescr, G::bandWidth - G::descrLeft),
                                           G::descrLeft, 0, descr.lineHeight());
        // A wrapped name pushes its value down by the lines it adds.
        const qreal valueTop = G::valueTop + descrHeight - descr.lineHeight();
        const qreal valueHeight
            = addLines(band, ReportFontRole::FieldValue, value.wrap(row.value, G::bandWidth - G::valueLeft),
                       G::valueLeft, valueTop, value.lineHeight());
        band.height += descrHeight - descr.lineHeight() + valueHeight - value.lineHeight();
        return band;
    }

    bool fits(qreal height) const { return m_y + height <= G::pageFooterTop + 1e-9; }

    void startPage()
    {
        ReportPage page;
        page.number = int(m_pages.size()) + 1;
        m_pages.push_back(std::move(page));
        m_y = G::contentTop;
        m_pageEmpty = true;
    }

    // A band taller than a whole page still goes on a page of its own rather
    // than forcing page after page.
    void breakPage()
    {
        if (m_pageEmpty)
            return;
        finishPage();
        startPage();
    }

    // A gap that no longer fits is dropped: the page break parts the groups.
    void placeGroupFooter()
    {
        if (fits(G::groupFooterHeight))
            place(Band { ReportBandKind::GroupFooter, G::groupFooterHeight, -1, {}, {} });
    }

    void place(Band band)
    {
        ReportPage& page = m_pages.back();
        const QPointF origin(G::bandLeft, m_y);
        page.bands.push_back({ band.kind, m_y, band.height, band.row });
        for (ReportText& text : band.texts) {
            text.topLeft += origin;
            page.texts.push_back(std::move(text));
        }
        for (const ReportLine& line : band.lines)
            page.lines.push_back({ line.line.translated(origin) });
        m_y += band.height;
        if (band.kind != ReportBandKind::Title)
            m_pageEmpty = false;
    }

    void finishPage()
    {
        ReportPage& page = m_pages.back();
        page.bands.push_back({ ReportBandKind::PageFooter, G::pageFooterTop, G::pageFooterHeight, -1 });
        const QString text = QStringLiteral("Page ") + QString::number(page.number);
        const TextMeasure& font = measure(ReportFontRole::PageFooter);
        const std::vector<WrappedLine> lines = font.wrap(text, G::bandWidth);
        page.texts.push_back(
            { ReportFontRole::PageFooter,
              QPointF(G::bandLeft + G::pageFooterTextLeft, G::pageFooterTop + G::pageFooterTextTop),
              lines.front().width, text });
    }

    const EditMask& m_phoneMask;
    std::array<TextMeasure, 7> m_measures;
    std::vector<ReportPage> m_pages;
    qreal m_y = 0;
    bool m_pageEmpty = true;
};

} // namespace

QFont reportFont(ReportFontRole role)
{
    const FontSpec spec = fontSpec(role);
    QFont font;
    // Arial first where it is installed; Liberation Sans has its metrics, so
    // the millimetres of the layout hold with either.
    font.setFamilies({ QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo") });
    font.setPixelSize(qRound(spec.points * kMmPerPoint * G::unitsPerMm));
    font.setBold(spec.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

ReportLayout::ReportLayout(EditMask phoneMask)
    : m_phoneMask(std::move(phoneMask))
{ }

std::vector<ReportPage> ReportLayout::layOut(const QString& title, const std::vector<ReportRow>& rows) const
{
    return Builder(m_phoneMask).build(title, rows);
}
