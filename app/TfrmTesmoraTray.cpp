// The main window's frame: the toolbar commands of the frame, the tray icon
// and its menu, minimising to the tray and coming back, help and the about
// box.
#include "FramePictures.h"
#include "Guard.h"
#include "Help.h"
#include "HelpContext.h"
#include "TAboutBox1.h"
#include "TfrmTesmora.h"
#include "TrayMenu.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindowStateChangeEvent>

namespace {

std::function<bool()> g_systemTrayCheck;

bool systemTrayAvailable()
{
    return g_systemTrayCheck ? g_systemTrayCheck() : QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace

// While the main window waits hidden in the tray, any other window (a
// message, the options, the help) is the last one shown; closing it must not
// end the program. Only a confirmed Exit does. Owned by the main window, so
// the setting comes back also when the window goes while in the tray.
class TrayQuitGuard : public QObject
{
public:
    using QObject::QObject;
    ~TrayQuitGuard() override { release(); }

    void engage()
    {
        if (!m_engaged)
            m_saved = QGuiApplication::quitOnLastWindowClosed();
        m_engaged = true;
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void release()
    {
        if (m_engaged)
            QGuiApplication::setQuitOnLastWindowClosed(m_saved);
        m_engaged = false;
    }

private:
    bool m_engaged = false;
    bool m_saved = true;
};

void TfrmTesmora::setSystemTrayCheck(std::function<bool()> check)
{
    g_systemTrayCheck = std::move(check);
}

void TfrmTesmora::buildFrame()
{
    setWindowIcon(programIcon());
    for (QToolButton* button : ToolBar2->findChildren<QToolButton*>()) {
        const QIcon icon = toolBarIcon(button->objectName());
        if (!icon.isNull())
            button->setIcon(icon);
    }
    const auto wire = [this](const char* name, void (TfrmTesmora::*handler)()) {
        if (auto* button = ToolBar2->findChild<QToolButton*>(QString::fromLatin1(name)))
            connect(button, &QToolButton::clicked, this,
                    [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    wire("BtnHelp", &TfrmTesmora::BtnHelpClick);
    wire("BtnAbout", &TfrmTesmora::BtnAboutClick);
    wire("BtnMinim", &TfrmTesmora::BtnMinimClick);
    wire("BtnClose", &TfrmTesmora::BtnCloseClick);

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setObjectName(QStringLiteral("FormHelpShortcut"));
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] { guarded([this] { FormHelp(); }); });

    buildTrayIcon();
}

void TfrmTesmora::buildTrayIcon()
{
    m_trayQuitGuard = new TrayQuitGuard(this);
    PopupMenu = new TrayMenu(this);
    const auto addItem = [this](const char* name, const QString& caption, void (TfrmTesmora::*handler)()) {
        QAction* item = PopupMenu->addAction(trayMenuIcon(QString::fromLatin1(name)), caption);
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
        return item;
    };
    QAction* restore = addItem("Orvanta", QStringLiteral("Restore"), &TfrmTesmora::OrvantaClick);
    addItem("Options", QStringLiteral("Options"), &TfrmTesmora::BtnOptionsClick);
    addItem("Help1", QStringLiteral("Help"), &TfrmTesmora::BtnHelpClick);
    PopupMenu->addSeparator()->setObjectName(QStringLiteral("N1"));
    addItem("Exit1", QStringLiteral("Exit"), &TfrmTesmora::Exit1Click);
    PopupMenu->setDefaultAction(restore);

    RxTrayIcon1 = new QSystemTrayIcon(programIcon(), this);
    RxTrayIcon1->setObjectName(QStringLiteral("RxTrayIcon1"));
    RxTrayIcon1->setToolTip(QStringLiteral("Orvanta Application"));
    // The platform opens the menu at the mouse on a right click.
    RxTrayIcon1->setContextMenu(PopupMenu);
    connect(RxTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            guarded([this] { RxTrayIcon1DblClick(); });
    });
}

void TfrmTesmora::activateTrayIcon()
{
    setTrayIconShown(true);
}

void TfrmTesmora::setTrayIconShown(bool shown)
{
    m_trayShown = shown;
    RxTrayIcon1->setVisible(shown);
    // Without the icon the taskbar button is the way back.
    if (!shown && m_minimisedToTray) {
        leaveTray();
        showMinimized();
    }
}

void TfrmTesmora::RxTrayIcon1DblClick()
{
    // The menu's first enabled default item.
    QAction* item = PopupMenu->defaultAction();
    if (item && item->isEnabled())
        item->trigger();
}

void TfrmTesmora::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool wasMinimised = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !wasMinimised)
        guarded([this] { AppEventsMinimize(); });
    else if (!isMinimized() && wasMinimised)
        guarded([this] { AppEventsRestore(); });
}

void TfrmTesmora::AppEventsMinimize()
{
    minimiseOtherWindows();
    // Where the desktop has no tray, the icon could not be seen: the taskbar
    // button stays, or nothing would lead back to the window.
    if (!m_trayShown || !systemTrayAvailable())
        return;
    enterTray();
    // Hidden once the minimising is through: a hidden window has no taskbar
    // button.
    QTimer::singleShot(0, this, [this] {
        if (m_minimisedToTray && isMinimized()) {
            hide();
            for (const QPointer<QWidget>& other : std::as_const(m_minimisedWithApp)) {
                if (other)
                    other->hide();
            }
        }
    });
}

void TfrmTesmora::AppEventsRestore()
{
    leaveTray();
    restoreOtherWindows();
}

void TfrmTesmora::minimiseOtherWindows()
{
    // The application goes down as a whole: the help, the dialler and any
    // other open window of the program follow the main window.
    m_minimisedWithApp.clear();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == this || !widget->isVisible() || widget->isMinimized())
            continue;
        const Qt::WindowType type = widget->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        m_minimisedWithApp.append(widget);
        widget->setWindowState(widget->windowState() | Qt::WindowMinimized);
    }
}

void TfrmTesmora::restoreOtherWindows()
{
    const QList<QPointer<QWidget>> others = std::exchange(m_minimisedWithApp, {});
    for (const QPointer<QWidget>& other : others) {
        if (!other)
            continue;
        // Back as they were, a maximised window maximised again.
        other->setWindowState(other->windowState() & ~Qt::WindowMinimized);
        other->show();
    }
    // The main window stays in front of the windows that came back with it.
    if (!others.isEmpty() && isVisible())
        raise();
}

void TfrmTesmora::enterTray()
{
    m_minimisedToTray = true;
    m_trayQuitGuard->engage();
}

void TfrmTesmora::leaveTray()
{
    m_minimisedToTray = false;
    m_trayQuitGuard->release();
}

bool TfrmTesmora::minimisedToTray() const
{
    return m_minimisedToTray;
}

void TfrmTesmora::OrvantaClick()
{
    leaveTray();
    restoreAndRaise();
}

void TfrmTesmora::BtnMinimClick()
{
    showMinimized();
}

void TfrmTesmora::BtnCloseClick()
{
    close();
}

void TfrmTesmora::Exit1Click()
{
    const bool fromTray = m_minimisedToTray;
    if (close() && fromTray) {
        leaveTray();
        // Closed while hidden, the window was not the last one shown.
        QCoreApplication::quit();
    }
}

void TfrmTesmora::BtnAboutClick()
{
    TAboutBox1 box(this);
    box.exec();
}

void TfrmTesmora::BtnHelpClick()
{
    ShowHelp(HelpContext::kContents);
}

void TfrmTesmora::ShowHelp(int context)
{
    help().show(context);
}

void TfrmTesmora::FormHelp()
{
    // The page of the pane that has the focus, else the main window's.
    const QWidget* focus = QApplication::focusWidget();
    int context = HelpContext::kMainWindow;
    if (focus && grbClients->isAncestorOf(focus))
        context = HelpContext::kContactList;
    else if (focus && grbParams->isAncestorOf(focus))
        context = HelpContext::kContactInfo;
    else if (focus && grbHistory->isAncestorOf(focus))
        context = HelpContext::kCallHistory;
    ShowHelp(context);
}
