/*
 * Exercises DialRequest and the TfrmDialer dialog end to end over a real pseudo-terminal. Each
 * test gets a fresh PtyPair, whose device path is the configured port, and a FakeModem reading and
 * answering at its far end. A scripted probe gives the modem lines, fake settings count their
 * reads, and FakeMessages records what is shown. Tests dial, push modem replies through receive(),
 * run the redial timer by hand with fire() instead of waiting 2000 ms, then inspect the bytes the
 * modem got and the dialog's widgets, found by object name. cleanup() tears down in an order that
 * lets deferred dialog deletions run while the line still exists.
 */
#include "BlinkLabel.h"
#include "DeviceIsFree.h"
#include "DialRequest.h"
#include "DialSettings.h"
#include "FakeMessages.h"
#include "FakeModem.h"
#include "FakeModemProbe.h"
#include "PtyPair.h"
#include "SerialPort.h"
#include "TfrmDialer.h"
#include "UserError.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// The getters are const, so reads is mutable. Both getters count, which lets a test prove settings
// were never read. failing makes port() throw the UserError an unreadable setting gives.
class FakeDialSettings final : public DialSettings
{
public:
    std::optional<QString> port() const override
    {
        ++reads;
        if (failing)
            throw UserError(QStringLiteral("Invalid data type for 'Port'"));
        return portValue;
    }
    std::optional<int> dialMode() const override
    {
        ++reads;
        return modeValue;
    }

    std::optional<QString> portValue;
    std::optional<int> modeValue;
    bool failing = false;
    mutable int reads = 0;
};

// One case for each outcome the readiness probe can reach before a dialog is opened.
enum class ProbeCase
{
    CtsOnly,
    DsrOnly,
    Neither,
    LinesUnreadable,
    DeviceMissing,
    DeviceHeld
};

// Runs a timer's handlers as its expiry would, without waiting for it.
bool fire(QTimer* timer)
{
    // Returns false when the timer is null or not running, so QVERIFY(!fire(...)) proves a redial
    // is no longer armed. Invoking the timeout signal runs the connected handlers at once, in this
    // thread.
    return timer && timer->isActive() && QMetaObject::invokeMethod(timer, "timeout");
}

// The reply framed as a modem sends it, with CR LF on both sides of the word.
const QByteArray kBusy = QByteArrayLiteral("\r\nBUSY\r\n");

} // namespace

// Compares everything the modem has received with expected, once that many
// bytes have reached it.
#define COMPARE_SENT(expected)                                                                               \
    do {                                                                                                     \
        const QByteArray expectedBytes = (expected);                                                         \
        m_modem->waitForReceived(expectedBytes.size());                                                      \
        QCOMPARE(m_modem->received(), expectedBytes);                                                        \
    } while (false)

// Registers the enum so that QTest::addColumn and QFETCH can carry it through the data table.
Q_DECLARE_METATYPE(ProbeCase)

// The dial request and the dialler dialog over a real pseudo-terminal, with a
// fake modem at its far end and the readiness probe's modem lines scripted.
class DialerDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void invalidNumberTouchesNothing_data();
    void invalidNumberTouchesNothing();
    void probeDecides_data();
    void probeDecides();
    void absentPortProbesFirstPort();
    void unreadableSettingsReported();
    void dialCommand_data();
    void dialCommand();
    void dialogWindow();
    void dialogTexts_data();
    void dialogTexts();
    void blinkingWhileDialling();
    void busyRecognition_data();
    void busyRecognition();
    void redialAfterBusy();
    void endlessRedials();
    void busyWithRedialClearedWaits();
    void clearingBoxKeepsArmedRedial();
    void recheckingBoxRedials_data();
    void recheckingBoxRedials();
    void secondRequestWhileOpen();
    void newDialogAfterClose();
    void talkHandsOverToHandset();
    void busyAfterTalkIsSteadyRed();
    void cancelAfterTalkSendsNothing();
    void cancelDisarmsRedial();
    void escapeCancels();
    void portTakenBeforeShowing();
    void deviceVanishesMidSession();
    void redialAfterDeviceVanished();
    void lostLineShowsOneMessage_data();
    void lostLineShowsOneMessage();
    void endingRequestReleasesPort();

private:
    // Null while no session is open. The widget helpers below dereference it, so they are only
    // used after a successful dial.
    TfrmDialer* dialog() const { return m_request->dialog(); }
    BlinkLabel* laPhone() const { return dialog()->findChild<BlinkLabel*>(QStringLiteral("laPhone")); }
    QCheckBox* cbRedial() const { return dialog()->findChild<QCheckBox*>(QStringLiteral("cbRedial")); }
    QPushButton* btTalk() const { return dialog()->findChild<QPushButton*>(QStringLiteral("btTalk")); }
    QPushButton* btCancel() const { return dialog()->findChild<QPushButton*>(QStringLiteral("btCancel")); }
    QTimer* redialTimer() const { return dialog()->findChild<QTimer*>(QStringLiteral("Timer1")); }
    SerialPort* comPort() const { return dialog()->findChild<SerialPort*>(QStringLiteral("ComPort")); }

    // Sends a chunk from the modem and waits until the dialog has handled it.
    bool receive(const QByteArray& chunk);
    // True only when a visible dialog exists and nothing was shown. Any shown text is logged
    // first, so a failing QVERIFY(dial()) explains itself.
    bool dial(const QString& text = QStringLiteral("555-1234"));
    // The state ComPortAfterOpen leaves: "Dialing " plus the number, blinking blue, Talk enabled.
    bool inDialing(const QString& number) const;
    bool inBusy() const;
    // Checks every effect of ComPortLost, including the stopped redial timer and the closed port,
    // while Cancel stays usable.
    bool inLineLost() const;

    std::unique_ptr<FakeMessages> m_messages;
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<FakeModem> m_modem;
    FakeDialSettings m_settings;
    FakeModemProbe m_probe;
    std::unique_ptr<DialRequest> m_request;
};

void DialerDialogTest::init()
{
    m_messages = std::make_unique<FakeMessages>();
    m_pty = std::make_unique<PtyPair>();
    QVERIFY2(m_pty->isValid(), qPrintable(m_pty->errorString()));
    m_modem = std::make_unique<FakeModem>(*m_pty);
    // Reassigning resets reads, failing and the mode, so no test inherits another's settings.
    m_settings = FakeDialSettings();
    m_settings.portValue = m_pty->devicePath();
    // Every test starts from a ready probe with CTS up and DSR down, unless it scripts otherwise.
    m_probe.lines = ModemLines { true, false };
    m_probe.probed.clear();
    m_request = std::make_unique<DialRequest>(m_settings, m_probe, nullptr);
}

void DialerDialogTest::cleanup()
{
    m_request.reset();
    // Lets deferred deletions of closed dialogs run while the line exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The modem was built on the pty pair, so it is destroyed before the pair.
    m_modem.reset();
    m_pty.reset();
    m_messages.reset();
}

bool DialerDialogTest::receive(const QByteArray& chunk)
{
    // The spy exists before the chunk is sent, so a quickly emitted rxChar is not missed. wait()
    // returns false after its default five seconds.
    QSignalSpy rx(comPort(), &SerialPort::rxChar);
    m_modem->send(chunk);
    return rx.wait();
}

bool DialerDialogTest::dial(const QString& text)
{
    m_request->dialPhone(text);
    if (!m_messages->texts().isEmpty())
        qWarning("Shown: %s", qPrintable(m_messages->texts().join(u'|')));
    return dialog() && dialog()->isVisible() && m_messages->texts().isEmpty();
}

bool DialerDialogTest::inDialing(const QString& number) const
{
    return laPhone()->text() == QStringLiteral("Dialing ") + number && laPhone()->isBlinking()
        && laPhone()->blinkColor() == QColor(Qt::blue) && btTalk()->isEnabled();
}

bool DialerDialogTest::inBusy() const
{
    return laPhone()->text() == QLatin1String("BUSY") && laPhone()->blinkColor() == QColor(Qt::red)
        && !btTalk()->isEnabled();
}

bool DialerDialogTest::inLineLost() const
{
    return laPhone()->text() == QLatin1String("Modem disconnected") && !laPhone()->isBlinking()
        && laPhone()->blinkColor() == QColor(Qt::red) && !btTalk()->isEnabled() && !cbRedial()->isEnabled()
        && btCancel()->isEnabled() && !redialTimer()->isActive() && !comPort()->connected();
}

void DialerDialogTest::invalidNumberTouchesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("letters only") << "Reception";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("empty") << "";
    QTest::newRow("signs without digits") << "+() -";
}

void DialerDialogTest::invalidNumberTouchesNothing()
{
    QFETCH(QString, text);
    // Validation comes first: each invalid text yields one plain message and no settings read,
    // probe, dialog or stored number.
    m_request->dialPhone(text);

    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown().at(0).kind, QStringLiteral("message"));
    QCOMPARE(m_messages->shown().at(0).text, QStringLiteral("Invalid phone number."));
    QCOMPARE(m_settings.reads, 0);
    QVERIFY(m_probe.probed.isEmpty());
    QVERIFY(!dialog());
    QVERIFY(m_request->phoneToDial().isEmpty());
}

void DialerDialogTest::probeDecides_data()
{
    QTest::addColumn<ProbeCase>("probeCase");
    QTest::addColumn<QString>("message");

    QTest::newRow("CTS only is ready") << ProbeCase::CtsOnly << "";
    QTest::newRow("DSR only is ready") << ProbeCase::DsrOnly << "";
    QTest::newRow("neither") << ProbeCase::Neither << "Modem is not ready.";
    QTest::newRow("status unreadable") << ProbeCase::LinesUnreadable << "Unable to get your modem status.";
    QTest::newRow("device missing") << ProbeCase::DeviceMissing << "Unable to open /dev/nonexistent-modem";
    // The %1 is filled with the pty's device path in the DeviceHeld branch below.
    QTest::newRow("device held") << ProbeCase::DeviceHeld << "Unable to open %1";
}

void DialerDialogTest::probeDecides()
{
    QFETCH(ProbeCase, probeCase);
    QFETCH(QString, message);

    // Declared outside the switch so that, in the DeviceHeld case, it keeps the device open
    // through dialPhone.
    SerialPort otherSession;
    switch (probeCase) {
    case ProbeCase::CtsOnly:
        m_probe.lines = ModemLines { true, false };
        break;
    case ProbeCase::DsrOnly:
        m_probe.lines = ModemLines { false, true };
        break;
    case ProbeCase::Neither:
        m_probe.lines = ModemLines { false, false };
        break;
    case ProbeCase::LinesUnreadable:
        // A pseudo-terminal really has no modem lines to read.
        m_probe.lines.reset();
        break;
    case ProbeCase::DeviceMissing:
        m_settings.portValue = QStringLiteral("/dev/nonexistent-modem");
        break;
    case ProbeCase::DeviceHeld:
        otherSession.setPortName(m_pty->devicePath());
        otherSession.open();
        message = message.arg(m_pty->devicePath());
        break;
    }

    m_request->dialPhone(QStringLiteral("555-1234"));

    QCOMPARE(m_probe.probed.size(), 1);
    // The probe always runs on the stripped number: "555-1234" is stored as "5551234" whatever the
    // probe decides.
    QCOMPARE(m_request->phoneToDial(), QStringLiteral("5551234"));
    if (message.isEmpty()) {
        QVERIFY2(m_messages->shown().isEmpty(), qPrintable(m_messages->texts().join(u'|')));
        QVERIFY(dialog());
        QVERIFY(dialog()->isVisible());
        // The probe let go of the device before the dialog opened it.
        QVERIFY(comPort()->connected());
        // No modeValue is set, so the dialog's pulse default gives ATDP.
        COMPARE_SENT("ATDP 5551234\r\n");
    } else {
        QCOMPARE(m_messages->shown().size(), 1);
        QCOMPARE(m_messages->shown().at(0).kind, QStringLiteral("message"));
        QCOMPARE(m_messages->shown().at(0).text, message);
        QVERIFY(!dialog());
        // receivedWhenQuiet waits for the line to fall silent, so an empty result proves nothing
        // was written at all.
        QCOMPARE(m_modem->receivedWhenQuiet(), QByteArray());
    }
}

void DialerDialogTest::absentPortProbesFirstPort()
{
    FakeModemProbe probe;
    probe.status = FakeModemProbe::absent();
    m_settings.portValue.reset();
    DialRequest request(m_settings, probe, nullptr);

    request.dialPhone(QStringLiteral("5551234"));

    // With no port setting, the probe is pointed at /dev/ttyS0 while the message names COM1, the
    // dialog's default port.
    QCOMPARE(probe.probed, QStringList { QStringLiteral("/dev/ttyS0") });
    QCOMPARE(m_messages->texts(), QStringList { QStringLiteral("Unable to open COM1") });
}

void DialerDialogTest::unreadableSettingsReported()
{
    m_settings.failing = true;
    m_request->dialPhone(QStringLiteral("5551234"));

    // The thrown UserError text reaches the error box, not the plain message, and ends the request
    // before any probing.
    QCOMPARE(m_messages->errors(), QStringList { QStringLiteral("Invalid data type for 'Port'") });
    QVERIFY(m_probe.probed.isEmpty());
    QVERIFY(!dialog());
}

void DialerDialogTest::dialCommand_data()
{
    QTest::addColumn<QVariant>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("no mode setting dials pulse")
        << QVariant() << "555-1234" << QByteArray("ATDP 5551234\r\n");
    QTest::newRow("pulse") << QVariant(0) << "(555) 12 34" << QByteArray("ATDP 5551234\r\n");
    QTest::newRow("tone") << QVariant(1) << "123" << QByteArray::fromHex("41544454203132330d0a");
    QTest::newRow("tone, commas only") << QVariant(1) << ",,," << QByteArray("ATDT ,,,\r\n");
    // Commas survive as dial pauses while blanks and dashes go: "9, 555-1234" becomes "9,5551234".
    QTest::newRow("tone, pause after prefix")
        << QVariant(1) << "9, 555-1234" << QByteArray("ATDT 9,5551234\r\n");
    // Modes outside 0 and 1 send nothing, yet the dialog still enters the dialling state, as the
    // inDialing check below shows.
    QTest::newRow("no method chosen") << QVariant(-1) << "5551234" << QByteArray();
    QTest::newRow("unknown method") << QVariant(2) << "5551234" << QByteArray();
}

void DialerDialogTest::dialCommand()
{
    QFETCH(QVariant, mode);
    QFETCH(QString, text);
    QFETCH(QByteArray, sent);
    // An invalid QVariant leaves modeValue unset, so the settings report no mode at all.
    if (mode.isValid())
        m_settings.modeValue = mode.toInt();

    QVERIFY(dial(text));

    // An empty expectation cannot be awaited by byte count, so the test waits for silence instead.
    if (sent.isEmpty())
        QCOMPARE(m_modem->receivedWhenQuiet(), sent);
    else
        COMPARE_SENT(sent);
    QVERIFY(inDialing(m_request->phoneToDial()));
    QVERIFY(comPort()->connected());
}

void DialerDialogTest::dialogWindow()
{
    QVERIFY(dial());
    TfrmDialer* window = dialog();

    QCOMPARE(window->windowTitle(), QStringLiteral("  Connecting..."));
    QVERIFY(!window->isModal());
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    // The dialog's flags customise the window with only a title, so none of the frame buttons or
    // the system menu may appear.
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    const QPoint screenCentre = window->screen()->availableGeometry().center();
    // Two pixels of slack allow for rounding when the frame is centred on the available area.
    QVERIFY((window->frameGeometry().center() - screenCentre).manhattanLength() <= 2);

    QVERIFY(laPhone()->font().bold());
    QCOMPARE(laPhone()->font().pixelSize(), 13);
    QCOMPARE(laPhone()->fontColor(), QColor(Qt::white));
    QVERIFY(cbRedial()->font().bold());
    QVERIFY(dialog()->findChild<QWidget*>(QStringLiteral("Toolbar"))->isAncestorOf(btTalk()));
    QVERIFY(dialog()->findChild<QWidget*>(QStringLiteral("Toolbar"))->isAncestorOf(btCancel()));
}

void DialerDialogTest::dialogTexts_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("redial box") << "cbRedial" << QByteArray("text") << QVariant("Redial if busy");
    QTest::newRow("redial box checked") << "cbRedial" << QByteArray("checked") << QVariant(true);
    QTest::newRow("talk") << "btTalk" << QByteArray("text") << QVariant("Talk");
    QTest::newRow("talk hint") << "btTalk" << QByteArray("toolTip")
                               << QVariant("Lift the receiver and click to talk");
    QTest::newRow("cancel") << "btCancel" << QByteArray("text") << QVariant("Cancel");
    QTest::newRow("cancel hint") << "btCancel" << QByteArray("toolTip")
                                 << QVariant("Click to disconnect and replace the receiver");
    QTest::newRow("redial interval") << "Timer1" << QByteArray("interval") << QVariant(2000);
    QTest::newRow("redial once per arming") << "Timer1" << QByteArray("singleShot") << QVariant(true);
    QTest::newRow("redial not armed") << "Timer1" << QByteArray("active") << QVariant(false);
    // blinkTimer belongs to the BlinkLabel; findChild searches recursively, so the dialog finds
    // it.
    QTest::newRow("blink phase") << "blinkTimer" << QByteArray("interval") << QVariant(700);
}

void DialerDialogTest::dialogTexts()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QVERIFY(dial());

    const QObject* child = dialog()->findChild<QObject*>(object);
    QVERIFY(child);
    QCOMPARE(child->property(property.constData()), value);
}

void DialerDialogTest::blinkingWhileDialling()
{
    QVERIFY(dial());
    auto* phase = laPhone()->findChild<QTimer*>(QStringLiteral("blinkTimer"));

    // The label starts in its white font colour, and each phase toggles between white and the
    // blink colour: white, blue, white.
    QCOMPARE(laPhone()->shownColor(), QColor(Qt::white));
    QVERIFY(fire(phase));
    QCOMPARE(laPhone()->shownColor(), QColor(Qt::blue));
    QVERIFY(fire(phase));
    QCOMPARE(laPhone()->shownColor(), QColor(Qt::white));
    QCOMPARE(laPhone()->palette().color(laPhone()->foregroundRole()), QColor(Qt::white));

    QVERIFY(receive(kBusy));
    QVERIFY(fire(phase));
    // "BUSY" switches the blink colour to red, so the next blink phase paints the label red.
    QCOMPARE(laPhone()->shownColor(), QColor(Qt::red));
    QCOMPARE(laPhone()->palette().color(laPhone()->foregroundRole()), QColor(Qt::red));
}

void DialerDialogTest::busyRecognition_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<bool>("busy");

    QTest::newRow("reply line") << QList<QByteArray> { kBusy } << true;
    QTest::newRow("bare word") << QList<QByteArray> { "BUSY" } << true;
    QTest::newRow("inside a longer line") << QList<QByteArray> { "\r\nLINE BUSY, TRY LATER\r\n" } << true;
    QTest::newRow("NUL bytes inside") << QList<QByteArray> { QByteArray("BU\0\0SY", 6) } << true;
    QTest::newRow("after other replies") << QList<QByteArray> { "\r\nOK\r\n", kBusy } << true;
    // Both split rows stay not busy because the dialog judges each chunk on its own, so "BU" and
    // "SY" never meet.
    QTest::newRow("split over two chunks") << QList<QByteArray> { "\r\nBU", "SY\r\n" } << false;
    QTest::newRow("split before last letter") << QList<QByteArray> { "BUS", "Y" } << false;
    QTest::newRow("lower case") << QList<QByteArray> { "\r\nbusy\r\n" } << false;
    QTest::newRow("capitalised") << QList<QByteArray> { "\r\nBusy\r\n" } << false;
    QTest::newRow("OK") << QList<QByteArray> { "\r\nOK\r\n" } << false;
    QTest::newRow("NO CARRIER") << QList<QByteArray> { "\r\nNO CARRIER\r\n" } << false;
    QTest::newRow("garbage") << QList<QByteArray> { QByteArray("\xff\xfe\x01\x80", 4) } << false;
}

void DialerDialogTest::busyRecognition()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(bool, busy);
    QVERIFY(dial());

    for (const QByteArray& chunk : chunks)
        QVERIFY(receive(chunk));

    QCOMPARE(inBusy(), busy);
    QCOMPARE(inDialing(QStringLiteral("5551234")), !busy);
    QCOMPARE(redialTimer()->isActive(), busy);
    // Replies are read, never answered.
    QCOMPARE(m_modem->receivedWhenQuiet(), QByteArray("ATDP 5551234\r\n"));
}

void DialerDialogTest::redialAfterBusy()
{
    m_settings.modeValue = 1;
    QVERIFY(dial());
    QVERIFY(receive(kBusy));
    QVERIFY(inBusy());

    // The timer's handler closes and reopens the port, and reopening sends the dial command again,
    // here ATDT for tone.
    QVERIFY(fire(redialTimer()));

    QVERIFY(!redialTimer()->isActive());
    QVERIFY(m_modem->waitForCommands(2));
    QCOMPARE(m_modem->commands(), (QList<QByteArray> { "ATDT 5551234\r\n", "ATDT 5551234\r\n" }));
    QVERIFY(inDialing(QStringLiteral("5551234")));
    QVERIFY(m_messages->shown().isEmpty());
}

void DialerDialogTest::endlessRedials()
{
    constexpr int kAttempts = 8;
    // The modem answers each of eight dial commands with "BUSY". The loop fires seven redials, and
    // the last check finds the redial armed again after the eighth.
    m_modem->setReplies(QList<QByteArray>(kAttempts, kBusy));
    QVERIFY(dial());

    for (int attempt = 1; attempt < kAttempts; ++attempt) {
        // Polled, because the "BUSY" answering a redial arrives some time after the command is
        // sent.
        QTRY_VERIFY(redialTimer()->isActive());
        QVERIFY(inBusy());
        QVERIFY(fire(redialTimer()));
        QVERIFY(m_modem->waitForCommands(attempt + 1));
        QCOMPARE(m_modem->commands().size(), attempt + 1);
    }
    QTRY_VERIFY(redialTimer()->isActive());
    QCOMPARE(m_modem->commands(), QList<QByteArray>(kAttempts, "ATDP 5551234\r\n"));
}

void DialerDialogTest::busyWithRedialClearedWaits()
{
    QVERIFY(dial());
    // With the box cleared before any "BUSY", the reply arms nothing; checking the box again arms
    // the redial directly.
    cbRedial()->click();
    QVERIFY(!cbRedial()->isChecked());

    QVERIFY(receive(kBusy));
    QVERIFY(inBusy());
    QVERIFY(!redialTimer()->isActive());

    cbRedial()->click();
    QVERIFY(fire(redialTimer()));
    QVERIFY(m_modem->waitForCommands(2));
    QCOMPARE(m_modem->commands().size(), 2);
    QVERIFY(inDialing(QStringLiteral("5551234")));
}

void DialerDialogTest::clearingBoxKeepsArmedRedial()
{
    QVERIFY(dial());
    QVERIFY(receive(kBusy));
    QVERIFY(redialTimer()->isActive());

    // Clearing the box does not stop a running timer, so the redial still fires once.
    cbRedial()->click();
    QVERIFY(!cbRedial()->isChecked());

    QVERIFY(fire(redialTimer()));
    QVERIFY(m_modem->waitForCommands(2));
    QCOMPARE(m_modem->commands().size(), 2);
    // The box stays cleared, so the next "BUSY" is final.
    QVERIFY(receive(kBusy));
    QVERIFY(inBusy());
    QVERIFY(!redialTimer()->isActive());
}

void DialerDialogTest::recheckingBoxRedials_data()
{
    QTest::addColumn<bool>("talkFirst");
    QTest::newRow("while dialling") << false;
    QTest::newRow("while talking") << true;
}

void DialerDialogTest::recheckingBoxRedials()
{
    QFETCH(bool, talkFirst);
    QVERIFY(dial());
    // Checking the box arms a redial even when no "BUSY" came, also after Talk; the sent bytes
    // then include the ATH from Talk between the two dial commands.
    if (talkFirst)
        QTest::mouseClick(btTalk(), Qt::LeftButton);

    cbRedial()->click();
    QVERIFY(!redialTimer()->isActive());
    cbRedial()->click();
    QVERIFY(fire(redialTimer()));

    QByteArray expected = "ATDP 5551234\r\n";
    if (talkFirst)
        expected += "ATH\r\n";
    expected += "ATDP 5551234\r\n";
    COMPARE_SENT(expected);
    QVERIFY(inDialing(QStringLiteral("5551234")));
}

void DialerDialogTest::secondRequestWhileOpen()
{
    QVERIFY(dial(QStringLiteral("555-1234")));
    TfrmDialer* first = dialog();

    // A second request while a dialog is open probes nothing and opens nothing. It only replaces
    // the stored number, which the dialog reads at its next port opening, so the redial below
    // dials 1777888 while the label still shows the first number.
    m_request->dialPhone(QStringLiteral("+1 (777) 888"));

    QCOMPARE(dialog(), first);
    QCOMPARE(m_probe.probed.size(), 1);
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(m_request->phoneToDial(), QStringLiteral("1777888"));
    QCOMPARE(m_modem->receivedWhenQuiet(), QByteArray("ATDP 5551234\r\n"));
    QCOMPARE(laPhone()->text(), QStringLiteral("Dialing 5551234"));

    // An invalid request changes nothing of the open session.
    m_request->dialPhone(QStringLiteral("n/a"));
    QCOMPARE(m_messages->texts(), QStringList { QStringLiteral("Invalid phone number.") });
    QCOMPARE(m_request->phoneToDial(), QStringLiteral("1777888"));

    QVERIFY(receive(kBusy));
    QVERIFY(fire(redialTimer()));
    QVERIFY(m_modem->waitForCommands(2));
    QCOMPARE(m_modem->commands(), (QList<QByteArray> { "ATDP 5551234\r\n", "ATDP 1777888\r\n" }));
    QVERIFY(inDialing(QStringLiteral("1777888")));
}

void DialerDialogTest::newDialogAfterClose()
{
    QVERIFY(dial());
    QPointer<TfrmDialer> first = dialog();
    // The box is cleared in the first dialog only; the new dialog starts checked again, as the
    // check below shows.
    cbRedial()->click();
    QTest::mouseClick(btCancel(), Qt::LeftButton);
    QVERIFY(!m_request->dialog());
    // Polled, because the closed dialog is deleted later by a deferred deletion.
    QTRY_VERIFY(first.isNull());

    // Settings are read afresh for the new session.
    m_settings.modeValue = 1;
    QVERIFY(dial(QStringLiteral("42")));

    QCOMPARE(m_probe.probed.size(), 2);
    QVERIFY(cbRedial()->isChecked());
    QVERIFY(m_modem->waitForCommands(2));
    QCOMPARE(m_modem->commands(), (QList<QByteArray> { "ATDP 5551234\r\n", "ATDT 42\r\n" }));
}

void DialerDialogTest::talkHandsOverToHandset()
{
    QVERIFY(dial());
    QTest::mouseClick(btTalk(), Qt::LeftButton);

    COMPARE_SENT(QByteArray("ATDP 5551234\r\n") + QByteArray::fromHex("4154480d0a"));
    QVERIFY(!btTalk()->isEnabled());
    QCOMPARE(laPhone()->text(), QStringLiteral("Talking..."));
    QVERIFY(!laPhone()->isBlinking());
    QCOMPARE(laPhone()->shownColor(), QColor(Qt::blue));
    QVERIFY(comPort()->connected());
    QVERIFY(m_messages->shown().isEmpty());
}

void DialerDialogTest::busyAfterTalkIsSteadyRed()
{
    QVERIFY(dial());
    QTest::mouseClick(btTalk(), Qt::LeftButton);

    QVERIFY(receive(kBusy));

    QVERIFY(inBusy());
    QVERIFY(!laPhone()->isBlinking());
    // Talk stopped the blinking, so the red that "BUSY" sets shows steadily, and the redial is
    // armed all the same.
    QCOMPARE(laPhone()->shownColor(), QColor(Qt::red));
    QVERIFY(redialTimer()->isActive());
}

void DialerDialogTest::cancelAfterTalkSendsNothing()
{
    QVERIFY(dial());
    QPointer<TfrmDialer> window = dialog();
    QTest::mouseClick(btTalk(), Qt::LeftButton);
    const QByteArray beforeCancel = "ATDP 5551234\r\nATH\r\n";
    COMPARE_SENT(beforeCancel);

    QTest::mouseClick(btCancel(), Qt::LeftButton);

    QCOMPARE(m_modem->receivedWhenQuiet(), beforeCancel);
    // Cancel closed the port, and the dialog released the device before its deletion.
    QVERIFY(deviceIsFree(m_pty->devicePath()));
    QVERIFY(!m_request->dialog());
    QTRY_VERIFY(window.isNull());
    QVERIFY(m_messages->shown().isEmpty());
}

void DialerDialogTest::cancelDisarmsRedial()
{
    QVERIFY(dial());
    QVERIFY(receive(kBusy));
    QPointer<QTimer> timer = redialTimer();
    QVERIFY(timer->isActive());

    QTest::mouseClick(btCancel(), Qt::LeftButton);

    // Until its deletion runs, the closed dialog must not redial.
    QVERIFY(timer && !timer->isActive());
    QTRY_VERIFY(timer.isNull());
    QCOMPARE(m_modem->receivedWhenQuiet(), QByteArray("ATDP 5551234\r\n"));
}

void DialerDialogTest::escapeCancels()
{
    QVERIFY(dial());
    QPointer<TfrmDialer> window = dialog();

    // Escape reaches reject(), which runs the same cancel path as the Cancel button.
    QTest::keyClick(window, Qt::Key_Escape);

    QVERIFY(!m_request->dialog());
    QVERIFY(deviceIsFree(m_pty->devicePath()));
    QTRY_VERIFY(window.isNull());
    QCOMPARE(m_modem->receivedWhenQuiet(), QByteArray("ATDP 5551234\r\n"));
}

void DialerDialogTest::portTakenBeforeShowing()
{
    // The device is taken between the probe and the dialog's own opening.
    FakeModemProbe probe;
    // The probe is told the modem is ready, so only the dialog's own opening of the held device
    // fails.
    probe.status = FakeModemProbe::ready();
    DialRequest request(m_settings, probe, nullptr);
    SerialPort otherSession;
    otherSession.setPortName(m_pty->devicePath());
    otherSession.open();

    request.dialPhone(QStringLiteral("5551234"));

    QPointer<TfrmDialer> window = request.dialog();
    QVERIFY(window && window->isVisible());
    QCOMPARE(m_messages->errors().size(), 1);
    QVERIFY2(m_messages->errors().at(0).contains(m_pty->devicePath()),
             qPrintable(m_messages->errors().at(0)));
    auto* phone = window->findChild<BlinkLabel*>(QStringLiteral("laPhone"));
    auto* talk = window->findChild<QPushButton*>(QStringLiteral("btTalk"));
    // The port never opened, so the dialog keeps the text it set when shown, does not blink and
    // shows its white font colour.
    QCOMPARE(phone->text(), QStringLiteral("Dialing 5551234"));
    QVERIFY(!phone->isBlinking());
    QCOMPARE(phone->shownColor(), QColor(Qt::white));
    QVERIFY(talk->isEnabled());

    // Talk has no open port to write to: it says so and stays available.
    QTest::mouseClick(talk, Qt::LeftButton);
    // Writing the hang-up command to the closed port raises a second error, and Talk stays
    // enabled.
    QCOMPARE(m_messages->errors().size(), 2);
    QCOMPARE(phone->text(), QStringLiteral("Talking..."));
    QVERIFY(!phone->isBlinking());
    QVERIFY(talk->isEnabled());

    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btCancel")), Qt::LeftButton);
    QVERIFY(!request.dialog());
    QTRY_VERIFY(window.isNull());
    QCOMPARE(m_modem->receivedWhenQuiet(), QByteArray());
}

void DialerDialogTest::deviceVanishesMidSession()
{
    QVERIFY(dial());
    QPointer<TfrmDialer> window = dialog();

    // Unplugging makes the port report a failure, which the dialog handles in ComPortLost.
    m_modem->unplug();

    QTRY_COMPARE(m_messages->errors().size(), 1);
    QVERIFY2(m_messages->errors().at(0).contains(m_pty->devicePath()),
             qPrintable(m_messages->errors().at(0)));
    // The dialog no longer claims to be dialling.
    QVERIFY(inLineLost());
    // The pause gives any second error report time to arrive before the count is checked again.
    QTest::qWait(100);
    QCOMPARE(m_messages->errors().size(), 1);
    // Checking the box finds no line to redial on.
    QTest::mouseClick(cbRedial(), Qt::LeftButton);
    QVERIFY(!redialTimer()->isActive());

    QTest::mouseClick(btCancel(), Qt::LeftButton);
    QVERIFY(!m_request->dialog());
    QTRY_VERIFY(window.isNull());
    QCOMPARE(m_messages->errors().size(), 1);
}

void DialerDialogTest::redialAfterDeviceVanished()
{
    QVERIFY(dial());
    QVERIFY(receive(kBusy));
    QVERIFY(redialTimer()->isActive());
    m_modem->unplug();
    QTRY_COMPARE(m_messages->errors().size(), 1);

    // The armed redial is gone with the line: no second error.
    QVERIFY(!fire(redialTimer()));
    QCOMPARE(m_messages->errors().size(), 1);
    QVERIFY(inLineLost());
    QTest::mouseClick(btCancel(), Qt::LeftButton);
    QVERIFY(!m_request->dialog());
}

namespace {

// The default error box as the user meets it: it stays up while the program
// runs on, and time passes before the user dismisses it, so a redial armed
// while it is up comes due meanwhile. It records what the dialog shows then.
class ModalErrorBox final : public Messages
{
public:
    // For its lifetime it is the messages instance in force; the destructor restores the previous
    // one. Copies are deleted so only one object ever does that restore.
    explicit ModalErrorBox(std::function<QTimer*()> redialTimer, std::function<QString()> shownState)
        : m_previous(&messages())
        , m_redialTimer(std::move(redialTimer))
        , m_shownState(std::move(shownState))
    {
        setMessages(this);
    }
    ~ModalErrorBox() override { setMessages(m_previous); }
    ModalErrorBox(const ModalErrorBox&) = delete;
    ModalErrorBox& operator=(const ModalErrorBox&) = delete;

    void showMessage(const QString& text) override { errors.append(text); }
    void showTyped(Kind, const QString& text) override { errors.append(text); }
    bool confirm(const QString&) override { return false; }
    void showError(const QString& text) override
    {
        errors.append(text);
        // The state is recorded at the moment the error shows; the test expects "lost", which
        // proves the dialog changed its display before reporting.
        statesShown.append(m_shownState());
        // The redial's 2000 ms pass while the box is up.
        fire(m_redialTimer());
    }

    QStringList errors;
    QStringList statesShown;

private:
    Messages* m_previous;
    std::function<QTimer*()> m_redialTimer;
    std::function<QString()> m_shownState;
};

} // namespace

void DialerDialogTest::lostLineShowsOneMessage_data()
{
    QTest::addColumn<QString>("stage");
    QTest::newRow("dialling") << "dialling";
    QTest::newRow("redial pending") << "redial pending";
    QTest::newRow("talking") << "talking";
}

// The device vanishes at each stage of a session: one message, shown while
// the dialog already says that the line is gone, and no redial after it.
void DialerDialogTest::lostLineShowsOneMessage()
{
    QFETCH(QString, stage);
    QVERIFY(dial());
    if (stage == QLatin1String("redial pending")) {
        QVERIFY(receive(kBusy));
        QVERIFY(redialTimer()->isActive());
    } else if (stage == QLatin1String("talking")) {
        QTest::mouseClick(btTalk(), Qt::LeftButton);
        QVERIFY(m_modem->waitForCommands(2));
    }
    const QByteArray sent = m_modem->received();
    // Returns null once no dialog exists, so fire inside the box then does nothing.
    ModalErrorBox box([this] { return dialog() ? redialTimer() : nullptr; },
                      [this] { return inLineLost() ? QStringLiteral("lost") : laPhone()->text(); });

    m_modem->unplug();

    QTRY_COMPARE(box.errors.size(), 1);
    QTest::qWait(100);
    QCOMPARE(box.errors.size(), 1);
    QVERIFY2(box.errors.at(0).contains(m_pty->devicePath()), qPrintable(box.errors.at(0)));
    QCOMPARE(box.statesShown, QStringList { QStringLiteral("lost") });
    QVERIFY(inLineLost());
    // Nothing further reached the modem after the unplug, so the redial fired inside the box sent
    // no dial command.
    QCOMPARE(m_modem->received(), sent);
    // The box replaced the test's FakeMessages while it lived, so FakeMessages recorded nothing.
    QVERIFY(m_messages->shown().isEmpty());

    QTest::mouseClick(btCancel(), Qt::LeftButton);
    QVERIFY(!m_request->dialog());
    QCOMPARE(box.errors.size(), 1);
}

void DialerDialogTest::endingRequestReleasesPort()
{
    QVERIFY(dial());
    QPointer<TfrmDialer> window = dialog();

    // Ending the request deletes the dialog at once, with no event loop turn, and the device is
    // free straight after.
    m_request.reset();

    QVERIFY(window.isNull());
    QVERIFY(deviceIsFree(m_pty->devicePath()));
}

QTEST_MAIN(DialerDialogTest)
#include "DialerDialogTest.moc"
