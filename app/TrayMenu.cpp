/*
 * Draws the tray menu with a fixed-width strip down its left side. The constructor reserves the
 * strip as a left contents margin, so QMenu lays the items out to its right. On each paint QMenu
 * draws first, and then the strip is painted over it. marginRect places the strip inside the
 * style's panel frame. PopupMenuDrawMargin is static and takes any painter and rectangle, so it
 * can also paint into an image.
 */
#include "TrayMenu.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

TrayMenu::TrayMenu(QWidget* parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("PopupMenu"));
    // Separators are kept even where QMenu would collapse them, so the separator before Exit
    // always shows.
    setSeparatorsCollapsible(false);
    setContentsMargins(kMarginWidth, 0, 0, 0);
}

QRect TrayMenu::marginRect() const
{
    // The strip is inset by the panel frame on the top, bottom and left. For example, a 2-pixel
    // frame on a 100-pixel-high menu gives a 30 by 96 strip at (2,2).
    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    return QRect(frame, frame, kMarginWidth, height() - 2 * frame);
}

void TrayMenu::paintEvent(QPaintEvent* event)
{
    // The items are painted first, so the strip painted afterwards covers whatever the style drew
    // in the margin.
    QMenu::paintEvent(event);
    QPainter painter(this);
    PopupMenuDrawMargin(painter, marginRect(), palette());
}

void TrayMenu::PopupMenuDrawMargin(QPainter& painter, const QRect& margin, const QPalette& palette)
{
    // A strip narrower than 3 pixels has no room beside the two bevel columns, so nothing is
    // painted.
    if (margin.width() < 3 || margin.height() <= 0)
        return;
    painter.save();
    painter.setClipRect(margin);

    // For a 30-pixel strip starting at x 0, the gradient covers x 0 to 26, the dark line is x 28
    // and the light line is x 29.
    const QRect face(margin.left(), margin.top(), margin.width() - 3, margin.height());
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(51, 152, 203));
    painter.fillRect(face, gradient);
    painter.fillRect(QRect(margin.right() - 1, margin.top(), 1, margin.height()),
                     palette.color(QPalette::Dark));
    painter.fillRect(QRect(margin.right(), margin.top(), 1, margin.height()), palette.color(QPalette::Light));

    QFont font(QStringLiteral("Courier New"));
    font.setFamilies({ QStringLiteral("Courier New"), QStringLiteral("Liberation Mono") });
    font.setPointSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(128, 0, 0));
    // Turned a quarter to the left, the text runs upwards from 5 pixels above
    // the bottom, the tops of its letters against the margin's left edge.
    painter.translate(margin.left(), margin.bottom() + 1 - 5);
    painter.rotate(-90);
    painter.drawText(QPointF(0, painter.fontMetrics().ascent()), QStringLiteral("Orvanta"));
    painter.restore();
}
