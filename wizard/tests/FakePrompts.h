/*
 * Stands in for the wizard's prompt and help hooks in tests. The constructor registers it through
 * setWizardPrompts and setWizardHelpHandler, and the destructor clears both. Each message, error
 * or failure box is appended to shown with its kind. The save dialog logs the path it was opened
 * with and returns whatever nextSaveAnswer holds. Help requests keep the widget that asked.
 */
#pragma once

#include "WizardHelp.h"
#include "WizardPrompts.h"

#include <QList>
#include <QStringList>
#include <optional>

// Records what the wizard shows, answers its save dialog from a script and
// records the help requests. Installs itself for its lifetime.
class FakePrompts final : public WizardPrompts
{
public:
    enum class Box
    {
        Message,
        Error,
        Failure
    };

    FakePrompts()
    {
        setWizardPrompts(this);
        setWizardHelpHandler([this](QWidget* wizard) { helpRequests.append(wizard); });
    }
    ~FakePrompts() override
    {
        // Clears both hooks in reverse order of setup, so neither is left pointing at this object
        // once it is destroyed.
        setWizardHelpHandler({});
        setWizardPrompts(nullptr);
    }
    FakePrompts(const FakePrompts&) = delete;
    FakePrompts& operator=(const FakePrompts&) = delete;

    void showMessage(QWidget*, const QString& text) override { record(Box::Message, text); }
    void showError(QWidget*, const QString& text) override { record(Box::Error, text); }
    void showFailure(QWidget*, const QString& text) override { record(Box::Failure, text); }
    std::optional<QString> chooseSaveFile(QWidget*, const QString& current) override
    {
        dialogStartedWith.append(current);
        // An empty nextSaveAnswer acts as a cancelled dialog.
        return nextSaveAnswer;
    }

    QStringList texts() const
    {
        QStringList result;
        for (const auto& [box, text] : shown)
            result.append(text);
        return result;
    }

    QList<std::pair<Box, QString>> shown;
    QStringList dialogStartedWith;
    std::optional<QString> nextSaveAnswer;
    QList<QWidget*> helpRequests;

private:
    void record(Box box, const QString& text) { shown.append({ box, text }); }
};
