#include "LineEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Drops the mouse events of the click that took the focus from a field that
// refuses to be left. Qt moves the focus on a press before it delivers the
// press, so the refusal is pending when the press arrives; the release and
// the moves of that button may come after the refusal is over, and are
// dropped until the button goes up.
class RefusedClickFilter final : public QObject
{
public:
    using QObject::QObject;

    static RefusedClickFilter& instance()
    {
        static QPointer<RefusedClickFilter> filter;
        if (!filter)
            filter = new RefusedClickFilter(qApp);
        return *filter;
    }

    void start()
    {
        m_pending = true;
        qApp->installEventFilter(this);
    }
    void endPress()
    {
        m_pending = false;
        if (m_held == Qt::NoButton)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!object->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!m_pending) {
                // A new click after the refusal: whatever was held is over.
                m_held = Qt::NoButton;
                qApp->removeEventFilter(this);
                return false;
            }
            m_held |= mouse->button();
            return true;
        }
        case QEvent::MouseMove:
            return (static_cast<QMouseEvent*>(event)->buttons() & m_held) != Qt::NoButton;
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (!(m_held & button))
                return false;
            m_held &= ~button;
            if (!m_pending && m_held == Qt::NoButton)
                qApp->removeEventFilter(this);
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool m_pending = false;
    Qt::MouseButtons m_held {};
};

} // namespace

LineEdit::LineEdit(QWidget* parent)
    : QLineEdit(parent)
{ }

void LineEdit::keyPressEvent(QKeyEvent* event)
{
    const QPointer<LineEdit> self(this);
    Q_EMIT keyDown(event->key(), event->modifiers());
    // The handler may have closed the window this edit lives in.
    if (self)
        handleKey(event);
}

void LineEdit::handleKey(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
}

void LineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (m_enterSuppressed || s_leaveRefusalPending || event->reason() == Qt::ActiveWindowFocusReason
        || event->reason() == Qt::PopupFocusReason)
        return;
    Q_EMIT enter();
}

void LineEdit::setLeaveRefusalPending(bool pending)
{
    s_leaveRefusalPending = pending;
    if (!qApp)
        return;
    if (pending)
        RefusedClickFilter::instance().start();
    else
        endRefusedPress();
}

void LineEdit::endRefusedPress()
{
    if (qApp)
        RefusedClickFilter::instance().endPress();
}
