#pragma once

#include <QStringList>

// The ports the options dialog offers for the modem: "COM1" and "COM2", then
// the device path of every serial port present on the machine as Qt Serial
// Port lists it, each once.
QStringList portChoices();
