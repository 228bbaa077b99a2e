#pragma once

#include <QMenu>

class QPainter;

// The tray icon's menu: icons and captions without check marks, and a margin
// down its left side painted with the product's name. Owned by the main
// window; UI thread only.
class TrayMenu : public QMenu
{
    Q_OBJECT

public:
    static constexpr int kMarginWidth = 30;

    explicit TrayMenu(QWidget* parent = nullptr);

    // Paints the margin into `margin`: a white-to-blue gradient with a small
    // bevel against the items, and "Orvanta" reading from bottom to top,
    // clipped to the margin when the menu is shorter than the name.
    static void PopupMenuDrawMargin(QPainter& painter, const QRect& margin, const QPalette& palette);
    // Where the margin lies in the menu.
    QRect marginRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
