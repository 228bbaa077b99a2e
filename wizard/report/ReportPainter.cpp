#include "ReportPainter.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <array>

namespace G = ReportGeometry;

namespace {

struct FontCache
{
    std::array<QFont, 7> fonts;
    std::array<qreal, 7> ascents;

    FontCache()
    {
        for (size_t i = 0; i < fonts.size(); ++i) {
            fonts[i] = reportFont(ReportFontRole(i));
            ascents[i] = QFontMetricsF(fonts[i]).ascent();
        }
    }
};

const FontCache& fontCache()
{
    static const FontCache cache;
    return cache;
}

} // namespace

void paintReportPage(QPainter& painter, const ReportPage& page)
{
    const FontCache& cache = fontCache();
    painter.save();
    // Layout units on the device, whatever its resolution; the fonts are sized
    // in those units, so text is as wide on paper as the layout measured it.
    const qreal dotsPerMm = painter.device()->logicalDpiX() / 25.4;
    painter.scale(dotsPerMm / G::unitsPerMm, painter.device()->logicalDpiY() / 25.4 / G::unitsPerMm);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QPen pen(Qt::black);
    pen.setWidthF(G::lineWidth * G::unitsPerMm);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    for (const ReportLine& line : page.lines) {
        const QLineF& l = line.line;
        painter.drawLine(QLineF(l.p1() * G::unitsPerMm, l.p2() * G::unitsPerMm));
    }

    int current = -1;
    for (const ReportText& text : page.texts) {
        const int role = int(text.font);
        if (role != current) {
            painter.setFont(cache.fonts[size_t(role)]);
            current = role;
        }
        const QPointF origin = text.topLeft * G::unitsPerMm;
        painter.drawText(QPointF(origin.x(), origin.y() + cache.ascents[size_t(role)]), text.text);
    }
    painter.restore();
}

bool paintReportPages(QPagedPaintDevice& device, const std::vector<ReportPage>& pages,
                      const std::function<bool(int page)>& progress)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (progress && !progress(int(i)))
            return false;
        if (i > 0 && !device.newPage())
            return false;
        paintReportPage(painter, pages[i]);
    }
    return painter.end();
}
