// The entry points of the plug-in Lumbrex, the report/export wizard: a
// "DATA" plug-in that opens its own connection to the program's database
// file and runs its wizard inside PluginExec.
#include "TQRListForm.h"
#include "TesmoraPlugin.h"
#include "WizardRun.h"

#include <QString>

const char* PluginType()
{
    return TESMORA_TYPE_DATA;
}

const char* PluginName()
{
    return "Report/Export Wizard";
}

const char* PluginVersion()
{
    return "Version: 1.02";
}

const char* PluginDescr()
{
    return "Print data from database or/and to save them as a csv-format file";
}

bool PluginExec(void* argument)
{
    try {
        const auto* connection = static_cast<const TesmoraConnection*>(argument);
        return runWizard(QString::fromUtf8(tesmoraDatabasePath(connection)), reportRunnerFactory());
    } catch (...) {
        return false;
    }
}
