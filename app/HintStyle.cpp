/*
 * A proxy style that changes only tooltips: how long before they appear, the rounded mask of the
 * tip window, the frame inset and the balloon painting. Every other query goes to the base style.
 * installHintStyle makes it the application style and sets an 11-pixel tooltip font.
 */
#include "HintStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QToolTip>

HintStyle::HintStyle() = default;

int HintStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
        return kHintPauseMs;
    case SH_ToolTip_Mask:
        // The tip window is cut to the balloon's rounded outline; without it
        // the corners would show as a square.
        if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData); mask && option) {
            QPainterPath outline;
            outline.addRoundedRect(QRectF(option->rect), kCornerRadius, kCornerRadius);
            // The rounded outline is flattened to an integer polygon, because a QRegion cannot
            // hold curves.
            mask->region = QRegion(outline.toFillPolygon().toPolygon());
            return 1;
        }
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

int HintStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // Room for the rounded corners around the text.
    if (metric == PM_ToolTipLabelFrameWidth)
        return kCornerRadius / 2 + 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void HintStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    if (element != PE_PanelTipLabel) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(option->palette.toolTipBase());
    // Shrinking by half a pixel puts the 1-pixel pen on pixel centres. The border is then drawn
    // sharp and is not clipped at the window's edge.
    const QRectF outline = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->drawRoundedRect(outline, kCornerRadius, kCornerRadius);
    painter->restore();
}

void installHintStyle()
{
    // QApplication takes ownership of the style object, so it is never deleted here.
    QApplication::setStyle(new HintStyle);
    QFont font = QToolTip::font();
    font.setPixelSize(11);
    QToolTip::setFont(font);
}
