#pragma once

#include <QString>
#include <functional>

class QWidget;

// The wizard's help: "&Help" and F1 ask for it here. The help window
// ("Report/Export Wizard v1.02") is the wizard's own help viewer, which the
// wizard opens when no handler has taken the request. Tests install a handler
// to see the requests. One handler per loaded copy of the wizard; UI thread
// only.
using WizardHelpHandler = std::function<void(QWidget* wizard)>;

inline const QString kWizardHelpTitle = QStringLiteral("Report/Export Wizard v1.02");

// Installs the handler; an empty one gives the requests back to the wizard.
void setWizardHelpHandler(WizardHelpHandler handler);
// Hands the request to the installed handler; false when there is none.
bool showWizardHelp(QWidget* wizard);
