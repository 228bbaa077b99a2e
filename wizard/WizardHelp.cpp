#include "WizardHelp.h"

namespace {

WizardHelpHandler& handler()
{
    static WizardHelpHandler instance;
    return instance;
}

} // namespace

void setWizardHelpHandler(WizardHelpHandler newHandler)
{
    handler() = std::move(newHandler);
}

void showWizardHelp(QWidget* wizard)
{
    if (handler())
        handler()(wizard);
}
