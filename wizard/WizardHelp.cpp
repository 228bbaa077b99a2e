/*
 * Keeps the installed help handler in a function-local static, so it exists from its first use.
 */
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

bool showWizardHelp(QWidget* wizard)
{
    if (!handler())
        return false;
    handler()(wizard);
    return true;
}
