#pragma once

#include <QLineEdit>

// A one-line edit that tells its owner about a key before handling it
// (keyDown, so that a handler can react to Esc or Enter first) and about
// receiving the focus (enter). Switching windows or closing a pop-up menu
// gives the focus back without an enter. A masked edit that refuses to be
// left swallows the click that tried to leave it (setLeaveRefusalPending).
// UI thread only.
class LineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEdit(QWidget* parent = nullptr);

    // True while a masked edit refuses to be left and is about to take the
    // focus back: the control that has the focus for that moment was not
    // entered, and announces no entry.
    static bool leaveRefusalPending() { return s_leaveRefusalPending; }

Q_SIGNALS:
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void enter();

protected:
    void keyPressEvent(QKeyEvent* event) final;
    void focusInEvent(QFocusEvent* event) override;
    // The edit's own handling of a key, after keyDown.
    virtual void handleKey(QKeyEvent* event);
    // While set, receiving the focus is not announced (the edit takes it back).
    void setEnterSuppressed(bool suppressed) { m_enterSuppressed = suppressed; }

    // Setting it pending also starts dropping the click that took the focus
    // away, so that it does nothing where it landed: its press, and the
    // release and moves of that button, whenever they come.
    static void setLeaveRefusalPending(bool pending);
    // The press that took the focus has been dropped by now; later presses
    // are the user's own (on the refusal's message box, for one). Call it
    // before showing the refusal.
    static void endRefusedPress();

private:
    static inline bool s_leaveRefusalPending = false;
    bool m_enterSuppressed = false;
};
