#pragma once

#include "HelpWindow.h"

// The wizard's help pages (wizardhelp.qrc, built into the plug-in) and the
// title of their window. Every help request of the wizard opens the contents.
inline HelpBook wizardHelpBook()
{
    return HelpBook { QStringLiteral("Report/Export Wizard v1.02"),
                      QStringLiteral(":/wizardhelp"),
                      QStringLiteral("index.html"),
                      {} };
}
