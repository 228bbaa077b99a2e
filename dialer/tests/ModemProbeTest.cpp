/*
 * Tests the modem readiness probe against pseudo-terminal devices. Each case probes a PtyPair's
 * device path and checks the failure kind reported. Where the device exists and is not held, it
 * also checks that the device is free again afterwards. FakeModemProbe is given preset line
 * states, so every CTS/DSR combination can be checked against a real open. SerialModemProbe
 * appears once, to show that a pseudo-terminal refuses the line read.
 */
#include "ModemProbe.h"

#include "DeviceIsFree.h"
#include "FakeModemProbe.h"
#include "PtyPair.h"
#include "SerialPort.h"

#include <QTest>

// The readiness probe on real devices: what it reports, and that it always
// lets go of the device before returning.
class ModemProbeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportsLines_data();
    void reportsLines();
    void missingDeviceCannotOpen();
    void heldDeviceCannotOpen();
    void deviceWithoutModemLines();
};

void ModemProbeTest::reportsLines_data()
{
    QTest::addColumn<bool>("cts");
    QTest::addColumn<bool>("dsr");

    // The four rows cover every combination, so each line is checked on its own.
    QTest::newRow("CTS only") << true << false;
    QTest::newRow("DSR only") << false << true;
    QTest::newRow("both") << true << true;
    QTest::newRow("neither") << false << false;
}

void ModemProbeTest::reportsLines()
{
    QFETCH(bool, cts);
    QFETCH(bool, dsr);
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    FakeModemProbe probe;
    probe.lines = ModemLines { cts, dsr };

    const ModemStatus status = probe.probe(pty.devicePath());

    QCOMPARE(status.failure, ModemStatus::Failure::None);
    QCOMPARE(status.lines.cts, cts);
    QCOMPARE(status.lines.dsr, dsr);
    // The device must be released on success too, not only on failure.
    QVERIFY(deviceIsFree(pty.devicePath()));
}

void ModemProbeTest::missingDeviceCannotOpen()
{
    FakeModemProbe probe;
    // Both lines are set, so the failure can only come from opening the path.
    probe.lines = ModemLines { true, true };
    QCOMPARE(probe.probe(QStringLiteral("/dev/nonexistent-modem")).failure, ModemStatus::Failure::CannotOpen);
}

void ModemProbeTest::heldDeviceCannotOpen()
{
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    // Another dialling session, in this program or another copy of it.
    SerialPort session;
    session.setPortName(pty.devicePath());
    session.open();
    FakeModemProbe probe;
    probe.lines = ModemLines { true, true };

    QCOMPARE(probe.probe(pty.devicePath()).failure, ModemStatus::Failure::CannotOpen);
    // The refused probe must leave the existing session's connection intact.
    QVERIFY(session.connected());
}

void ModemProbeTest::deviceWithoutModemLines()
{
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    // The production read of the lines: a pseudo-terminal refuses it.
    SerialModemProbe probe;

    QCOMPARE(probe.probe(pty.devicePath()).failure, ModemStatus::Failure::LinesUnreadable);
    // The release also holds when the probe fails after opening.
    QVERIFY(deviceIsFree(pty.devicePath()));
}

QTEST_GUILESS_MAIN(ModemProbeTest)
#include "ModemProbeTest.moc"
