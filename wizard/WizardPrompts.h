#pragma once

#include <QString>
#include <optional>

class QWidget;

// Everything the wizard asks of the user beside its own window: the message
// boxes and the save dialog. The plug-in cannot reach the
// program's message service, so it has this seam of its own; tests install a
// recording instance to answer the dialogs and see the texts. One instance
// per loaded copy of the wizard; UI thread only. Every box is parented to
// the wizard, so none hides behind it.
class WizardPrompts
{
public:
    virtual ~WizardPrompts() = default;

    // A plain box: the wizard's title, the text, OK.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;
    // An error box with an OK button.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // The default error box, showing a failure's own text (the database's).
    virtual void showFailure(QWidget* parent, const QString& text) = 0;
    // The save dialog "Text file (*.csv)" asking before it overwrites; the
    // chosen name, nothing when cancelled.
    virtual std::optional<QString> chooseSaveFile(QWidget* parent, const QString& current) = 0;
};

// The instance in force; until one is installed, the real boxes and dialog.
WizardPrompts& wizardPrompts();
// Installs an instance (not owned; nullptr restores the real one).
void setWizardPrompts(WizardPrompts* instance);

// The title of the wizard's own boxes.
inline const QString kWizardBoxTitle = QStringLiteral("Report/Export Wizard");
