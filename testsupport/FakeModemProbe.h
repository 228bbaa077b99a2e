#pragma once

#include "ModemProbe.h"

#include <QStringList>
#include <optional>

// The modem-status probe of the tests, one for every kind of test: with
// `status` set it touches no device and reports that status (a modem that is
// ready, or never there); without it, it opens and releases the real device
// as in production and reports the lines scripted in `lines`, since a
// pseudo-terminal has none to read (nullopt reads them from the device).
// Records each device probed. UI thread only.
class FakeModemProbe final : public SerialModemProbe
{
public:
    static ModemStatus ready() { return { ModemStatus::Failure::None, { true, true } }; }
    static ModemStatus absent() { return { ModemStatus::Failure::CannotOpen, {} }; }

    ModemStatus probe(const QString& device) override
    {
        probed.append(device);
        return status ? *status : SerialModemProbe::probe(device);
    }

    std::optional<ModemStatus> status;
    std::optional<ModemLines> lines;
    QStringList probed;

protected:
    std::optional<ModemLines> readLines(QSerialPort& port) override
    {
        return lines ? lines : SerialModemProbe::readLines(port);
    }
};
