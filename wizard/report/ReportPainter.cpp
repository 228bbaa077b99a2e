#include "ReportPainter.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <array>

namespace G = ReportGeometry;

namespace {

// The report's fonts and their ascents, made once per painting run: nothing
// font-related outlives the run, so the library can be unloaded after it.
class PagePainter
{
public:
    PagePainter()
    {
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            m_fonts[i] = reportFont(ReportFontRole(i));
            m_ascents[i] = QFontMetricsF(m_fonts[i]).ascent();
        }
    }

    void paint(QPainter& painter, const ReportPage& page) const
    {
        painter.save();
        // Layout units on the device, whatever its resolution; the fonts are
        // sized in those units, so text is as wide on paper as the layout
        // measured it.
        painter.scale(painter.device()->logicalDpiX() / 25.4 / G::unitsPerMm,
                      painter.device()->logicalDpiY() / 25.4 / G::unitsPerMm);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);

        QPen pen(Qt::black);
        pen.setWidthF(G::lineWidth * G::unitsPerMm);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        for (const ReportLine& line : page.lines)
            painter.drawLine(QLineF(line.line.p1() * G::unitsPerMm, line.line.p2() * G::unitsPerMm));

        size_t current = m_fonts.size();
        for (const ReportText& text : page.texts) {
            const auto role = size_t(text.font);
            if (role != current) {
                painter.setFont(m_fonts[role]);
                current = role;
            }
            const QPointF origin = text.topLeft * G::unitsPerMm;
            painter.drawText(QPointF(origin.x(), origin.y() + m_ascents[role]), text.text);
        }
        painter.restore();
    }

private:
    std::array<QFont, 7> m_fonts;
    std::array<qreal, 7> m_ascents {};
};

} // namespace

void paintReportPage(QPainter& painter, const ReportPage& page)
{
    PagePainter().paint(painter, page);
}

bool paintReportPages(QPagedPaintDevice& device, const std::vector<ReportPage>& pages,
                      const std::function<bool(int page)>& progress)
{
    const PagePainter pagePainter;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (progress && !progress(int(i)))
            return false;
        if (i > 0 && !device.newPage())
            return false;
        pagePainter.paint(painter, pages[i]);
    }
    return painter.end();
}
