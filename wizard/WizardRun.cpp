/*
 * Opens the wizard's data and shows the wizard, using the program's widget application when there
 * is one and otherwise making one for the length of the call. runOnApplication shows no window
 * when the data cannot be opened. Any exception that escapes either path becomes false, and the
 * text of a std::exception goes to standard error.
 */
#include "WizardRun.h"

#include "PhoneMaskSetting.h"
#include "TfrmWizard.h"
#include "WizardData.h"
#include "WizardError.h"
#include "WizardPrompts.h"

#include <QApplication>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

bool runOnApplication(const QString& databasePath, const ReportRunnerFactory& reportFactory)
{
    // The optional lets the wizard be built only after the WizardData constructor succeeds. A
    // WizardError from it goes to a box with no parent, because no wizard window exists yet.
    std::optional<WizardData> data;
    try {
        data.emplace(databasePath);
    } catch (const WizardError& error) {
        wizardPrompts().showFailure(nullptr, error.text());
        return false;
    }
    // Declared after data, the wizard is destroyed before the data it reads.
    TfrmWizard wizard(*data, readPhoneMask());
    wizard.setReportRunnerFactory(reportFactory);
    // Application-modal: the program waits inside this call, so its own
    // windows must not close under the wizard.
    wizard.exec();
    return true;
}

} // namespace

bool runWizard(const QString& databasePath, const ReportRunnerFactory& reportFactory)
{
    try {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            return runOnApplication(databasePath, reportFactory);
        // A plain core application cannot host widgets, and a second application may not be made,
        // so the call gives up.
        if (QCoreApplication::instance()) {
            std::fputs("Lumbrex: the program has no widget application; the wizard cannot be shown.\n",
                       stderr);
            return false;
        }
        // These are static because QApplication keeps references to argc and argv for as long as
        // it lives.
        static int argc = 1;
        static char name[] = "Lumbrex";
        static char* argv[] = { name, nullptr };
        QApplication application(argc, argv);
        return runOnApplication(databasePath, reportFactory);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Lumbrex: %s\n", error.what());
        return false;
    } catch (...) {
        return false;
    }
}
