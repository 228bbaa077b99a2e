/*
 * Builds the modem port list: the two fixed names first, then each serial port's system location
 * that is not empty and not already listed.
 */
#include "PortChoices.h"

#include <QSerialPortInfo>

QStringList portChoices()
{
    QStringList choices { QStringLiteral("COM1"), QStringLiteral("COM2") };
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports) {
        const QString device = port.systemLocation();
        if (!device.isEmpty() && !choices.contains(device))
            choices.append(device);
    }
    return choices;
}
