/*
 * Supplies the wizard's message boxes and its save-file dialog; wizardPrompts returns an instance
 * installed with setWizardPrompts, or the widget-based one when none is installed.
 */
#include "WizardPrompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

class WidgetPrompts final : public WizardPrompts
{
public:
    void showMessage(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, kWizardBoxTitle, text, QMessageBox::Ok, parent);
        box.exec();
    }

    void showError(QWidget* parent, const QString& text) override
    {
        QMessageBox::critical(parent, QStringLiteral("Error"), text);
    }

    void showFailure(QWidget* parent, const QString& text) override
    {
        QMessageBox::critical(parent, kWizardBoxTitle, text);
    }

    // A cancelled dialog returns an empty name, which is turned into nullopt.
    std::optional<QString> chooseSaveFile(QWidget* parent, const QString& current) override
    {
        const QString chosen
            = QFileDialog::getSaveFileName(parent, QString(), current, QStringLiteral("Text file (*.csv)"));
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    }
};

WidgetPrompts g_widgetPrompts;
WizardPrompts* g_prompts = nullptr;

} // namespace

WizardPrompts& wizardPrompts()
{
    // Installing null gives the widget-based prompts back to callers.
    return g_prompts ? *g_prompts : g_widgetPrompts;
}

void setWizardPrompts(WizardPrompts* instance)
{
    g_prompts = instance;
}
