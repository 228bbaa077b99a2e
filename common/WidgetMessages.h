#pragma once

#include "Messages.h"

class QMessageBox;
class QWidget;

// Messages shown in real message boxes, parented to the active window. No box
// may open where the user cannot see it: before a box is shown, a splash
// window still up is taken down, and when another window of the program
// stays on top (the dialler during a call), the box stays on top as well.
// Each box is wide enough to show its whole title. UI thread only.
class WidgetMessages final : public Messages
{
public:
    void showMessage(const QString& text) override;
    void showTyped(Kind kind, const QString& text) override;
    bool confirm(const QString& text) override;
    void showError(const QString& text) override;
    void beep() override;

    // The width a box needs so that a title bar shows `title` whole: the
    // text in a bold face plus room for the frame's icon and buttons.
    static int widthForTitle(const QString& title);
};
