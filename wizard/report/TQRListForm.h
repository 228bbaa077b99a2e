#pragma once

#include "ReportLayout.h"
#include "ReportRunner.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

enum class ReportMessageKind
{
    Warning,
    Error,
};

// What the report asks of the world outside it, replaceable by tests: the
// message boxes, the default printer and the name of a PDF file to save.
struct ReportHooks
{
    // Shows a message over parent; the production hook shows a modal box.
    std::function<void(QWidget* parent, ReportMessageKind kind, const QString& text)> showMessage;
    // A printer on the default print queue set up by the caller, or null when
    // the machine has none.
    std::function<std::unique_ptr<QPrinter>()> defaultPrinter;
    // Asks where to save the PDF; empty when the user cancels.
    std::function<QString(QWidget* parent, const QString& suggestedName)> pdfFileName;
};

// The production hooks; any hook left empty in a ReportHooks is filled from here.
ReportHooks defaultReportHooks();

// The report form of the wizard: created on the first preview or print and
// kept until the wizard closes. Each run reads ClientParamReport afresh on
// the wizard's connection, takes the title given, lays out the pages and
// previews, prints or saves them. Never shown itself; owned by the wizard
// (through ReportRunner), which must outlive it. UI thread only.
class TQRListForm : public QObject, public ReportRunner
{
    Q_OBJECT

public:
    TQRListForm(const QString& connectionName, const QString& phoneMask, QWidget* wizard,
                ReportHooks hooks = {});
    ~TQRListForm() override;

    void preview(const QString& title) override;
    void print(const QString& title) override;

    // Reads the rows and lays out the report; nothing when the rows cannot be
    // read, after the error has been shown.
    std::optional<std::vector<ReportPage>> prepare(const QString& title);
    // Writes the pages as a PDF at path, through a file beside it renamed into
    // place when complete; shows an error and returns false when it fails.
    bool savePdf(const QString& path, const QString& title, const std::vector<ReportPage>& pages,
                 QWidget* parent);

    // The action the preview offers beside its own: "Save as PDF...".
    static QString savePdfActionName() { return QStringLiteral("actSavePdf"); }

private:
    void addSavePdfAction(QPrintPreviewDialog& dialog, const QString& title,
                          const std::vector<ReportPage>& pages);
    void showMessage(QWidget* parent, ReportMessageKind kind, const QString& text) const;

    const QString m_connectionName;
    const ReportLayout m_layout;
    const QPointer<QWidget> m_wizard;
    const ReportHooks m_hooks;
};

// Sets a printer up for the report: A4 portrait, 7.62 mm margins, painted
// from the paper's corner, one copy, no duplex, the title as document name.
void setUpReportPrinter(QPrinter& printer, const QString& title);

// The factory the wizard calls once for its report form.
ReportRunnerFactory reportRunnerFactory(ReportHooks hooks = {});
