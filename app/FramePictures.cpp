/*
 * Draws the program's icons and logo with QPainter instead of loading image files. Each picture is
 * a Drawing that paints on a 24-unit square. render scales that square onto a transparent pixmap
 * of the asked size and device-pixel ratio, and iconOf gathers one-times and two-times pixmaps for
 * each size into a QIcon. Name-keyed tables pick the drawing for a toolbar button or tray item; an
 * unknown name yields a null QIcon.
 */
#include "FramePictures.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

// Every picture is drawn on a 24-unit square and scaled to its size.
using Drawing = std::function<void(QPainter&)>;

const QColor navy(0x1f, 0x4e, 0x8c);
const QColor green(0x2e, 0x7d, 0x32);
const QColor red(0xc6, 0x28, 0x28);
const QColor paper(0xfa, 0xf6, 0xe8);
const QColor faceTop(89, 172, 214);
const QColor faceBottom(24, 84, 140);
const QColor maroon(128, 0, 0);

QPen roundPen(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Worked case: size 16 at ratio 2 gives a 32×32 device-pixel pixmap that reports 16×16 logical
// points. The painter is then scaled by 16/24, so a 24-unit stroke spans 16 points, or 32 device
// pixels.
QPixmap render(const Drawing& draw, int size, qreal ratio)
{
    QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before painting;
    // otherwise garbage would show around the shapes.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The device-pixel ratio already maps points to device pixels, so this scale only has to map
    // the 24-unit drawing space onto `size` points.
    p.scale(size / 24.0, size / 24.0);
    draw(p);
    return pixmap;
}

// For the sizes {16, 24} this adds four pixmaps, two ratios for each size. QIcon then picks the
// best match for the requested size and screen density.
QIcon iconOf(const Drawing& draw, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (const int size : sizes) {
        icon.addPixmap(render(draw, size, 1));
        icon.addPixmap(render(draw, size, 2));
    }
    return icon;
}

void letterInCircle(QPainter& p, const QColor& colour, const QString& letter, bool serif)
{
    p.setPen(QPen(colour.darker(130), 1));
    // The gradient's focus lies above and left of the circle's centre (12, 12), so the lighter
    // tint reads as a highlight in the upper left.
    QRadialGradient shade(QPointF(9, 8), 12);
    shade.setColorAt(0, colour.lighter(150));
    shade.setColorAt(1, colour);
    p.setBrush(shade);
    p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
    QFont font(serif ? QStringLiteral("Liberation Serif") : QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(15);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text box is half a unit taller than the circle, which lowers the glyph's centre slightly
    // inside the ring.
    p.drawText(QRectF(2.5, 2.5, 19, 19.5), Qt::AlignCenter, letter);
}

// Shared by minimise and restore: a white rounded window with a navy title strip. The strip is
// inset half a unit so it stays inside the 1.4-wide border.
void windowFrame(QPainter& p)
{
    p.setPen(QPen(navy, 1.4));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    p.drawRect(QRectF(3.5, 4.5, 17, 3.5));
}

const Drawing fieldManager = [](QPainter& p) {
    // A card of named fields, one being added.
    p.setPen(QPen(navy, 1.3));
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(2.5, 3.5, 16, 17), 2, 2);
    p.setPen(roundPen(navy, 1.6));
    for (const double y : { 8.0, 12.0, 16.0 }) {
        p.drawPoint(QPointF(6, y));
        p.drawLine(QPointF(8.5, y), QPointF(15, y));
    }
    // The green plus is centred at (19, 17). It overlaps the card's right edge, so it reads as a
    // field being added to the card.
    p.setPen(roundPen(green, 2.6));
    p.drawLine(QPointF(19, 13), QPointF(19, 21));
    p.drawLine(QPointF(15, 17), QPointF(23, 17));
};

const Drawing plugins = [](QPainter& p) {
    // A puzzle piece: something that fits in.
    QPainterPath piece;
    piece.addRoundedRect(QRectF(3.5, 7.5, 13, 13), 1.5, 1.5);
    piece.addEllipse(QPointF(10, 6), 3, 3);
    piece.addEllipse(QPointF(18, 14), 3, 3);
    // The square and its two knobs overlap. Merging them into one outline keeps the pen from
    // stroking the inner seams where the knobs meet the square.
    piece = piece.simplified();
    p.setPen(QPen(navy.darker(120), 1));
    QLinearGradient shade(0, 3, 0, 21);
    shade.setColorAt(0, QColor(0x5b, 0x8f, 0xd0));
    shade.setColorAt(1, navy);
    p.setBrush(shade);
    p.drawPath(piece);
};

const Drawing gear = [](QPainter& p) {
    QPainterPath wheel;
    const QPointF centre(12, 12);
    constexpr int teeth = 8;
    // Each tooth is turned 45° further about the centre. Its rectangle runs from 10.5 to 5.5 units
    // out, so it overlaps the 7.2-unit body and joins it once the path is simplified.
    for (int i = 0; i < teeth; ++i) {
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(i * 360.0 / teeth);
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-1.8, -10.5, 3.6, 5), 0.8, 0.8);
        wheel.addPath(turn.map(tooth));
    }
    wheel.addEllipse(centre, 7.2, 7.2);
    wheel = wheel.simplified();
    QPainterPath hole;
    hole.addEllipse(centre, 2.8, 2.8);
    p.setPen(QPen(navy.darker(120), 1));
    QLinearGradient shade(0, 2, 0, 22);
    shade.setColorAt(0, QColor(0x8a, 0x9b, 0xb4));
    shade.setColorAt(1, QColor(0x4a, 0x5a, 0x72));
    p.setBrush(shade);
    // Subtracting the hole after the merge leaves a ring with a real gap, rather than a filled
    // circle painted over the body.
    p.drawPath(wheel.subtracted(hole));
};

const Drawing help = [](QPainter& p) { letterInCircle(p, navy, QStringLiteral("?"), false); };

const Drawing about
    = [](QPainter& p) { letterInCircle(p, QColor(0x2f, 0x8f, 0xc9), QStringLiteral("i"), true); };

const Drawing minimise = [](QPainter& p) {
    windowFrame(p);
    p.setPen(roundPen(navy, 2.6));
    p.drawLine(QPointF(7.5, 16.5), QPointF(16.5, 16.5));
};

const Drawing cross = [](QPainter& p) {
    p.setPen(roundPen(red, 3));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
};

const Drawing restore = [](QPainter& p) {
    windowFrame(p);
    QPainterPath arrow;
    arrow.moveTo(12, 9.5);
    arrow.lineTo(16.5, 14);
    arrow.lineTo(13.5, 14);
    arrow.lineTo(13.5, 18);
    arrow.lineTo(10.5, 18);
    arrow.lineTo(10.5, 14);
    arrow.lineTo(7.5, 14);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPath(arrow);
};

// The splash's face: a handset in a ring on the blue gradient.
const Drawing program = [](QPainter& p) {
    QLinearGradient face(0, 0, 0, 24);
    face.setColorAt(0, faceTop);
    face.setColorAt(1, faceBottom);
    p.setPen(QPen(QColor(12, 48, 88), 0.8));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 5, 5);
    p.setPen(roundPen(QColor(255, 255, 255, 200), 1.6));
    p.setBrush(Qt::NoBrush);
    // Qt gives arc angles in sixteenths of a degree. Starting at 30° and sweeping 300° leaves a
    // 60° gap centred on the right-hand side.
    p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 300 * 16);
    QPainterPath handset;
    handset.moveTo(9, 8.5);
    handset.cubicTo(8, 13, 11, 16.5, 15.5, 15.5);
    p.setPen(roundPen(Qt::white, 3.2));
    p.drawPath(handset);
};

} // namespace

QIcon toolBarIcon(const QString& buttonName)
{
    // Built once, on the first call, and reused. Drawings are stored by value, so each lookup
    // renders fresh pixmaps from the stored function.
    static const QHash<QString, Drawing> drawings {
        { QStringLiteral("BtnProperty"), fieldManager }, { QStringLiteral("BtnPlugins"), plugins },
        { QStringLiteral("BtnOptions"), gear },          { QStringLiteral("BtnHelp"), help },
        { QStringLiteral("BtnAbout"), about },           { QStringLiteral("BtnMinim"), minimise },
        { QStringLiteral("BtnClose"), cross },
    };
    const auto found = drawings.constFind(buttonName);
    return found == drawings.cend() ? QIcon() : iconOf(*found, { 16, 24 });
}

QIcon trayMenuIcon(const QString& itemName)
{
    static const QHash<QString, Drawing> drawings {
        { QStringLiteral("Orvanta"), restore },
        { QStringLiteral("Options"), gear },
        { QStringLiteral("Help1"), help },
        { QStringLiteral("Exit1"), cross },
    };
    const auto found = drawings.constFind(itemName);
    return found == drawings.cend() ? QIcon() : iconOf(*found, { 16, 24 });
}

QIcon programIcon()
{
    // The program icon carries seven sizes, up to 128, for the window frame, the taskbar and the
    // tray.
    return iconOf(program, { 16, 22, 24, 32, 48, 64, 128 });
}

QPixmap makerLogo(int size)
{
    // Always rendered at ratio 2, whatever the screen: the pixmap holds 2×size device pixels and
    // reports `size` points.
    return render(
        [](QPainter& p) {
            QPainterPath badge;
            badge.addRoundedRect(QRectF(0.75, 0.75, 22.5, 22.5), 4.5, 4.5);
            p.fillPath(badge, maroon);
            p.setPen(QPen(Qt::white, 1.1));
            p.drawEllipse(QRectF(4.5, 4.5, 15, 15));
            QFont font(QStringLiteral("Liberation Sans"));
            font.setBold(true);
            font.setPixelSize(8);
            p.setFont(font);
            p.drawText(QRectF(0.75, 0.75, 22.5, 22.5), Qt::AlignCenter, QStringLiteral("N"));
        },
        size, 2);
}
