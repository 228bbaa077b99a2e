#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

// What the wizard's last page asks of the grouped report: preview it or print
// it over the rows of ClientParamReport on the wizard's own connection. The
// wizard creates one runner on the first preview or print and keeps it until
// it closes (the report form lives as long as the wizard); each run reopens
// the rows and takes the title afresh. UI thread only.
class ReportRunner
{
public:
    virtual ~ReportRunner() = default;

    // "Pre&view": a modal preview of the report's own pages.
    virtual void preview(const QString& title) = 0;
    // "&Print": straight to the default printer.
    virtual void print(const QString& title) = 0;
};

// Makes the runner for a wizard: the Qt SQL connection name of the wizard's
// connection, the phone mask read when the wizard was created, and the wizard
// window (the parent of the report's windows).
using ReportRunnerFactory = std::function<std::unique_ptr<ReportRunner>(
    const QString& connectionName, const QString& phoneMask, QWidget* wizard)>;
