/*
 * Runs the report for the wizard. prepare reads the rows and lays them out; preview shows the
 * pages in a print-preview dialog with an added save-as-PDF button; print sends them to the
 * default printer behind a progress dialog. Message boxes, printer lookup and the PDF file name
 * all go through ReportHooks, and any hook left empty takes its default. setUpReportPrinter fixes
 * A4 portrait full-page output, and paintReportPages draws for preview, printer and PDF alike.
 */
#include "TQRListForm.h"

#include "ReportPainter.h"
#include "ReportRows.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryFile>
#include <QToolBar>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kMessageTitle = QStringLiteral("Orvanta Light");

// The hourglass while the rows are read and laid out; restored however the
// work ends.
class WaitCursor
{
public:
    // Each set is paired with one restore, so the cursor comes back even when an exception leaves
    // the scope. Copying is deleted so that one set can never be restored twice.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void showMessageBox(QWidget* parent, ReportMessageKind kind, const QString& text)
{
    // Any kind other than Warning shows a critical box.
    if (kind == ReportMessageKind::Warning)
        QMessageBox::warning(parent, kMessageTitle, text);
    else
        QMessageBox::critical(parent, kMessageTitle, text);
}

std::unique_ptr<QPrinter> defaultSystemPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer this returns nullptr, which print() turns into a warning instead of
    // a print run.
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

QString askPdfFileName(QWidget* parent, const QString& suggestedName)
{
    // Starts in the documents folder, or in the home folder when the platform gives none, with the
    // suggested name joined on.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QFileDialog dialog(parent, QStringLiteral("Save as PDF"), QDir(folder).filePath(suggestedName),
                       QStringLiteral("PDF files (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Cancel or an empty selection gives an empty string, which the Save action treats as nothing
    // to do.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// The title as a file name: characters no file name may hold become "_".
QString suggestedPdfName(const QString& title)
{
    // For example, "  Sales: 2/3 " is trimmed and becomes "Sales_ 2_3.pdf".
    QString name = title.trimmed();
    for (QChar& ch : name) {
        if (ch == u'/' || ch == u'\\' || ch == u':' || ch == u'*' || ch == u'?' || ch == u'"' || ch == u'<'
            || ch == u'>' || ch == u'|' || ch.category() == QChar::Other_Control)
            ch = u'_';
    }
    // An empty title gives "Report.pdf", and a name starting with a dot, such as ".x", becomes
    // "Report.x.pdf".
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(QStringLiteral("Report"));
    return name + QStringLiteral(".pdf");
}

// Hides what would change the paper under the fixed A4 portrait layout.
void hidePageSetupActions(QPrintPreviewDialog& dialog)
{
    // The actions are matched by their translated text in the dialog's own context, so the match
    // follows the current language; an action whose text differs stays visible.
    const QStringList hidden = { QCoreApplication::translate("QPrintPreviewDialog", "Portrait"),
                                 QCoreApplication::translate("QPrintPreviewDialog", "Landscape"),
                                 QCoreApplication::translate("QPrintPreviewDialog", "Page setup") };
    const QList<QAction*> actions = dialog.findChildren<QAction*>();
    for (QAction* action : actions) {
        if (hidden.contains(action->text()))
            action->setVisible(false);
    }
}

} // namespace

ReportHooks defaultReportHooks()
{
    // The order follows ReportHooks' members: message box, printer lookup, PDF file name.
    return { showMessageBox, defaultSystemPrinter, askPdfFileName };
}

void setUpReportPrinter(QPrinter& printer, const QString& title)
{
    // Paper, orientation and margins one by one: a print queue refuses a whole
    // layout whose margins lie inside its unprintable edge, paper size and all,
    // while the paper must be A4 whatever the margins.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(ReportGeometry::margin, ReportGeometry::margin, ReportGeometry::margin,
                                     ReportGeometry::margin),
                           QPageLayout::Millimeter);
    // Painting starts at the paper's corner: the layout places the margins itself.
    printer.setFullPage(true);
    // Gives one single-sided greyscale copy of all pages. The document name titles the print job,
    // and fonts are embedded so PDF and spooled output keep the layout's fonts.
    printer.setCopyCount(1);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setColorMode(QPrinter::GrayScale);
    printer.setDocName(title);
    printer.setCreator(kMessageTitle);
    printer.setFontEmbeddingEnabled(true);
}

TQRListForm::TQRListForm(const QString& connectionName, const QString& phoneMask, QWidget* wizard,
                         ReportHooks hooks)
    : m_connectionName(connectionName)
    , m_layout(EditMask(phoneMask))
    , m_wizard(wizard)
    , m_hooks([&hooks] {
        // Each empty hook is replaced by its default, so showMessage, print and the PDF action
        // call them without checking.
        const ReportHooks defaults = defaultReportHooks();
        if (!hooks.showMessage)
            hooks.showMessage = defaults.showMessage;
        if (!hooks.defaultPrinter)
            hooks.defaultPrinter = defaults.defaultPrinter;
        if (!hooks.pdfFileName)
            hooks.pdfFileName = defaults.pdfFileName;
        return hooks;
    }())
{
    setObjectName(QStringLiteral("QRListForm"));
}

TQRListForm::~TQRListForm() = default;

std::optional<std::vector<ReportPage>> TQRListForm::prepare(const QString& title)
{
    std::optional<std::vector<ReportPage>> pages;
    QString error;
    {
        // The wait cursor covers only reading and layout; it is gone before any error box opens.
        const WaitCursor wait;
        ReportRows read = readReportRows(m_connectionName);
        if (read.ok())
            pages = m_layout.layOut(title, read.rows);
        else
            error = read.error;
    }
    // A failed read always carries a non-empty error, so the box is never blank.
    if (!pages)
        showMessage(m_wizard, ReportMessageKind::Error, error);
    return pages;
}

void TQRListForm::preview(const QString& title)
{
    const std::optional<std::vector<ReportPage>> pages = prepare(title);
    if (!pages)
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUpReportPrinter(printer, title);
    QPrintPreviewDialog dialog(&printer, m_wizard);
    // paintRequested may fire more than once as the preview redraws; each time it repaints the
    // same pages, which outlive the dialog because exec() returns inside this scope.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [&pages](QPrinter* target) { paintReportPages(*target, *pages); });
    hidePageSetupActions(dialog);
    addSavePdfAction(dialog, title, *pages);
    // Maximized where a window manager does it; without one, nearly the whole screen.
    if (const QScreen* screen = m_wizard ? m_wizard->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        dialog.resize(available.size() * 0.9);
        dialog.move(available.center() - dialog.rect().center());
    }
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

void TQRListForm::print(const QString& title)
{
    // The printer is checked before any rows are read, so with none set up no database work is
    // done.
    const std::unique_ptr<QPrinter> printer = m_hooks.defaultPrinter();
    if (!printer) {
        showMessage(m_wizard, ReportMessageKind::Warning,
                    QStringLiteral("No printer is set up on this computer, so the report cannot be printed. "
                                   "Use \"Preview\" to look at it or to save it as a PDF file."));
        return;
    }
    const std::optional<std::vector<ReportPage>> pages = prepare(title);
    if (!pages)
        return;
    setUpReportPrinter(*printer, title);

    const int count = int(pages->size());
    QProgressDialog progress(QStringLiteral("Printing the report..."), QStringLiteral("Cancel"), 0, count,
                             m_wizard);
    progress.setWindowTitle(kMessageTitle);
    // Window-modal, so setValue processes events and the Cancel button can be pressed while the
    // pages are painted.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    // Neither automatic close nor reset applies, so wasCanceled can still be read after painting
    // ends.
    progress.setAutoReset(false);
    // For page index 1 of 5 the label reads "Printing page 2 of 5"; returning false stops before
    // that page is painted.
    const bool printed = paintReportPages(*printer, *pages, [&progress, count](int page) {
        progress.setLabelText(QStringLiteral("Printing page %1 of %2...").arg(page + 1).arg(count));
        progress.setValue(page);
        return !progress.wasCanceled();
    });
    const bool canceled = progress.wasCanceled();
    progress.close();
    if (canceled) {
        // A cancelled run is aborted rather than finished, and no error box follows.
        printer->abort();
        return;
    }
    // Reports both a stopped or refused paint and a printer left in its error state, naming the
    // printer.
    if (!printed || printer->printerState() == QPrinter::Error) {
        showMessage(
            m_wizard, ReportMessageKind::Error,
            QStringLiteral("The report could not be sent to the printer %1.").arg(printer->printerName()));
    }
}

bool TQRListForm::savePdf(const QString& path, const QString& title, const std::vector<ReportPage>& pages,
                          QWidget* parent)
{
    const QFileInfo target(path);
    const auto fail = [&](const QString& reason) {
        showMessage(parent, ReportMessageKind::Error,
                    QStringLiteral("The PDF file could not be written: %1\n%2")
                        .arg(QDir::toNativeSeparators(path), reason));
        return false;
    };
    // The PDF is written beside the target and takes its name only when
    // complete, so a failure never leaves a half file or spoils an old one.
    QTemporaryFile partial(target.dir().filePath(QStringLiteral(".") + target.completeBaseName()
                                                 + QStringLiteral("-XXXXXX.pdf")));
    if (!partial.open())
        return fail(partial.errorString());
    // Closed so the printer can write the file by name; until the rename, destroying partial
    // deletes it, so each failure below removes the temporary file.
    partial.close();

    QPrinter printer(QPrinter::HighResolution);
    setUpReportPrinter(printer, title);
    printer.setOutputFileName(partial.fileName());
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (!paintReportPages(printer, pages) || printer.printerState() == QPrinter::Error)
        return fail(QStringLiteral("The pages could not be written."));
    if (std::rename(QFile::encodeName(partial.fileName()).constData(), QFile::encodeName(path).constData())
        != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The temporary name no longer exists after the rename, so auto-removal is switched off.
    partial.setAutoRemove(false);
    return true;
}

void TQRListForm::addSavePdfAction(QPrintPreviewDialog& dialog, const QString& title,
                                   const std::vector<ReportPage>& pages)
{
    // The preview's own toolbar is found by type; without one, no action is added and the preview
    // still works.
    QToolBar* toolbar = dialog.findChild<QToolBar*>();
    if (!toolbar)
        return;
    toolbar->addSeparator();
    QAction* action = toolbar->addAction(dialog.style()->standardIcon(QStyle::SP_DialogSaveButton),
                                         QStringLiteral("Save as PDF..."));
    action->setObjectName(savePdfActionName());
    action->setToolTip(QStringLiteral("Save the report as a PDF file"));
    // dialog and pages are captured by reference; both outlive the action, which is destroyed with
    // the dialog inside preview(). The title is copied.
    connect(action, &QAction::triggered, this, [this, &dialog, title, &pages] {
        const QString path = m_hooks.pdfFileName(&dialog, suggestedPdfName(title));
        if (!path.isEmpty())
            savePdf(path, title, pages, &dialog);
    });
}

void TQRListForm::showMessage(QWidget* parent, ReportMessageKind kind, const QString& text) const
{
    m_hooks.showMessage(parent, kind, text);
}

ReportRunnerFactory reportRunnerFactory(ReportHooks hooks)
{
    // Each call builds a new TQRListForm from the hooks copied into this lambda and returns it as
    // its ReportRunner base.
    return [hooks](const QString& connectionName, const QString& phoneMask, QWidget* wizard) {
        return std::unique_ptr<ReportRunner>(
            std::make_unique<TQRListForm>(connectionName, phoneMask, wizard, hooks));
    };
}
