/*
 * Checks that the title the X server holds for each window equals its caption, reading
 * _NET_WM_NAME through xcb. titleOnScreen queries that property. BoxTitle polls every 20 ms for a
 * modal QMessageBox, records its title once the box is exposed and answers it, so a test can
 * trigger a blocking box and go on. The case shows the main window, opens a TfrmDialer on a
 * pseudo-terminal, then swaps in real WidgetMessages to raise a close confirmation and a plain
 * message.
 */
#include "AppFixture.h"
#include "DialSettings.h"
#include "Program.h"
#include "PtyPair.h"
#include "TfrmDialer.h"
#include "WidgetMessages.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <xcb/xcb.h>

namespace {

// The title the X server holds for a window: what the window manager draws.
QString titleOnScreen(const QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Without the X11 interface, a placeholder text is returned, so the title comparison fails
    // visibly.
    if (!x11)
        return QStringLiteral("(not on X)");
    xcb_connection_t* connection = x11->connection();
    // The reply is malloc'd by xcb and freed with free. A failed lookup yields XCB_ATOM_NONE.
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return found;
    };
    const xcb_atom_t netWmName = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    // The length is counted in 32-bit units, so at most 4096 bytes of the UTF8_STRING title are
    // read.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(window->winId()), netWmName, utf8, 0, 1024),
        nullptr);
    if (!reply)
        return QStringLiteral("(no title)");
    const QString title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                            xcb_get_property_value_length(reply));
    free(reply);
    return title;
}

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

// The on-screen title of the next message box, which is then answered No.
class BoxTitle
{
public:
    BoxTitle()
    {
        m_timer.setInterval(20);
        // The timer is the connection's context, so the handler is disconnected when the BoxTitle
        // goes away.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Ticks with no modal message box, or one not yet exposed, are skipped.
            if (!box || !QTest::qWaitForWindowExposed(box))
                return;
            // The timer stops before the box is answered, so later ticks do nothing.
            m_timer.stop();
            title = titleOnScreen(box);
            // A box with a No button is answered No; any other box is accepted.
            if (QAbstractButton* no = box->button(QMessageBox::No))
                no->click();
            else
                box->accept();
        });
        m_timer.start();
    }
    QString title;

private:
    QTimer m_timer;
};

} // namespace

// Every window's title on the screen is exactly its caption, with nothing
// added by the platform. Needs a real X display (the test runs under Xvfb).
class TestWindowTitles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void titlesAreTheCaptions();
};

void TestWindowTitles::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display; run under xvfb-run with QT_QPA_PLATFORM=xcb");
    setUpApplication();
}

void TestWindowTitles::titlesAreTheCaptions()
{
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    AppFixture app;
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(titleOnScreen(&window), QStringLiteral("Orvanta Light"));

    PtyDialSettings settings(pty.devicePath());
    const QString number = QStringLiteral("5550100");
    // With WA_DeleteOnClose, close() deletes the dialer, and the QPointer becomes null instead of
    // dangling.
    QPointer<TfrmDialer> dialer = new TfrmDialer(settings, number, &window);
    dialer->setAttribute(Qt::WA_DeleteOnClose);
    dialer->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialer));
    // The caption begins with two spaces, and the comparison keeps them.
    QCOMPARE(titleOnScreen(dialer), QStringLiteral("  Connecting..."));
    dialer->close();

    WidgetMessages real;
    // Real message boxes are installed so they actually appear on screen. Each BoxTitle is created
    // before the call that blocks in a box.
    setMessages(&real);
    {
        BoxTitle confirmation;
        // The confirmation is answered No, so close() returns false and its box's title is
        // recorded.
        QVERIFY(!window.close());
        QCOMPARE(confirmation.title, QStringLiteral("Confirm"));
    }
    {
        BoxTitle plain;
        real.showMessage(QStringLiteral("Field is empty!"));
        QCOMPARE(plain.title, QStringLiteral("Orvanta Light"));
    }
    // The fixture's collector is put back so later code does not use the real boxes.
    setMessages(&app.messages);
}

QTEST_MAIN(TestWindowTitles)
#include "tst_WindowTitles.moc"
