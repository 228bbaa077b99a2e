// The report form as the wizard uses it: the real preview dialog with its
// pages, Save as PDF from it, printing without a printer, errors reading the
// rows, and one form reused with a new title and new rows.
#include "ReportRows.h"
#include "ReportTestSupport.h"
#include "TQRListForm.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Same phone mask as the PDF tests, so 5550000000 prints as 555-000-0000.
const QString kMask = QStringLiteral("000-000-0000;0;_");

// One message the form passed to its showMessage hook.
struct Shown
{
    ReportMessageKind kind;
    QString text;
};

// What the preview showed while it was open.
struct PreviewSeen
{
    bool opened = false;
    QString caption;
    int pages = 0;
    // The current page after asking for the last one; it equals pages when paging to the end
    // works.
    int pageAfterLast = 0;
    bool zoomed = false;
    bool saveOffered = false;
    // Starts true and stays true only while no action labelled "Landscape" or "Page setup" is
    // visible.
    bool paperActionsHidden = false;
    QWidget* parent = nullptr;
};

// Runs look on the preview dialog once it is the active modal window, then
// closes it; gives up after a while so a test never hangs.
void whenPreviewOpens(QObject* context, const std::function<void(QPrintPreviewDialog&)>& look)
{
    // The timer belongs to context, so deleting context also ends a watcher that never saw a
    // dialog.
    auto* timer = new QTimer(context);
    // Shared, because the lambda's captures are copies and the count must persist across timeouts.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, context, [timer, tries, look] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // 500 tries every 10 ms give up after about five seconds.
            if (++*tries > 500)
                timer->deleteLater();
            return;
        }
        // deleteLater stops the timer from running look a second time once control returns to the
        // event loop.
        timer->deleteLater();
        look(*dialog);
        // Closing the dialog lets the blocked preview or print call return to the test.
        dialog->reject();
    });
    timer->start(10);
}

PreviewSeen lookAt(QPrintPreviewDialog& dialog)
{
    PreviewSeen seen;
    seen.opened = true;
    seen.caption = dialog.windowTitle();
    seen.parent = dialog.parentWidget();
    auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    // Without a preview widget, only caption and parent are filled in.
    if (!preview)
        return seen;
    seen.pages = preview->pageCount();
    // Page through to the end and zoom, as a user would.
    preview->setCurrentPage(preview->pageCount());
    seen.pageAfterLast = preview->currentPage();
    const qreal zoom = preview->zoomFactor();
    preview->zoomIn();
    // Zoom counts as working only if zoomIn raised the factor.
    seen.zoomed = preview->zoomFactor() > zoom;
    // Found by the object name the form publishes for its Save as PDF action.
    const auto* save = dialog.findChild<QAction*>(TQRListForm::savePdfActionName());
    seen.saveOffered = save && save->isVisible() && save->isEnabled();
    seen.paperActionsHidden = true;
    for (const QAction* action : dialog.findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("Landscape") || action->text() == QStringLiteral("Page setup"))
            seen.paperActionsHidden = seen.paperActionsHidden && !action->isVisible();
    }
    return seen;
}

// Lays out the same rows directly with ReportLayout to get the page count the form should produce;
// the title used is "T".
int expectedPages(const QString& connectionName)
{
    const ReportRows read = readReportRows(connectionName);
    return int(ReportLayout().layOut(QStringLiteral("T"), read.rows).size());
}

} // namespace

class TQRListFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void previewShowsTheReportPages();
    void saveAsPdfFromThePreview();
    void reusedFormTakesTitleAndRowsAfresh();
    void printShowsItsProgress();
    void printWithoutPrinterSaysSo();
    void unreadableRowsShowTheError_data();
    void unreadableRowsShowTheError();
    void savedPdfReplacesOldFileAndFailsCleanly();
    void factoryMakesTheReportForm();

private:
    TQRListForm& form();

    // A new directory for every test, created in init.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Parent of the preview watchers: they end with the test that started them.
    std::unique_ptr<QObject> m_watch;
    std::unique_ptr<ReportDatabase> m_database;
    std::unique_ptr<QWidget> m_wizard;
    std::unique_ptr<TQRListForm> m_form;
    // Every message the form showed, in order.
    std::vector<Shown> m_messages;
    QString m_pdfAnswer;
    // Numbers each printer request; request n prints to printed-n.pdf.
    int m_printerRequests = 0;
    // When false, the printer hook returns null.
    bool m_hasPrinter = true;
};

void TQRListFormTest::init()
{
    // init runs before every test, so each starts with empty records and a fresh database.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messages.clear();
    m_pdfAnswer.clear();
    m_printerRequests = 0;
    m_hasPrinter = true;
    m_watch = std::make_unique<QObject>();
    m_database = std::make_unique<ReportDatabase>();
    QList<qint64> picked;
    // Twelve contacts, Contact 00 to Contact 11, each with five fields and phones 5550000000 to
    // 5550000011.
    for (int c = 0; c < 12; ++c) {
        QList<std::pair<QString, QString>> values;
        for (const char* field : { "E-mail", "Web-site", "Fax", "Mobile", "Company" })
            values.append(
                { QString::fromLatin1(field), QStringLiteral("%1 of %2").arg(QLatin1String(field)).arg(c) });
        picked << m_database->addContact(QStringLiteral("Contact %1").arg(c, 2, 10, QLatin1Char('0')),
                                         QStringLiteral("55500000%1").arg(c, 2, 10, QLatin1Char('0')),
                                         values);
    }
    m_database->pick(picked);
    // A shown window that the form receives as parent; the preview dialog is expected to belong to
    // it.
    m_wizard = std::make_unique<QWidget>();
    m_wizard->setWindowTitle(QStringLiteral("Report/Export Wizard"));
    m_wizard->show();
}

void TQRListFormTest::cleanup()
{
    // Watchers go first, so no timer fires during teardown. The form goes before the widget given
    // to it as parent, and the database goes last.
    m_watch.reset();
    m_form.reset();
    m_wizard.reset();
    m_database.reset();
}

TQRListForm& TQRListFormTest::form()
{
    // The form is built on the first call and then reused. Tests can set m_hasPrinter or
    // m_pdfAnswer beforehand, and reusedFormTakesTitleAndRowsAfresh gets the same object every
    // time.
    if (!m_form) {
        ReportHooks hooks;
        hooks.showMessage = [this](QWidget*, ReportMessageKind kind, const QString& text) {
            m_messages.push_back({ kind, text });
        };
        hooks.defaultPrinter = [this]() -> std::unique_ptr<QPrinter> {
            ++m_printerRequests;
            if (!m_hasPrinter)
                return nullptr;
            return pdfPrinter(m_dir->filePath(QStringLiteral("printed-%1.pdf").arg(m_printerRequests)));
        };
        // The save-dialog hook answers with whatever path the test stored.
        hooks.pdfFileName = [this](QWidget*, const QString&) { return m_pdfAnswer; };
        m_form = std::make_unique<TQRListForm>(m_database->connectionName(), kMask, m_wizard.get(), hooks);
    }
    return *m_form;
}

void TQRListFormTest::previewShowsTheReportPages()
{
    // The expected count is worked out before the preview opens.
    const int pages = expectedPages(m_database->connectionName());
    QVERIFY(pages > 2);
    PreviewSeen seen;
    // The watcher must be started before preview(), because preview() does not return until the
    // dialog closes.
    whenPreviewOpens(m_watch.get(), [&seen](QPrintPreviewDialog& dialog) {
        seen = lookAt(dialog);
        if (const QString keep = artifactPath(QStringLiteral("preview.png")); !keep.isEmpty()) {
            auto* preview = dialog.findChild<QPrintPreviewWidget*>();
            preview->setCurrentPage(1);
            preview->fitInView();
            // A short wait lets the fitted page paint before the dialog is grabbed.
            QTest::qWait(50);
            dialog.grab().save(keep);
            // Under an X server, the whole screen as a person would see it.
            if (QGuiApplication::platformName() == QStringLiteral("xcb"))
                QProcess::execute(QStringLiteral("import"),
                                  { QStringLiteral("-window"), QStringLiteral("root"),
                                    artifactPath(QStringLiteral("screen.png")) });
        }
    });
    form().preview(QStringLiteral("Twelve contacts"));
    QVERIFY(seen.opened);
    // The caption is "Print Preview: " followed by the title.
    QCOMPARE(seen.caption, QStringLiteral("Print Preview: Twelve contacts"));
    QCOMPARE(seen.parent, m_wizard.get());
    QCOMPARE(seen.pages, pages);
    QCOMPARE(seen.pageAfterLast, pages);
    QVERIFY(seen.zoomed);
    QVERIFY(seen.saveOffered);
    QVERIFY(seen.paperActionsHidden);
    QVERIFY(m_messages.empty());
    // Previewing asks nothing of the printer.
    QCOMPARE(m_printerRequests, 0);
}

void TQRListFormTest::saveAsPdfFromThePreview()
{
    m_pdfAnswer = m_dir->filePath(QStringLiteral("saved.pdf"));
    int previewPages = 0;
    whenPreviewOpens(m_watch.get(), [&previewPages](QPrintPreviewDialog& dialog) {
        // The count is read first, then Save as PDF is triggered while the dialog is still open;
        // the watcher closes the dialog afterwards.
        previewPages = dialog.findChild<QPrintPreviewWidget*>()->pageCount();
        dialog.findChild<QAction*>(TQRListForm::savePdfActionName())->trigger();
    });
    form().preview(QStringLiteral("Saved report"));
    QVERIFY(m_messages.empty());
    QVERIFY(QFile::exists(m_pdfAnswer));
    // The saved file has as many pages as the preview showed.
    QCOMPARE(pdfInfo(m_pdfAnswer, QStringLiteral("Pages")), QString::number(previewPages));
    QCOMPARE(pdfInfo(m_pdfAnswer, QStringLiteral("Title")), QStringLiteral("Saved report"));
    const PdfText text = readPdfWords(m_pdfAnswer);
    // The first contact's formatted phone, from Contact 00.
    QVERIFY(text.find(QStringLiteral("555-000-0000")));
    // The footer stands on the last page too.
    QVERIFY(text.find(QStringLiteral("Page"), previewPages));
    // Nothing is left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList({ QStringLiteral("*saved*") }, QDir::Files | QDir::Hidden),
             QStringList { QStringLiteral("saved.pdf") });
}

// Preview, print, preview again on one form: each run reads the work tables as
// they are and takes the title it is given.
void TQRListFormTest::reusedFormTakesTitleAndRowsAfresh()
{
    // Address kept to show that later calls return this same form.
    TQRListForm* const first = &form();
    PreviewSeen before;
    whenPreviewOpens(m_watch.get(), [&before](QPrintPreviewDialog& dialog) { before = lookAt(dialog); });
    form().preview(QStringLiteral("Before"));

    const qint64 only = m_database->addContact(QStringLiteral("Only One"), QStringLiteral("9998887777"),
                                               { { QStringLiteral("Fax"), QStringLiteral("1") } });
    // Only the new contact is picked now, replacing the twelve.
    m_database->pick({ only });
    form().print(QStringLiteral("Printed"));
    // The preview asked for no printer, so this print is request 1.
    const QString printed = m_dir->filePath(QStringLiteral("printed-1.pdf"));
    QCOMPARE(pdfInfo(printed, QStringLiteral("Title")), QStringLiteral("Printed"));
    const PdfText text = readPdfWords(printed);
    QCOMPARE(text.pages.size(), size_t(1));
    QVERIFY(text.find(QStringLiteral("999-888-7777")));
    // None of the earlier twelve contacts is left in the printed file.
    QVERIFY(!text.find(QStringLiteral("555-000-0000")));

    PreviewSeen after;
    whenPreviewOpens(m_watch.get(), [&after](QPrintPreviewDialog& dialog) { after = lookAt(dialog); });
    form().preview(QStringLiteral("After"));
    QCOMPARE(&form(), first);
    QCOMPARE(before.caption, QStringLiteral("Print Preview: Before"));
    QVERIFY(before.pages > 1);
    QCOMPARE(after.caption, QStringLiteral("Print Preview: After"));
    QCOMPARE(after.pages, 1);
    QVERIFY(m_messages.empty());
}

// Records the progress windows shown while the application runs.
class ProgressWatcher : public QObject
{
public:
    // Label, maximum and modality of one progress window when it was shown.
    struct Seen
    {
        QString label;
        int maximum = 0;
        bool modal = false;
    };
    std::vector<Seen> seen;

protected:
    // Installed on the application, the filter sees Show events of every object and records only
    // progress dialogs.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* progress = qobject_cast<QProgressDialog*>(watched))
                seen.push_back({ progress->labelText(), progress->maximum(), progress->isModal() });
        }
        // Returning false lets every event go on as usual.
        return false;
    }
};

void TQRListFormTest::printShowsItsProgress()
{
    const int pages = expectedPages(m_database->connectionName());
    ProgressWatcher watcher;
    // The filter is installed only around the print call.
    qApp->installEventFilter(&watcher);
    form().print(QStringLiteral("Progress"));
    qApp->removeEventFilter(&watcher);
    QCOMPARE(watcher.seen.size(), size_t(1));
    QVERIFY(watcher.seen.front().label.startsWith(QStringLiteral("Printing")));
    // The progress maximum equals the report's page count.
    QCOMPARE(watcher.seen.front().maximum, pages);
    QVERIFY(watcher.seen.front().modal);
    QCOMPARE(pdfInfo(m_dir->filePath(QStringLiteral("printed-1.pdf")), QStringLiteral("Pages")),
             QString::number(pages));
    QVERIFY(m_messages.empty());
}

void TQRListFormTest::printWithoutPrinterSaysSo()
{
    m_hasPrinter = false;
    bool previewOpened = false;
    // print() must not open the preview; the flag is set only by the preview() call further down.
    whenPreviewOpens(m_watch.get(), [&previewOpened](QPrintPreviewDialog&) { previewOpened = true; });
    form().print(QStringLiteral("Nowhere"));
    QCOMPARE(m_messages.size(), size_t(1));
    QCOMPARE(m_messages.front().kind, ReportMessageKind::Warning);
    // The warning names the missing printer and points to Preview.
    QVERIFY(m_messages.front().text.contains(QStringLiteral("No printer")));
    QVERIFY(m_messages.front().text.contains(QStringLiteral("Preview")));

    // The preview still works.
    form().preview(QStringLiteral("Nowhere"));
    // The watcher started before print() is still waiting and catches this preview.
    QVERIFY(previewOpened);
    // The preview adds no message of its own.
    QCOMPARE(m_messages.size(), size_t(1));
}

void TQRListFormTest::unreadableRowsShowTheError_data()
{
    QTest::addColumn<bool>("closeConnection");
    QTest::addColumn<bool>("dropView");
    QTest::addColumn<QString>("words");
    // Each row breaks reading in a different way and names the text the error must contain.
    QTest::newRow("no such view") << false << true << QStringLiteral("ClientParamReport");
    QTest::newRow("connection closed") << true << false << QStringLiteral("not open");
}

void TQRListFormTest::unreadableRowsShowTheError()
{
    QFETCH(bool, closeConnection);
    QFETCH(bool, dropView);
    QFETCH(QString, words);
    // Without the view the query fails, and the error is expected to name ClientParamReport.
    if (dropView)
        m_database->db().exec(QStringLiteral("DROP VIEW ClientParamReport"));
    if (closeConnection)
        QSqlDatabase::database(m_database->connectionName(), false).close();

    bool previewOpened = false;
    whenPreviewOpens(m_watch.get(), [&previewOpened](QPrintPreviewDialog&) { previewOpened = true; });
    // Both calls are made; each must fail with its own error and open no preview.
    form().preview(QStringLiteral("T"));
    form().print(QStringLiteral("T"));
    QVERIFY(!previewOpened);
    QCOMPARE(m_messages.size(), size_t(2));
    for (const Shown& shown : m_messages) {
        QCOMPARE(shown.kind, ReportMessageKind::Error);
        QVERIFY2(shown.text.contains(words), qPrintable(shown.text));
    }
    // Nothing reached the printer.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("printed-1.pdf"))));
    // No override cursor may be left set after the failures.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TQRListFormTest::savedPdfReplacesOldFileAndFailsCleanly()
{
    // prepare lays out the pages once; its result is dereferenced, so the test assumes it
    // succeeds.
    const std::vector<ReportPage> pages = *form().prepare(QStringLiteral("Saved"));
    const QString path = m_dir->filePath(QStringLiteral("old.pdf"));
    {
        // A file of junk already stands at the target path; savePdf must replace it with a real
        // PDF.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("not a pdf");
    }
    QVERIFY(form().savePdf(path, QStringLiteral("Saved"), pages, nullptr));
    QCOMPARE(pdfInfo(path, QStringLiteral("Pages")), QString::number(pages.size()));

    // The folders do not exist, so saving cannot create the file.
    const QString nowhere = m_dir->filePath(QStringLiteral("missing/folder/report.pdf"));
    QVERIFY(!form().savePdf(nowhere, QStringLiteral("Saved"), pages, nullptr));
    QVERIFY(!QFile::exists(nowhere));
    QCOMPARE(m_messages.size(), size_t(1));
    QCOMPARE(m_messages.front().kind, ReportMessageKind::Error);
    // Exactly one error, naming the file that could not be written.
    QVERIFY(m_messages.front().text.contains(QStringLiteral("report.pdf")));
}

void TQRListFormTest::factoryMakesTheReportForm()
{
    // Builds the form through the factory the wizard is given, then checks the type behind the
    // ReportRunner.
    const ReportRunnerFactory factory = reportRunnerFactory();
    const std::unique_ptr<ReportRunner> runner = factory(m_database->connectionName(), kMask, m_wizard.get());
    auto* made = dynamic_cast<TQRListForm*>(runner.get());
    QVERIFY(made);
    // The object name of the form the factory made.
    QCOMPARE(made->objectName(), QStringLiteral("QRListForm"));
}

QTEST_MAIN(TQRListFormTest)
#include "tst_TQRListForm.moc"
