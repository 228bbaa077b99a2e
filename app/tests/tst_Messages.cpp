#include "AppFixture.h"
#include "DialSettings.h"
#include "Guard.h"
#include "PluginSequences.h"
#include "PtyPair.h"
#include "SettingsHive.h"
#include "TSplashForm.h"
#include "TfrmDialer.h"
#include "UserError.h"
#include "WidgetMessages.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// What a message box looked like while it was up, and whether it was seen.
struct BoxSeen
{
    bool seen = false;
    QString title;
    QString text;
    bool active = false;
    bool modal = false;
    bool staysOnTop = false;
    int width = 0;
    // Other windows still shown, with whether each claims to stay on top.
    QStringList visibleOthers;
    QStringList othersOnTop;
};

// Watches for the next message box, records it once it is the active window
// and answers it with `button`. Runs from the box's own event loop.
class BoxWatcher
{
public:
    explicit BoxWatcher(QMessageBox::StandardButton button)
        : m_button(button)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
        m_timer.start();
    }

    const BoxSeen& seen() const { return m_seen; }

private:
    void poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        m_timer.stop();
        m_seen.seen = true;
        m_seen.title = box->windowTitle();
        m_seen.text = box->text();
        m_seen.active = QTest::qWaitForWindowActive(box);
        m_seen.modal = box->isModal();
        m_seen.staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        m_seen.width = box->width();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window == box || !window->isVisible())
                continue;
            m_seen.visibleOthers.append(window->objectName());
            if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
                m_seen.othersOnTop.append(window->objectName());
        }
        if (QAbstractButton* answer = box->button(m_button))
            answer->click();
        else
            box->reject();
    }

    QMessageBox::StandardButton m_button;
    QTimer m_timer;
    BoxSeen m_seen;
};

// Real message boxes for the length of a test.
class RealMessages
{
public:
    RealMessages() { setMessages(&m_messages); }
    ~RealMessages() { setMessages(nullptr); }
    RealMessages(const RealMessages&) = delete;
    RealMessages& operator=(const RealMessages&) = delete;

private:
    WidgetMessages m_messages;
};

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

} // namespace

// No message may open where the user cannot see it: not under the splash
// while the program starts, not behind the dialler while a call is up, and
// never with its title cut.
class TestMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageWhileSplashIsUpIsOnTop_data();
    void messageWhileSplashIsUpIsOnTop();
    void closeConfirmationDuringCallIsInFront();
    void boxShowsItsWholeTitle_data();
    void boxShowsItsWholeTitle();
};

void TestMessages::messageWhileSplashIsUpIsOnTop_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::newRow("damaged settings file") << "settings"
                                           << "The settings file";
    QTest::newRow("library that is not a plug-in") << "plugin"
                                                   << "dll is not identified.";
    QTest::newRow("default error box") << "error"
                                       << "Disk full.";
}

void TestMessages::messageWhileSplashIsUpIsOnTop()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    RealMessages real;
    QTemporaryDir folder;
    TSplashForm splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));

    BoxWatcher watcher(QMessageBox::Ok);
    if (source == QLatin1String("settings")) {
        const QString path = folder.filePath(QStringLiteral("user.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ this is not JSON");
        file.close();
        SettingsHive hive(path);
    } else if (source == QLatin1String("plugin")) {
        const QString path = folder.filePath(QStringLiteral("noname.so"));
        QVERIFY(QFile::copy(QStringLiteral(PROBE_DIR "/noname.so"), path));
        QVERIFY(!identifyPlugin(path, PluginVersionQuery::Skip));
    } else {
        guarded([] { throw UserError(QStringLiteral("Disk full.")); });
    }

    const BoxSeen& seen = watcher.seen();
    QVERIFY2(seen.seen, "no message box was shown");
    QVERIFY2(seen.text.startsWith(text), qPrintable(seen.text));
    QVERIFY(seen.active);
    QVERIFY(seen.modal);
    // Nothing of the program is left above the box: the splash is down.
    QVERIFY2(!seen.visibleOthers.contains(splash.objectName()), qPrintable(seen.visibleOthers.join(u',')));
    QVERIFY(seen.othersOnTop.isEmpty());
    QVERIFY(!splash.isVisible());
}

void TestMessages::closeConfirmationDuringCallIsInFront()
{
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    AppFixture app;
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    RealMessages real;

    PtyDialSettings settings(pty.devicePath());
    const QString number = QStringLiteral("5550100");
    QPointer<TfrmDialer> dialer = new TfrmDialer(settings, number, &window);
    dialer->setAttribute(Qt::WA_DeleteOnClose);
    dialer->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialer));
    QVERIFY(dialer->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The user goes back to the main window and closes it.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BoxWatcher watcher(QMessageBox::No);
    QVERIFY(!window.close());

    const BoxSeen& seen = watcher.seen();
    QVERIFY2(seen.seen, "no confirmation was shown");
    QCOMPARE(seen.text, QStringLiteral("Do you really wish to close the application?"));
    QCOMPARE(seen.title, QStringLiteral("Confirm"));
    QVERIFY(seen.active);
    // The dialler stays on top of everything, so the box must as well.
    QVERIFY(seen.othersOnTop.contains(dialer->objectName()));
    QVERIFY(seen.staysOnTop);
    QVERIFY(window.isVisible());
    if (dialer)
        dialer->close();
}

void TestMessages::boxShowsItsWholeTitle_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain message") << "message"
                                   << "Orvanta Light";
    QTest::newRow("error box") << "errorbox"
                               << "Orvanta Light";
    QTest::newRow("information") << "information"
                                 << "Information";
    QTest::newRow("confirmation") << "confirm"
                                  << "Confirm";
}

void TestMessages::boxShowsItsWholeTitle()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    RealMessages real;
    BoxWatcher watcher(QMessageBox::Ok);
    // The shortest messages make the narrowest boxes.
    const QString text = QStringLiteral("Ok.");
    if (kind == QLatin1String("message"))
        messages().showMessage(text);
    else if (kind == QLatin1String("errorbox"))
        messages().showError(text);
    else if (kind == QLatin1String("information"))
        messages().showTyped(Messages::Kind::Information, text);
    else
        messages().confirm(text);
    const BoxSeen& seen = watcher.seen();
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, title);
    // Bold title text plus the frame's icon and three buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int titleText = QFontMetrics(bold).horizontalAdvance(title);
    QVERIFY2(seen.width >= titleText + 3 * 32 + 24,
             qPrintable(QStringLiteral("box %1 px, title %2 px").arg(seen.width).arg(titleText)));
}

QTEST_MAIN(TestMessages)
#include "tst_Messages.moc"
