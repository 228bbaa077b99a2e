#pragma once

#include <QString>

// Reads the phone mask CallMask that the program keeps under its settings key
// "\Software\Nuvek\Orvanta Light" in the user hive
// "<config>/orvanta-light/user.json" (<config>: $XDG_CONFIG_HOME when it is an
// absolute path, otherwise ~/.config). The plug-in only reads the file, with
// QtCore's JSON reader, and never writes it: the program owns that file.
// "000-000-0000;0;_" when the hive or the value is missing; empty when the
// file cannot be read as a hive, as when the key cannot be opened.
QString readPhoneMask();
QString readPhoneMask(const QString& configHome);

inline const QString kDefaultPhoneMask = QStringLiteral("000-000-0000;0;_");
