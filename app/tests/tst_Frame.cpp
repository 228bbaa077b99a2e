/*
 * These tests drive the main window's frame through its real widgets. Each test builds an
 * AppFixture and shows the window. It then clicks toolbar buttons, triggers tray-menu actions or
 * emits the tray icon's activated signal. Finally it checks windows, help requests, messages and
 * the quit-on-last-window setting. The helpers find buttons and menu items by object name, act
 * inside modal dialogs through ModalWatcher, and run the real event loop to see whether a close
 * ends the program. setSystemTrayCheck replaces the desktop-tray query per test, and cleanup
 * resets it. The margin tests paint TrayMenu's strip into images and look for its maroon ink.
 */
#include "AppFixture.h"
#include "DBCtrlGrid.h"
#include "DBGrid.h"
#include "DialSettings.h"
#include "FakeHelp.h"
#include "HelpWindow.h"
#include "HintStyle.h"
#include "PtyPair.h"
#include "SettingNames.h"
#include "SettingsKey.h"
#include "TAboutBox1.h"
#include "TAboutPlg1.h"
#include "TesmoraHelp.h"
#include "TfrmDialer.h"
#include "TrayMenu.h"
#include "UpperCaseEdit.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <functional>

namespace {

// Runs `inspect` on the first modal window that opens while it lives, so a
// test can act in a modal dialog without blocking in its event loop. A
// dialog the inspection left open is closed.
class ModalWatcher : public QObject
{
public:
    // It polls every 5 ms instead of waiting for a signal, because the dialog's exec() runs its
    // own nested event loop, and the timer keeps firing inside it.
    explicit ModalWatcher(std::function<void(QWidget*)> inspect)
        : m_inspect(std::move(inspect))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // The timer is stopped before the inspection, so only the first modal window is
                // handled, and a dialog opened by `inspect` itself is not picked up.
                m_timer.stop();
                ++m_seen;
                m_inspect(modal);
                // If a dialog stayed open, its exec() would never return, and the test's click
                // that opened it would block forever.
                if (modal->isVisible())
                    modal->close();
            }
        });
        m_timer.start();
    }
    // This is the number of modal windows inspected. Because the timer stops at the first one, it
    // is only ever 0 or 1.
    int seen() const { return m_seen; }

private:
    std::function<void(QWidget*)> m_inspect;
    // The timer is held by value, so the polling ends when the watcher goes out of scope at the
    // end of the test.
    QTimer m_timer;
    int m_seen = 0;
};

// The search covers all descendants of the window by object name and returns null when none has
// that name.
QToolButton* toolButton(TfrmTesmora& window, const char* name)
{
    return window.findChild<QToolButton*>(QString::fromLatin1(name));
}

// Only the tray menu's children are searched. The actions, and the separator, got their object
// names when buildTrayIcon filled the menu.
QAction* trayItem(TfrmTesmora& window, const char* name)
{
    return window.PopupMenu->findChild<QAction*>(QString::fromLatin1(name));
}

// Only visible windows count. A closed help window deletes itself, and a help window hidden by a
// tray minimise is left out.
QList<HelpWindow*> visibleHelpWindows()
{
    QList<HelpWindow*> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* help = qobject_cast<HelpWindow*>(widget); help && help->isVisible())
            open.append(help);
    }
    return open;
}

// The dialler's two settings, pointing at a pseudo-terminal for its modem.
class PtyDialSettings final : public DialSettings
{
public:
    explicit PtyDialSettings(QString port)
        : m_port(std::move(port))
    { }
    std::optional<QString> port() const override { return m_port; }
    std::optional<int> dialMode() const override { return 1; }

private:
    QString m_port;
};

// This matches the margin text's pen colour (128, 0, 0) with room for antialiasing. The gradient's
// white fails the green test, and its end blue fails the red test.
bool isMaroon(QRgb pixel)
{
    return qAlpha(pixel) > 0 && qRed(pixel) > 90 && qGreen(pixel) < 70 && qBlue(pixel) < 70;
}

// Runs the event loop, as the program does, with the action queued first.
// True when something ended the loop within the time (a last window closing,
// a confirmed Exit), false when the time ran out.
bool eventLoopEndsWithin(int ms, QObject* context, const std::function<void()>& action)
{
    bool timedOut = false;
    QTimer stop;
    stop.setSingleShot(true);
    // The stop timer notes that it fired before quitting, so a timeout can be told apart from a
    // quit caused by the action.
    QObject::connect(&stop, &QTimer::timeout, qApp, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    // The action is queued with zero delay so that it runs inside the loop, since only a running
    // loop ends when its last window closes. If `context` is destroyed first, the queued action is
    // dropped.
    QTimer::singleShot(0, context, action);
    stop.start(ms);
    // This blocks until something quits the loop. For example, with ms at 300 and nothing else
    // quitting, it returns false after about 300 ms.
    QCoreApplication::exec();
    return !timedOut;
}

} // namespace

// The main window's frame: toolbar commands, about box, F1, the tray icon
// with its menu, and the window states of minimising and restoring.
class TestFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void hintShowsAfterThePauseInABalloon_data();
    void hintShowsAfterThePauseInABalloon();
    void toolbarButtonsInOrderWithHintsAndIcons();
    void helpButtonOpensOneHelpWindow();
    void aboutButtonShowsTheAboutBox();
    void f1_data();
    void f1();
    void f1DoesNothingInTheAboutPlugInDialog();
    void f1DoesNothingInTheDialer();
    void trayIconAndItsMenu();
    void trayMenuHelpAndOptions();
    void closingHelpLeavesTheProgramInTheTrayRunning();
    void closingAnyWindowLeavesTheProgramInTheTrayRunning();
    void confirmedExitFromTheTrayEndsTheProgram();
    void windowStates_data();
    void windowStates();
    void otherWindowsFollowMinimiseAndRestore_data();
    void otherWindowsFollowMinimiseAndRestore();
    void trayIconSwitchedOffWhileInTheTray();
    void singleClickOnTheTrayIconDoesNothing();
    void closeCommandsAsk_data();
    void closeCommandsAsk();
    void marginGradientAndBevel();
    void marginNameReadsFromBottomToTop();
    void marginNameIsClippedWhenTheMenuIsShort();
    void menuItemsLeaveTheMarginFree();
};

void TestFrame::initTestCase()
{
    // The program's own hints, as start-up installs them.
    installHintStyle();
}

void TestFrame::cleanup()
{
    // This restores the real QSystemTrayIcon query, so an answer set by one test never carries
    // into the next.
    TfrmTesmora::setSystemTrayCheck(nullptr);
}

void TestFrame::hintShowsAfterThePauseInABalloon_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::newRow("BtnMinim") << "BtnMinim"
                              << "Minimize window";
    QTest::newRow("BtnAbout") << "BtnAbout"
                              << "About Orvanta";
}

void TestFrame::hintShowsAfterThePauseInABalloon()
{
    QFETCH(QString, button);
    QFETCH(QString, hint);
    AppFixture app;
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The installed hint style must set a 400 ms pause before a tip appears.
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 400);
    // Any tip left over from earlier is hidden first, so the checks below see a newly shown one.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());

    auto* target = window.findChild<QToolButton*>(button);
    QVERIFY(target);
    // The mouse comes from elsewhere in the window and rests on the button.
    QTest::mouseMove(window.centralWidget(), QPoint(5, 5));
    QTest::mouseMove(target, target->rect().center());
    // Right after the mouse stops, before any pause could have run out.
    QVERIFY(!QToolTip::isVisible());
    // The timeout is generous: the pause is 400 ms, but a loaded machine may deliver the timer
    // much later.
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 10000);
    QCOMPARE(QToolTip::text(), hint);

    // The balloon: the tip window is cut to a rounded outline, in 11-pixel
    // type, with a black border.
    QWidget* tip = nullptr;
    // QTipLabel is Qt's internal class for tooltip windows, so it is found by class name. The last
    // visible one found wins.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            tip = widget;
    }
    QVERIFY(tip);
    QVERIFY(!tip->mask().isEmpty());
    // The rounded outline leaves the corner at (0,0) outside the mask, while the centre must be
    // inside it.
    QVERIFY(!tip->mask().contains(QPoint(0, 0)));
    QVERIFY(tip->mask().contains(tip->rect().center()));
    QCOMPARE(tip->font().pixelSize(), 11);
    const QImage picture = tip->grab().toImage();
    // The top middle pixel lies on the border line and away from the rounded corners.
    const QRgb border = picture.pixel(picture.width() / 2, 0);
    QVERIFY2(qRed(border) < 80 && qGreen(border) < 80 && qBlue(border) < 80,
             qPrintable(QColor(border).name()));
    QToolTip::hideText();
}

void TestFrame::toolbarButtonsInOrderWithHintsAndIcons()
{
    AppFixture app;
    TfrmTesmora& window = app.show();
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("ToolBar2"));
    QStringList layout;
    // Separators become "|" entries, so their positions are checked along with the buttons' order.
    for (QAction* action : bar->actions()) {
        if (action->isSeparator()) {
            layout.append(QStringLiteral("|"));
            continue;
        }
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        QVERIFY(button);
        layout.append(button->objectName() + QLatin1Char('=') + button->toolTip());
        QVERIFY(button->autoRaise());
        // An icon of our own, drawn for ordinary and for double-density screens.
        const QIcon icon = button->icon();
        QCOMPARE(icon.pixmap(QSize(24, 24), 1.0).size(), QSize(24, 24));
        QCOMPARE(icon.pixmap(QSize(24, 24), 2.0).size(), QSize(48, 48));
    }
    // The two adjacent separators between About and Minimise are expected exactly as the toolbar
    // holds them.
    QCOMPARE(
        layout,
        QStringList({ "BtnProperty=Custom field manager", "|", "BtnPlugins=Available plug-ins", "|",
                      "BtnOptions=Program options", "|", "BtnHelp=Orvanta help", "BtnAbout=About Orvanta",
                      "|", "|", "BtnMinim=Minimize window", "BtnClose=Close window" }));
    QVERIFY(!window.windowIcon().isNull());
}

void TestFrame::helpButtonOpensOneHelpWindow()
{
    AppFixture app;
    // The help book is installed for this test only; setHelp(nullptr) at the end removes it again.
    TesmoraHelp tesmoraHelp;
    setHelp(&tesmoraHelp);
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(toolButton(window, "BtnHelp"), Qt::LeftButton);
    QCOMPARE(visibleHelpWindows().size(), 1);
    HelpWindow* help = visibleHelpWindows().front();
    QCOMPARE(help->windowTitle(), QStringLiteral("Orvanta Light v3.00"));
    QCOMPARE(help->currentPage().fileName(), QStringLiteral("index.html"));
    QVERIFY(QTest::qWaitForWindowActive(help));

    // Back to the main window and the button again: the same window comes forward.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(toolButton(window, "BtnHelp"), Qt::LeftButton);
    // There is still only one entry and it is the same pointer, because HelpViewer brings its open
    // window forward instead of opening a second one.
    QCOMPARE(visibleHelpWindows(), QList<HelpWindow*> { help });
    QVERIFY(QTest::qWaitForWindowActive(help));
    setHelp(nullptr);
}

void TestFrame::aboutButtonShowsTheAboutBox()
{
    AppFixture app;
    FakeHelp fakeHelp;
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QStringList texts;
    QColor face;
    bool closedByButton = false;
    // This runs inside the about box's exec(). It collects the texts and the face colour there,
    // and they are compared after the click returns.
    ModalWatcher watcher([&](QWidget* modal) {
        auto* box = qobject_cast<TAboutBox1*>(modal);
        // Any other modal window is left alone here, and the watcher closes it afterwards.
        if (!box)
            return;
        texts.append(box->windowTitle());
        for (const char* name : { "Label1", "Label2", "Label3", "Label4", "laNotice", "Label5", "laSupport",
                                  "Label6", "laAuthor" })
            texts.append(box->findChild<QLabel*>(QString::fromLatin1(name))->text());
        face = box->palette().color(QPalette::Window);
        // F1 inside the box must not reach the help; the empty request list checked at the end
        // proves it.
        QTest::keyClick(box, Qt::Key_F1);
        // Clicking the link labels hands their addresses to the shell, which app.shell.opened
        // records in click order.
        for (const char* link : { "laSupport", "laAuthor", "Image1" })
            QTest::mouseClick(box->findChild<QLabel*>(QString::fromLatin1(link)), Qt::LeftButton);
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btClose")), Qt::LeftButton);
        // This is read before the watcher's own close could run, so only the Close button can have
        // hidden the box.
        closedByButton = !box->isVisible();
    });
    QTest::mouseClick(toolButton(window, "BtnAbout"), Qt::LeftButton);
    // The click returns once the modal box has closed.
    QCOMPARE(watcher.seen(), 1);
    QVERIFY(closedByButton);
    // BtnAboutClick builds the box on its stack, so once the click returns no TAboutBox1 child
    // remains.
    QVERIFY(window.findChildren<TAboutBox1*>().isEmpty());
    QCOMPARE(texts,
             QStringList({ "About", "Orvanta", "Light", "Version:  3.02", "Released: 09.08.03",
                           "Orvanta Light and its plug-ins are made by Nuvek.",
                           "Support: ", "support@example.com", "Author: ", "author@example.com" }));
    QCOMPARE(face, QColor(89, 172, 214));
    QCOMPARE(app.shell.opened,
             QStringList(
                 { "mailto:support@example.com", "mailto:author@example.com", "https://www.example.com/" }));
    QVERIFY(fakeHelp.requests.isEmpty());
}

void TestFrame::f1_data()
{
    QTest::addColumn<QString>("focus"); // the widget the user is in; "" for none
    QTest::addColumn<int>("context");
    // Each row names a widget to focus and the context number FormHelp must request. The
    // search-bar row expects the same number as the contact list.
    QTest::newRow("contact list") << "dbgClients" << 130;
    QTest::newRow("search bar") << "meName" << 130;
    QTest::newRow("contact info") << "dbgParams" << 140;
    QTest::newRow("call history") << "dbgHistory" << 145;
    QTest::newRow("main window outside the panes") << "" << 110;
}

void TestFrame::f1()
{
    QFETCH(QString, focus);
    QFETCH(int, context);
    AppFixture app;
    app.db.addContact(QStringLiteral("Adam"), QStringLiteral("900"));
    FakeHelp fakeHelp;
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (focus.isEmpty()) {
        // With no focus widget at all, FormHelp falls back to the main window's context.
        if (QWidget* current = QApplication::focusWidget())
            current->clearFocus();
    } else {
        auto* target = window.findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        // A pane may hand the focus on to a child of the named widget, so the widget itself or any
        // descendant holding the focus is enough.
        QTRY_VERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));
    }
    // The key goes where a real key press would go: the focus widget, or else the window itself.
    QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(receiver, Qt::Key_F1);
    // There must be exactly one request with the expected number, so FormHelp ran once.
    QCOMPARE(fakeHelp.requests, QList<int> { context });
}

void TestFrame::f1DoesNothingInTheAboutPlugInDialog()
{
    AppFixture app;
    FakeHelp fakeHelp;
    TfrmTesmora& window = app.show();
    // The main window's F1 shortcut has window context, so it fires only while the main window is
    // active. This dialog is a window of its own, so the shortcut must not fire there.
    TAboutPlg1 about(&window);
    about.show();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    QTest::keyClick(&about, Qt::Key_F1);
    QVERIFY(fakeHelp.requests.isEmpty());
}

void TestFrame::f1DoesNothingInTheDialer()
{
    // The pseudo-terminal must exist before the dialler is built. If the pair is invalid, the test
    // fails and reports the reason.
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    AppFixture app;
    FakeHelp fakeHelp;
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    PtyDialSettings settings(pty.devicePath());
    // A QPointer is used because the dialler deletes itself when closed; afterwards it reads as
    // null instead of dangling.
    QPointer<TfrmDialer> dialer = new TfrmDialer(settings, QStringLiteral("5550100"), &window);
    dialer->setAttribute(Qt::WA_DeleteOnClose);
    dialer->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialer));
    dialer->activateWindow();
    // The dialler must be the active window, so the key is delivered in the same context as a
    // user's key press.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialer.data()));
    QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : dialer.data();
    QVERIFY(dialer->isAncestorOf(receiver) || receiver == dialer);
    QTest::keyClick(receiver, Qt::Key_F1);
    QVERIFY(fakeHelp.requests.isEmpty());
    // Nor does the key reach the main window behind it.
    QVERIFY(dialer->isVisible());
    dialer->close();
}

void TestFrame::trayIconAndItsMenu()
{
    AppFixture app;
    TfrmTesmora& window = app.show();
    QSystemTrayIcon* tray = window.findChild<QSystemTrayIcon*>(QStringLiteral("RxTrayIcon1"));
    QVERIFY(tray);
    QCOMPARE(tray->toolTip(), QStringLiteral("Orvanta Application"));
    QVERIFY(!tray->icon().isNull());
    QVERIFY(!tray->isVisible()); // off unless switched on
    QCOMPARE(tray->contextMenu(), window.PopupMenu);

    QStringList items;
    // Separators are actions too: N1 has no text and no icon, and every other item has an icon.
    for (QAction* action : window.PopupMenu->actions()) {
        items.append(action->objectName() + QLatin1Char('=') + action->text());
        QVERIFY(!action->isCheckable());
        QCOMPARE(action->icon().isNull(), action->isSeparator());
    }
    QCOMPARE(items, QStringList({ "Orvanta=Restore", "Options=Options", "Help1=Help", "N1=", "Exit1=Exit" }));
    // Restore is the default action, and a double-click on the tray icon triggers it.
    QCOMPARE(window.PopupMenu->defaultAction(), trayItem(window, "Orvanta"));
}

void TestFrame::trayMenuHelpAndOptions()
{
    AppFixture app;
    FakeHelp fakeHelp;
    TfrmTesmora& window = app.show();
    // The action is triggered directly, with no menu on screen, so it runs the same BtnHelpClick
    // handler as the toolbar's Help button.
    trayItem(window, "Help1")->trigger();
    QCOMPARE(fakeHelp.requests, QList<int> { 100 });
}

void TestFrame::closingHelpLeavesTheProgramInTheTrayRunning()
{
    // This makes the desktop report a tray. Otherwise AppEventsMinimize keeps the taskbar button
    // and never hides the window.
    TfrmTesmora::setSystemTrayCheck([] { return true; });
    AppFixture app;
    TesmoraHelp tesmoraHelp;
    setHelp(&tesmoraHelp);
    // This setting switches the tray icon on at start-up.
    app.settingsKey().writeBool(SettingNames::kSystemTray, true);
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(toolButton(window, "BtnMinim"), Qt::LeftButton);
    // QTRY is needed because the hiding happens in a zero-delay timer after the minimise, not
    // within the click.
    QTRY_VERIFY(window.isHidden());

    trayItem(window, "Help1")->trigger();
    QCOMPARE(visibleHelpWindows().size(), 1);
    // The help window is the only one shown; closing it must not end the
    // program that waits in the tray.
    // Only a running event loop ends when its last window closes.
    HelpWindow* help = visibleHelpWindows().front();
    // The help window does not quit the program when it closes, and the tray guard has turned
    // quit-on-last-window off. So the loop keeps running until the 300 ms stop.
    QVERIFY(!eventLoopEndsWithin(300, help, [help] { help->close(); }));
    QVERIFY(visibleHelpWindows().isEmpty());
    QVERIFY(window.minimisedToTray());
    setHelp(nullptr);
}

void TestFrame::closingAnyWindowLeavesTheProgramInTheTrayRunning()
{
    TfrmTesmora::setSystemTrayCheck([] { return true; });
    AppFixture app;
    app.settingsKey().writeBool(SettingNames::kSystemTray, true);
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(toolButton(window, "BtnMinim"), Qt::LeftButton);
    QTRY_VERIFY(window.isHidden());

    // A window opened from the tray and closed, standing on its own as the
    // message boxes do.
    QDialog dialog;
    QVERIFY(!eventLoopEndsWithin(400, &dialog, [&dialog] {
        dialog.show();
        // The dialog is closed 50 ms later from inside the running loop, well before the 400 ms
        // stop.
        QTimer::singleShot(50, &dialog, [&dialog] { dialog.close(); });
    }));
    QVERIFY(window.minimisedToTray());

    // Back from the tray, closing the main window ends the program again.
    trayItem(window, "Orvanta")->trigger();
    // Restore calls leaveTray, which releases the guard and puts back the saved setting.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
}

void TestFrame::confirmedExitFromTheTrayEndsTheProgram()
{
    TfrmTesmora::setSystemTrayCheck([] { return true; });
    AppFixture app;
    app.settingsKey().writeBool(SettingNames::kSystemTray, true);
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(toolButton(window, "BtnMinim"), Qt::LeftButton);
    QTRY_VERIFY(window.isHidden());

    // The next confirmation question will be answered Yes.
    app.messages.setNextAnswers({ true });
    // The window is hidden, so closing it ends nothing by itself. Exit1Click then quits
    // explicitly, which ends the loop well before the 1000 ms stop.
    QVERIFY(eventLoopEndsWithin(1000, &window, [&window] { trayItem(window, "Exit1")->trigger(); }));
    QCOMPARE(app.messages.texts(), QStringList { "Do you really wish to close the application?" });
    // The guard was released before quitting, so the setting is back to its saved value.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
}

void TestFrame::windowStates_data()
{
    QTest::addColumn<bool>("trayOn");
    QTest::addColumn<bool>("trayOnDesktop");
    QTest::addColumn<QString>("minimiseBy"); // "button", "title bar"
    QTest::addColumn<bool>("toTray"); // hidden without a taskbar button
    QTest::addColumn<QString>("restoreBy"); // "taskbar", "double-click", "Restore"

    QTest::newRow("tray off: taskbar button stays") << false << true << "button" << false << "taskbar";
    QTest::newRow("tray off, title bar") << false << true << "title bar" << false << "taskbar";
    QTest::newRow("tray on: to the tray, double-click back")
        << true << true << "button" << true << "double-click";
    QTest::newRow("tray on: to the tray, Restore back") << true << true << "button" << true << "Restore";
    QTest::newRow("tray on, title bar: to the tray") << true << true << "title bar" << true << "double-click";
    QTest::newRow("tray on, no tray on the desktop: taskbar button stays")
        << true << false << "button" << false << "taskbar";
}

void TestFrame::windowStates()
{
    QFETCH(bool, trayOn);
    QFETCH(bool, trayOnDesktop);
    QFETCH(QString, minimiseBy);
    QFETCH(bool, toTray);
    QFETCH(QString, restoreBy);
    // The lambda captures the row's value, so systemTrayAvailable answers differently for each
    // row.
    TfrmTesmora::setSystemTrayCheck([trayOnDesktop] { return trayOnDesktop; });
    AppFixture app;
    app.settingsKey().writeBool(SettingNames::kSystemTray, trayOn);
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The icon's visibility follows the setting from start-up and must not change through minimise
    // and restore.
    QCOMPARE(window.RxTrayIcon1->isVisible(), trayOn);

    // The button calls showMinimized, while the title-bar path sets the state directly. Both reach
    // changeEvent as a WindowStateChange.
    if (minimiseBy == QLatin1String("button"))
        QTest::mouseClick(toolButton(window, "BtnMinim"), Qt::LeftButton);
    else
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
    QTRY_VERIFY(window.isMinimized());
    if (toTray) {
        QTRY_VERIFY(window.isHidden());
        QVERIFY(window.minimisedToTray());
    } else {
        // This waits long enough for the zero-delay hide to have run, had AppEventsMinimize queued
        // it.
        QTest::qWait(20);
        QVERIFY(window.isVisible());
        QVERIFY(!window.minimisedToTray());
    }
    QCOMPARE(window.RxTrayIcon1->isVisible(), trayOn);

    // showNormal stands for the taskbar button. The double-click signal is emitted as the platform
    // would emit it, so it reaches RxTrayIcon1DblClick and the default Restore action.
    if (restoreBy == QLatin1String("taskbar"))
        window.showNormal();
    else if (restoreBy == QLatin1String("double-click"))
        Q_EMIT window.RxTrayIcon1->activated(QSystemTrayIcon::DoubleClick);
    else
        trayItem(window, "Orvanta")->trigger();
    // These are checked at once, without QTRY, because every restore path acts synchronously.
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    QVERIFY(!window.minimisedToTray());
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.RxTrayIcon1->isVisible(), trayOn);
    // Nothing lags behind to hide the restored window.
    QTest::qWait(20);
    QVERIFY(window.isVisible());
}

void TestFrame::otherWindowsFollowMinimiseAndRestore_data()
{
    QTest::addColumn<bool>("trayOn");
    QTest::addColumn<QString>("restoreBy"); // "taskbar", "Restore"
    QTest::newRow("tray off, taskbar back") << false << "taskbar";
    QTest::newRow("tray off, Restore back") << false << "Restore";
    QTest::newRow("to the tray, Restore back") << true << "Restore";
}

void TestFrame::otherWindowsFollowMinimiseAndRestore()
{
    QFETCH(bool, trayOn);
    QFETCH(QString, restoreBy);
    // The tray is reported present in every row, so only trayOn decides whether the window goes to
    // the tray.
    TfrmTesmora::setSystemTrayCheck([] { return true; });
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    AppFixture app;
    TesmoraHelp tesmoraHelp;
    setHelp(&tesmoraHelp);
    app.settingsKey().writeBool(SettingNames::kSystemTray, trayOn);
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The help and the dialler are open beside the main window.
    QTest::mouseClick(toolButton(window, "BtnHelp"), Qt::LeftButton);
    QCOMPARE(visibleHelpWindows().size(), 1);
    QPointer<HelpWindow> help = visibleHelpWindows().front();
    PtyDialSettings settings(pty.devicePath());
    QPointer<TfrmDialer> dialer = new TfrmDialer(settings, QStringLiteral("5550100"), &window);
    dialer->setAttribute(Qt::WA_DeleteOnClose);
    dialer->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialer));
    // A window the user had minimised already stays down afterwards.
    QWidget parked;
    parked.setWindowTitle(QStringLiteral("parked"));
    // This window is minimised before BtnMinim, so minimiseOtherWindows skips it and
    // restoreOtherWindows never brings it back.
    parked.showMinimized();
    // Showing the other windows may have taken the focus, so the main window is made active again
    // before minimising.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(toolButton(window, "BtnMinim"), Qt::LeftButton);
    QTRY_VERIFY(window.isMinimized());
    if (trayOn) {
        // Nothing of the program is left on the screen or the taskbar.
        QTRY_VERIFY(window.isHidden());
        // The help window is hidden together with the main window, in the same zero-delay step of
        // AppEventsMinimize.
        QTRY_VERIFY(help->isHidden());
        QTRY_VERIFY(dialer->isHidden());
    } else {
        // Without the tray, the other windows are only minimised; they stay visible and keep their
        // taskbar buttons.
        QVERIFY(help->isMinimized());
        QVERIFY(dialer->isMinimized());
        QVERIFY(help->isVisible());
        QVERIFY(dialer->isVisible());
    }

    // showNormal goes through changeEvent's restore path. Restore calls leaveTray and
    // restoreAndRaise, which lead to the same restore of the other windows.
    if (restoreBy == QLatin1String("taskbar"))
        window.showNormal();
    else
        trayItem(window, "Orvanta")->trigger();
    QVERIFY(!window.isMinimized());
    // Both windows are held through QPointer, so one deleted on the way fails the first QVERIFY
    // instead of crashing.
    for (QWidget* other : { static_cast<QWidget*>(help.data()), static_cast<QWidget*>(dialer.data()) }) {
        QVERIFY(other);
        QVERIFY2(other->isVisible(), qPrintable(other->windowTitle()));
        QVERIFY2(!other->isMinimized(), qPrintable(other->windowTitle()));
    }
    QVERIFY(parked.isMinimized());
    // The main window comes back in front.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // A second round finds the same windows again, the closed one no more.
    help->close();
    // The closed help window is no longer visible, so this minimise collects only the dialler.
    QTest::mouseClick(toolButton(window, "BtnMinim"), Qt::LeftButton);
    QTRY_VERIFY(window.isMinimized());
    trayItem(window, "Orvanta")->trigger();
    QVERIFY(!window.isMinimized());
    QVERIFY(help->isHidden());
    QVERIFY(dialer->isVisible() && !dialer->isMinimized());
    dialer->close();
    setHelp(nullptr);
}

void TestFrame::trayIconSwitchedOffWhileInTheTray()
{
    TfrmTesmora::setSystemTrayCheck([] { return true; });
    AppFixture app;
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.setTrayIconShown(true); // as the options dialog does
    QTest::mouseClick(toolButton(window, "BtnMinim"), Qt::LeftButton);
    QTRY_VERIFY(window.isHidden());

    // Switching the icon off while in the tray makes setTrayIconShown call leaveTray and
    // showMinimized, so the window comes back minimised on the taskbar.
    window.setTrayIconShown(false);
    QVERIFY(!window.RxTrayIcon1->isVisible());
    QVERIFY(window.isVisible()); // its taskbar button is back
    QVERIFY(window.isMinimized());
    QVERIFY(!window.minimisedToTray());
    // This lets anything queued run, then checks that nothing hid the window again.
    QTest::qWait(20);
    QVERIFY(window.isVisible());

    window.showNormal();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

void TestFrame::singleClickOnTheTrayIconDoesNothing()
{
    TfrmTesmora::setSystemTrayCheck([] { return true; });
    AppFixture app;
    app.settingsKey().writeBool(SettingNames::kSystemTray, true);
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(toolButton(window, "BtnMinim"), Qt::LeftButton);
    QTRY_VERIFY(window.isHidden());
    // The activated handler acts only on DoubleClick, so Trigger and MiddleClick change nothing.
    Q_EMIT window.RxTrayIcon1->activated(QSystemTrayIcon::Trigger);
    Q_EMIT window.RxTrayIcon1->activated(QSystemTrayIcon::MiddleClick);
    QTest::qWait(20);
    QVERIFY(window.isHidden());
    // With Restore disabled, a double-click has no item to run.
    trayItem(window, "Orvanta")->setEnabled(false);
    // RxTrayIcon1DblClick checks whether the default action is enabled before triggering it, so
    // nothing runs.
    Q_EMIT window.RxTrayIcon1->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(window.isHidden());
}

void TestFrame::closeCommandsAsk_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fromTray"); // the window minimised to the tray first
    QTest::addColumn<bool>("answer");
    QTest::newRow("Close window, No") << "BtnClose" << false << false;
    QTest::newRow("Close window, Yes") << "BtnClose" << false << true;
    QTest::newRow("Exit, No") << "Exit1" << false << false;
    QTest::newRow("Exit, Yes") << "Exit1" << false << true;
    QTest::newRow("Exit from the tray, No") << "Exit1" << true << false;
    QTest::newRow("Exit from the tray, Yes") << "Exit1" << true << true;
}

void TestFrame::closeCommandsAsk()
{
    QFETCH(QString, command);
    QFETCH(bool, fromTray);
    QFETCH(bool, answer);
    TfrmTesmora::setSystemTrayCheck([] { return true; });
    AppFixture app;
    // The tray setting is on only in the rows that minimise to the tray first.
    app.settingsKey().writeBool(SettingNames::kSystemTray, fromTray);
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (fromTray) {
        QTest::mouseClick(toolButton(window, "BtnMinim"), Qt::LeftButton);
        QTRY_VERIFY(window.isHidden());
    }
    // Every row expects the same confirmation question below, and this is the answer it gets.
    app.messages.setNextAnswers({ answer });
    if (command == QLatin1String("BtnClose"))
        QTest::mouseClick(toolButton(window, "BtnClose"), Qt::LeftButton);
    else
        trayItem(window, "Exit1")->trigger();
    QCOMPARE(app.messages.texts(), QStringList { "Do you really wish to close the application?" });
    // The window is shown only when the answer was No and it was never hidden. A Yes closes it,
    // and from the tray it stays hidden either way.
    QCOMPARE(window.isVisible(), !answer && !fromTray);
    QCOMPARE(window.isHidden(), answer || fromTray);
    // A refused Exit1Click skips leaveTray, so the window still waits in the tray with the guard
    // engaged.
    if (!answer && fromTray)
        QVERIFY(window.minimisedToTray());
}

void TestFrame::marginGradientAndBevel()
{
    // The image is exactly the strip's size, so strip coordinates equal pixel coordinates.
    QImage image(TrayMenu::kMarginWidth, 200, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPalette palette;
    palette.setColor(QPalette::Dark, QColor(10, 20, 30));
    palette.setColor(QPalette::Light, QColor(240, 230, 220));
    {
        QPainter painter(&image);
        TrayMenu::PopupMenuDrawMargin(painter, image.rect(), palette);
    }
    // A tolerance of 3 per channel allows for rounding in the gradient.
    const auto near = [](QRgb pixel, const QColor& expected) {
        return qAbs(qRed(pixel) - expected.red()) <= 3 && qAbs(qGreen(pixel) - expected.green()) <= 3
            && qAbs(qBlue(pixel) - expected.blue()) <= 3;
    };
    // The top is white and the bottom is the end colour. x 26 is the gradient's last column in a
    // 30-pixel strip.
    QVERIFY(near(image.pixel(0, 0), Qt::white));
    QVERIFY(near(image.pixel(0, 199), QColor(51, 152, 203)));
    QVERIFY(near(image.pixel(26, 199), QColor(51, 152, 203)));
    for (const int y : { 0, 100, 199 }) {
        // Columns 28 and 29 are the bevel: exactly the palette's Dark and then Light, at the top,
        // middle and bottom.
        QCOMPARE(QColor(image.pixel(28, y)), QColor(10, 20, 30));
        QCOMPARE(QColor(image.pixel(29, y)), QColor(240, 230, 220));
    }
}

void TestFrame::marginNameReadsFromBottomToTop()
{
    QImage image(TrayMenu::kMarginWidth, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        TrayMenu::PopupMenuDrawMargin(painter, image.rect(), QPalette());
    }
    // These track the vertical extent of the maroon ink: the topmost and the bottommost row
    // holding any of it.
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isMaroon(image.pixel(x, y))) {
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    QVERIFY(bottom > 0);
    // It starts 5 pixels above the bottom edge and runs up the margin.
    QVERIFY(bottom <= 199 - 5);
    // Drawing starts 5 pixels above the bottom. The window of 7 more pixels allows for the first
    // glyph's side bearing.
    QVERIFY(bottom >= 199 - 12);
    const int length = bottom - top + 1;
    // Seven bold letters at 14 points span well over 50 pixels.
    QVERIFY2(length > 50, qPrintable(QString::number(length)));

    // The tops of the letters point to the left: the capital O, first and
    // lowest, reaches further left than the small letters after it.
    const auto leftmostInk = [&](int from, int to) {
        int left = image.width();
        for (int y = from; y <= to; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (isMaroon(image.pixel(x, y)))
                    left = qMin(left, x);
            }
        }
        return left;
    };
    // The lowest eighth holds only the capital. The band from two to five sevenths of the length
    // up holds only small letters.
    const int capital = leftmostInk(bottom - length / 8, bottom);
    const int small = leftmostInk(bottom - length * 5 / 7, bottom - length * 2 / 7);
    // The capital must reach at least 2 pixels further left, because the letters' tops point left
    // and the capital is taller.
    QVERIFY2(capital + 2 <= small, qPrintable(QStringLiteral("%1 %2").arg(capital).arg(small)));
}

void TestFrame::marginNameIsClippedWhenTheMenuIsShort()
{
    QImage image(60, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The strip is 40 pixels high, shorter than the name, and placed away from the image's origin,
    // so the clip must follow the given rectangle.
    const QRect margin(10, 60, TrayMenu::kMarginWidth, 40);
    {
        QPainter painter(&image);
        TrayMenu::PopupMenuDrawMargin(painter, margin, QPalette());
    }
    bool inkInside = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool painted = qAlpha(image.pixel(x, y)) != 0;
            // Outside the strip no pixel may carry any paint; inside, some maroon must remain
            // after clipping.
            if (!margin.contains(x, y))
                QVERIFY2(!painted, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            else if (isMaroon(image.pixel(x, y)))
                inkInside = true;
        }
    }
    QVERIFY(inkInside);
}

void TestFrame::menuItemsLeaveTheMarginFree()
{
    AppFixture app;
    TfrmTesmora& window = app.show();
    TrayMenu* menu = window.PopupMenu;
    // The menu is shown for real, so the style lays out the items and the panel frame is known.
    menu->popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QRect margin = menu->marginRect();
    QCOMPARE(margin.width(), 30);
    // The strip spans the menu within its frame. The allowance of 4 covers a frame of up to 2
    // pixels at the top and the bottom.
    QVERIFY(margin.height() >= menu->height() - 4);
    for (QAction* action : menu->actions())
        QVERIFY2(menu->actionGeometry(action).left() >= margin.right(), qPrintable(action->text()));
    const QImage shot = menu->grab().toImage();
    bool ink = false;
    // This searches the leftmost 30 columns of a grab of the shown menu for the name's ink.
    for (int y = 0; y < shot.height() && !ink; ++y)
        for (int x = 0; x < 30 && !ink; ++x)
            ink = isMaroon(shot.pixel(x, y));
    QVERIFY(ink);
    menu->close();
}

// QTEST_MAIN creates the QApplication that the widgets and event loops in these tests need.
QTEST_MAIN(TestFrame)
#include "tst_Frame.moc"
