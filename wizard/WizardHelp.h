#pragma once

#include <QString>
#include <functional>

class QWidget;

// The wizard's help: "&Help" and F1 ask for it here. The help window
// ("Report/Export Wizard v1.02") is not part of the wizard: whoever provides
// it installs a handler that shows it, or brings it forward when it is open.
// Until then a request does nothing. Tests install a handler to see the
// requests. One handler per loaded copy of the wizard; UI thread only.
using WizardHelpHandler = std::function<void(QWidget* wizard)>;

inline const QString kWizardHelpTitle = QStringLiteral("Report/Export Wizard v1.02");

// Installs the handler; an empty one restores "do nothing".
void setWizardHelpHandler(WizardHelpHandler handler);
void showWizardHelp(QWidget* wizard);
