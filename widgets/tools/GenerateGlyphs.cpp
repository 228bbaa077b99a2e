// Draws the widget library's pictures into a folder as PNG files: the record
// navigator's glyphs (an enabled and a disabled 16 by 16 half side by side),
// the two sort glyphs and the three pop-up pictures. Run by hand when a
// picture changes; the files it writes are kept with the sources.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

// Colours of a drawing; a disabled glyph draws everything in one grey.
struct Ink
{
    // Used by the filled shapes: arrows, the pencil outline and tip, and the refresh arc.
    QColor main;
    // Used by the stroked signs: plus, minus, tick and cross.
    QColor accent;
    // Set for the disabled inks, so the pencil paints its body and end in main instead of its own
    // colours.
    bool flat = false;
};

using Shape = std::function<void(QPainter&, const Ink&)>;

void fill(QPainter& p, const QPainterPath& path, const QColor& color)
{
    p.fillPath(path, color);
}

void stroke(QPainter& p, const QPainterPath& path, const QColor& color, double width)
{
    // Round caps and joins keep the ends and corners of the thick signs soft at this small size.
    p.strokePath(path, QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QPainterPath triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

// An open two-point path, meant for stroking.
QPainterPath line(QPointF a, QPointF b)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    return path;
}

// A bar at x 3 to 5 and a triangle whose tip at x 6 points left towards it.
const Shape first = [](QPainter& p, const Ink& ink) {
    QPainterPath path;
    path.addRect(QRectF(3, 3.5, 2, 9));
    path.addPath(triangle({ 12.5, 3.5 }, { 12.5, 12.5 }, { 6, 8 }));
    fill(p, path, ink.main);
};
// The same triangle as first without the bar, moved right so it sits near the middle, spanning x
// 4.5 to 11.
const Shape prior = [](QPainter& p, const Ink& ink) {
    fill(p, triangle({ 11, 3.5 }, { 11, 12.5 }, { 4.5, 8 }), ink.main);
};
// The mirror image of prior around x 8: 11 becomes 5 and 4.5 becomes 11.5.
const Shape next = [](QPainter& p, const Ink& ink) {
    fill(p, triangle({ 5, 3.5 }, { 5, 12.5 }, { 11.5, 8 }), ink.main);
};
// The mirror image of first around x 8: the bar moves from 3 to 5 over to 11 to 13, and the tip
// from 6 to 10.
const Shape last = [](QPainter& p, const Ink& ink) {
    QPainterPath path;
    path.addRect(QRectF(11, 3.5, 2, 9));
    path.addPath(triangle({ 3.5, 3.5 }, { 3.5, 12.5 }, { 10, 8 }));
    fill(p, path, ink.main);
};
const Shape insert = [](QPainter& p, const Ink& ink) {
    QPainterPath path = line({ 8, 3.5 }, { 8, 12.5 });
    path.addPath(line({ 3.5, 8 }, { 12.5, 8 }));
    stroke(p, path, ink.accent, 2.4);
};
// The horizontal stroke of the plus sign on its own.
const Shape minus = [](QPainter& p, const Ink& ink) {
    stroke(p, line({ 3.5, 8 }, { 12.5, 8 }), ink.accent, 2.4);
};
const Shape edit = [](QPainter& p, const Ink& ink) {
    // A pencil from the lower left to the upper right.
    QPainterPath body;
    // A slanted four-sided body running along the diagonal, drawn in its own ochre unless the ink
    // is flat.
    body.moveTo(4.2, 9.8);
    body.lineTo(10.2, 3.8);
    body.lineTo(12.2, 5.8);
    body.lineTo(6.2, 11.8);
    body.closeSubpath();
    fill(p, body, ink.flat ? ink.main : QColor(0xe0, 0xa5, 0x26));
    stroke(p, body, ink.main, 0.8);
    // The pencil point sits at the body's lower-left end.
    fill(p, triangle({ 4.2, 9.8 }, { 6.2, 11.8 }, { 2.8, 13.2 }), ink.main);
    QPainterPath end;
    end.moveTo(10.2, 3.8);
    end.lineTo(11.2, 2.8);
    end.lineTo(13.2, 4.8);
    end.lineTo(12.2, 5.8);
    end.closeSubpath();
    // The cap at the body's upper-right end, in red unless the ink is flat.
    fill(p, end, ink.flat ? ink.main : QColor(0xd9, 0x6b, 0x6b));
};
const Shape post = [](QPainter& p, const Ink& ink) {
    QPainterPath path;
    path.moveTo(3.2, 8.6);
    path.lineTo(6.6, 12);
    path.lineTo(12.8, 4.4);
    // A tick with a short left stroke and a long right one.
    stroke(p, path, ink.accent, 2.3);
};
const Shape cancel = [](QPainter& p, const Ink& ink) {
    QPainterPath path = line({ 4.2, 4.2 }, { 11.8, 11.8 });
    path.addPath(line({ 11.8, 4.2 }, { 4.2, 11.8 }));
    stroke(p, path, ink.accent, 2.3);
};
const Shape refresh = [](QPainter& p, const Ink& ink) {
    QPainterPath arc;
    // arcMoveTo puts the path's start on the circle at 60 degrees, so arcTo draws no straight line
    // in from the origin; the 270 degree sweep leaves a quarter of the circle open.
    arc.arcMoveTo(QRectF(3.5, 3.5, 9, 9), 60);
    arc.arcTo(QRectF(3.5, 3.5, 9, 9), 60, 270);
    stroke(p, arc, ink.main, 1.8);
    // The arrow head where the arc ends, pointing on round.
    fill(p, triangle({ 9.2, 1.6 }, { 13.2, 4.6 }, { 8.6, 6.4 }), ink.main);
};

// The disabled look of the old toolkits: a grey shape over its white shadow.
void drawGlyph(QPainter& p, const Shape& shape, const Ink& ink, bool enabled)
{
    if (enabled) {
        shape(p, ink);
        return;
    }
    // Both disabled inks are flat, so every part of a shape takes the single shadow or grey
    // colour.
    const Ink shadow { Qt::white, Qt::white, true };
    const Ink grey { QColor(0x9a, 0x9a, 0x9a), QColor(0x9a, 0x9a, 0x9a), true };
    // save and restore limit the one-pixel offset to the shadow, so the grey copy lands on the
    // shape's own place and the white shows only along its lower right edges.
    p.save();
    p.translate(1, 1);
    shape(p, shadow);
    p.restore();
    shape(p, grey);
}

QImage canvas(int width, int height)
{
    // Premultiplied ARGB filled with transparent leaves every unpainted pixel at alpha 0, which
    // the PNG keeps.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

bool save(const QImage& image, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    // A failed write is reported and returned instead of stopping the run, so the other pictures
    // are still written.
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool navigatorGlyph(const QDir& folder, const QString& name, const Shape& shape, const Ink& ink)
{
    QImage image = canvas(32, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The enabled half fills x 0 to 15; after the translate the disabled half fills x 16 to 31,
    // giving files such as DBN_NEXT2.png.
    drawGlyph(p, shape, ink, true);
    p.translate(16, 0);
    drawGlyph(p, shape, ink, false);
    p.end();
    return save(image, folder, QStringLiteral("DBN_") + name + QStringLiteral("2"));
}

bool picture(const QDir& folder, const QString& name, const std::function<void(QPainter&)>& draw)
{
    // A single 16 by 16 picture with no disabled half.
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return save(image, folder, name);
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    // Exactly one argument, the output folder, is expected; the exit code is 2 for wrong usage, 1
    // if any file failed and 0 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QColor navy(0x1f, 0x4e, 0x8c);
    const Ink arrows { navy, navy };
    // Using &= rather than && means every call runs even after a failure, while ok still ends up
    // false.
    bool ok = true;
    ok &= navigatorGlyph(folder, QStringLiteral("FIRST"), first, arrows);
    ok &= navigatorGlyph(folder, QStringLiteral("PRIOR"), prior, arrows);
    ok &= navigatorGlyph(folder, QStringLiteral("NEXT"), next, arrows);
    ok &= navigatorGlyph(folder, QStringLiteral("LAST"), last, arrows);
    ok &= navigatorGlyph(folder, QStringLiteral("INSERT"), insert, { navy, QColor(0x2e, 0x7d, 0x32) });
    ok &= navigatorGlyph(folder, QStringLiteral("DELETE"), minus, { navy, QColor(0xc6, 0x28, 0x28) });
    ok &= navigatorGlyph(folder, QStringLiteral("EDIT"), edit, { QColor(0x4a, 0x3a, 0x20), navy });
    ok &= navigatorGlyph(folder, QStringLiteral("POST"), post, { navy, QColor(0x2e, 0x7d, 0x32) });
    ok &= navigatorGlyph(folder, QStringLiteral("CANCEL"), cancel, { navy, QColor(0xc6, 0x28, 0x28) });
    ok &= navigatorGlyph(folder, QStringLiteral("REFRESH"), refresh, arrows);

    const QColor sortInk(0x50, 0x50, 0x50);
    // Ascending points down, descending up, as the old grids drew them.
    ok &= picture(folder, QStringLiteral("SORT_ASC"), [&](QPainter& p) {
        fill(p, triangle({ 4, 6 }, { 12, 6 }, { 8, 11 }), sortInk);
    });
    ok &= picture(folder, QStringLiteral("SORT_DESC"), [&](QPainter& p) {
        fill(p, triangle({ 4, 10.5 }, { 12, 10.5 }, { 8, 5.5 }), sortInk);
    });

    // The pop-up pictures are painted directly with pen and brush rather than through a Shape and
    // Ink, so they have no disabled half.
    ok &= picture(folder, QStringLiteral("POPUP_EMAIL"), [](QPainter& p) {
        const QRectF envelope(1.5, 3.5, 13, 9);
        p.setPen(QPen(QColor(0x4a, 0x5f, 0x8c), 1));
        p.setBrush(QColor(0xfa, 0xf6, 0xe8));
        p.drawRoundedRect(envelope, 1, 1);
        QPainterPath flap;
        flap.moveTo(1.8, 4);
        flap.lineTo(8, 9);
        flap.lineTo(14.2, 4);
        stroke(p, flap, QColor(0x4a, 0x5f, 0x8c), 1);
    });
    ok &= picture(folder, QStringLiteral("POPUP_BROWSER"), [](QPainter& p) {
        const QRectF globe(1.5, 1.5, 13, 13);
        p.setPen(QPen(QColor(0x1f, 0x5f, 0x99), 1));
        p.setBrush(QColor(0x3d, 0x8f, 0xd6));
        p.drawEllipse(globe);
        const QColor grid(0xe8, 0xf2, 0xfb);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(grid, 0.9));
        // A narrow ellipse and the vertical line act as meridians, and the horizontal lines as
        // equator and parallels.
        p.drawEllipse(QRectF(5, 1.8, 6, 12.4));
        p.drawLine(QPointF(8, 1.8), QPointF(8, 14.2));
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        p.drawLine(QPointF(3, 4.8), QPointF(13, 4.8));
        p.drawLine(QPointF(3, 11.2), QPointF(13, 11.2));
    });
    ok &= picture(folder, QStringLiteral("POPUP_FAX"), [](QPainter& p) {
        // A sheet coming out of the machine.
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), 0.9));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 7));
        p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 0.8));
        for (const double y : { 3.5, 5.0, 6.5 })
            p.drawLine(QPointF(6, y), QPointF(10, y));
        p.setPen(QPen(QColor(0x3c, 0x3c, 0x3c), 1));
        p.setBrush(QColor(0x6b, 0x72, 0x7a));
        // The machine body starts at y 7.5, one unit above the sheet's bottom edge at 8.5, so it
        // covers the sheet's lower part.
        p.drawRoundedRect(QRectF(1.5, 7.5, 13, 7), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2b, 0x2b, 0x2b));
        // A dark slot across the top of the body, then a green light and three grey keys along its
        // lower row.
        p.drawRect(QRectF(4, 8.5, 8, 1));
        p.setBrush(QColor(0x8f, 0xd1, 0x7a));
        p.drawRect(QRectF(10.5, 11, 2, 1.6));
        p.setBrush(QColor(0xd9, 0xd9, 0xd9));
        for (const double x : { 3.5, 5.5, 7.5 })
            p.drawRect(QRectF(x, 11, 1.4, 1.6));
    });
    return ok ? 0 : 1;
}
