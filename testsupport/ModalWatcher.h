#pragma once

#include <QApplication>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

// Hands every modal window that opens while it lives to `inspect`, then
// closes it, so that no test ever blocks in a dialog's event loop. `inspect`
// may act on the window as the user would (click its buttons, wait for
// events, open a further modal window, which is handed over in turn); the
// watcher closes the window afterwards only when it is still the one in
// front. UI thread only.
class ModalWatcher : public QObject
{
public:
    explicit ModalWatcher(std::function<void(QWidget*)> inspect)
        : m_inspect(std::move(inspect))
    {
        m_timer.setInterval(5);
        // The timer only posts the check: a timer is never fired again while
        // its own handler runs, and an inspection may open a further modal
        // window, whose event loop must still see the next checks.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { check(); }, Qt::QueuedConnection);
        });
        m_timer.start();
    }
    int seen() const { return m_seen; }

private:
    void check()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // A window being inspected is left to its inspection, which may run
        // the event loop.
        if (!modal || m_inspecting.contains(modal))
            return;
        ++m_seen;
        m_inspecting.append(modal);
        m_inspect(modal);
        m_inspecting.removeOne(modal);
        if (modal == QApplication::activeModalWidget())
            modal->close();
    }

    std::function<void(QWidget*)> m_inspect;
    QTimer m_timer;
    QList<QWidget*> m_inspecting;
    int m_seen = 0;
};
