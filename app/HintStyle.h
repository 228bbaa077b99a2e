#pragma once

#include <QProxyStyle>

// The program's hints: they appear 400 ms after the mouse comes to rest on a
// control, in a balloon (a rounded, black-bordered tip window in the
// system's info colours, 11-pixel type). A proxy over the platform's style,
// so every other control keeps its native look. Owned by the application
// once installed; UI thread only.
class HintStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr int kHintPauseMs = 400;
    static constexpr int kCornerRadius = 6;

    HintStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// Makes HintStyle the application's style and sets the hint type. Called
// once at start-up, after the QApplication exists.
void installHintStyle();
