#pragma once

#include "ReportRunner.h"

#include <QString>

// The plug-in's work inside PluginExec: opens the wizard's own connection to
// the database file, shows the wizard and returns once its window has
// closed. Inside the program it uses the program's QApplication and runs a
// local event loop; on its own it makes an application for the length of the
// call. A database that cannot be opened is reported in a box and no window
// is shown. Returns false only when no window could be shown. Never throws.
bool runWizard(const QString& databasePath, const ReportRunnerFactory& reportFactory = {});
