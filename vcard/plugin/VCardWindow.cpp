/*
 * Dialog that imports vCard files into a ContactBook in two steps and exports contacts from it.
 * chooseFiles hands the chosen files to preparePlan, which builds an ImportPlan into m_plan and
 * keeps the file list in m_planFiles. showPlan renders that plan, and commitPlan adds it to the
 * book while discardPlan drops it. During prepare and commit, m_progress points at a progress
 * dialog on the stack, so tellProgress can drive it from the progress callbacks. exportContacts
 * gathers the version and the picked IDs, then writes a file. setStatus reports each outcome.
 */
#include "VCardWindow.h"

#include "VCardError.h"
#include "VCardExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Cap on preview rows; the summary still counts every contact.
constexpr int kPreviewRows = 5;
// Shared by the open and save dialogs.
const QString kFilter = QStringLiteral("vCard files (*.vcf *.vcard);;All files (*)");

// For fields Email=a@b and Note=x, this gives "Email: a@b; Note: x". No fields give an empty
// string.
QString fieldsText(const vcard::Contact& contact)
{
    QStringList parts;
    for (const vcard::FieldValue& field : contact.fields)
        parts += field.fieldType + QStringLiteral(": ") + field.value;
    return parts.join(QStringLiteral("; "));
}

} // namespace

// The book is created in the initializer list, before any widget is built.
VCardWindow::VCardWindow(const QString& databasePath, QWidget* parent)
    : QDialog(parent)
    , m_book(std::make_unique<vcard::ContactBook>(databasePath))
{
    setObjectName(QStringLiteral("frmVCard"));
    setWindowTitle(QStringLiteral("vCard Import and Export"));

    auto* importBox = new QGroupBox(QStringLiteral("Import"), this);
    m_keepOther = new QCheckBox(QStringLiteral("&Keep other properties as fields"), importBox);
    m_keepOther->setObjectName(QStringLiteral("chkKeepOther"));
    m_import = new QPushButton(QStringLiteral("&Import files..."), importBox);
    m_import->setObjectName(QStringLiteral("btImport"));
    m_summary = new QLabel(QStringLiteral("Choose one or more vCard files (.vcf)."), importBox);
    m_summary->setObjectName(QStringLiteral("laSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // No rows at first; showPlan adds up to kPreviewRows rows, one column per header label.
    m_preview = new QTableWidget(0, 3, importBox);
    m_preview->setObjectName(QStringLiteral("grdPreview"));
    m_preview->setHorizontalHeaderLabels(
        { QStringLiteral("Name"), QStringLiteral("Phone"), QStringLiteral("Fields") });
    m_preview->horizontalHeader()->setStretchLastSection(true);
    m_preview->verticalHeader()->hide();
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setMinimumHeight(150);
    m_commit = new QPushButton(QStringLiteral("&Add to the contact book"), importBox);
    m_commit->setObjectName(QStringLiteral("btCommit"));
    m_discard = new QPushButton(QStringLiteral("&Discard"), importBox);
    m_discard->setObjectName(QStringLiteral("btDiscard"));
    auto* importTop = new QHBoxLayout;
    importTop->addWidget(m_import);
    importTop->addWidget(m_keepOther);
    importTop->addStretch();
    auto* importButtons = new QHBoxLayout;
    importButtons->addStretch();
    importButtons->addWidget(m_commit);
    importButtons->addWidget(m_discard);
    auto* importLayout = new QVBoxLayout(importBox);
    importLayout->addLayout(importTop);
    importLayout->addWidget(m_summary);
    importLayout->addWidget(m_preview);
    importLayout->addLayout(importButtons);

    auto* exportBox = new QGroupBox(QStringLiteral("Export"), this);
    m_all = new QRadioButton(QStringLiteral("A&ll contacts"), exportBox);
    m_all->setObjectName(QStringLiteral("rbAll"));
    m_all->setChecked(true);
    m_picked = new QRadioButton(QStringLiteral("&Picked contacts:"), exportBox);
    m_picked->setObjectName(QStringLiteral("rbPicked"));
    m_contacts = new QListWidget(exportBox);
    m_contacts->setObjectName(QStringLiteral("lstContacts"));
    m_contacts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Enabled only while "Picked contacts" is checked, through the toggled connection below.
    m_contacts->setEnabled(false);
    m_version = new QComboBox(exportBox);
    m_version->setObjectName(QStringLiteral("cbVersion"));
    // The item data holds the Version as an int, which exportContacts casts back.
    m_version->addItem(QStringLiteral("vCard 4.0"), int(vcard::Version::V40));
    m_version->addItem(QStringLiteral("vCard 3.0"), int(vcard::Version::V30));
    m_export = new QPushButton(QStringLiteral("&Export..."), exportBox);
    m_export->setObjectName(QStringLiteral("btExport"));
    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(m_all);
    exportRow->addWidget(m_picked);
    exportRow->addStretch();
    exportRow->addWidget(m_version);
    exportRow->addWidget(m_export);
    auto* exportLayout = new QVBoxLayout(exportBox);
    exportLayout->addLayout(exportRow);
    exportLayout->addWidget(m_contacts);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("laStatus"));
    m_status->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(importBox, 3);
    layout->addWidget(exportBox, 2);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    resize(720, 600);

    connect(m_import, &QPushButton::clicked, this, &VCardWindow::chooseFiles);
    connect(m_commit, &QPushButton::clicked, this, &VCardWindow::commitPlan);
    connect(m_discard, &QPushButton::clicked, this, &VCardWindow::discardPlan);
    // Changing the box rebuilds a pending plan from the same files, so the preview matches the
    // option. Without a plan, it only affects the next import.
    connect(m_keepOther, &QCheckBox::toggled, this, [this] {
        if (m_plan)
            preparePlan(m_planFiles);
    });
    connect(m_picked, &QRadioButton::toggled, m_contacts, &QListWidget::setEnabled);
    connect(m_export, &QPushButton::clicked, this, &VCardWindow::exportContacts);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // With no plan yet, showPlan shows the hint and disables Commit and Discard.
    fillContactList();
    showPlan();
}

VCardWindow::~VCardWindow() = default;

void VCardWindow::fillContactList()
{
    m_contacts->clear();
    // Each item's UserRole holds the entry id that exportContacts reads back. The label is "Name
    // (phone)", or just the name when there is no phone.
    for (const vcard::ContactEntry& entry : m_book->contactList()) {
        auto* item = new QListWidgetItem(entry.phone.isEmpty() ? entry.name
                                                               : entry.name + QStringLiteral("  (")
                                                 + entry.phone + QLatin1Char(')'),
                                         m_contacts);
        item->setData(Qt::UserRole, entry.id);
    }
}

void VCardWindow::chooseFiles()
{
    QFileDialog dialog(this, QStringLiteral("Import vCard files"), QString(), kFilter);
    dialog.setObjectName(QStringLiteral("dlgOpenVCard"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Cancelling, or selecting nothing, leaves any pending plan as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    preparePlan(dialog.selectedFiles());
}

// Returns true when no operation is running, so a stray call never cancels anything.
bool VCardWindow::tellProgress(qint64 done, qint64 total)
{
    if (!m_progress)
        return true;
    // Both values are clamped to 1 << 30 (1073741824) to fit QProgressDialog's int range. For
    // example, a 3 GB total shows 1073741824 as the maximum.
    m_progress->setMaximum(int(std::min<qint64>(total, 1 << 30)));
    m_progress->setValue(int(std::min<qint64>(done, 1 << 30)));
    // Lets the dialog repaint and notice a Cancel click. A false return makes the caller stop with
    // vcard::Cancelled.
    QApplication::processEvents();
    return !m_progress->wasCanceled();
}

void VCardWindow::preparePlan(const QStringList& files)
{
    // With a minimum duration of 500 ms, a quick read shows no dialog at all.
    QProgressDialog progress(QStringLiteral("Reading the files..."), QStringLiteral("Cancel"), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // Valid only while this call runs; it is cleared before the stack dialog is destroyed.
    m_progress = &progress;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        vcard::MappingOptions options;
        options.keepOtherProperties = m_keepOther->isChecked();
        // m_plan and m_planFiles are replaced only when prepare returns.
        m_plan = vcard::ImportPlan::prepare(
            *m_book, files, options, [this](qint64 done, qint64 total) { return tellProgress(done, total); });
        m_planFiles = files;
        setStatus({}, false);
    } catch (const vcard::Cancelled&) {
        // A cancelled read also drops any earlier plan, so the preview never shows files other
        // than the last ones chosen.
        m_plan.reset();
        setStatus(QStringLiteral("Reading the files was cancelled."), false);
    }
    QApplication::restoreOverrideCursor();
    m_progress = nullptr;
    showPlan();
}

void VCardWindow::showPlan()
{
    m_preview->setRowCount(0);
    // Commit needs at least one contact. Discard is enabled for any plan, including one that holds
    // only errors or empty cards.
    const bool ready = m_plan && !m_plan->contacts().isEmpty();
    m_commit->setEnabled(ready);
    m_discard->setEnabled(m_plan.has_value());
    if (!m_plan) {
        m_summary->setText(QStringLiteral("Choose one or more vCard files (.vcf)."));
        return;
    }
    QStringList lines;
    // Empty cards are summed over all files. For example, 1 and 2 give "3 empty card(s) left out."
    int empty = 0;
    for (const vcard::FileOutcome& outcome : m_plan->files())
        empty += outcome.emptyCards;
    lines += QStringLiteral("%1 contact(s) to add from %2 file(s).")
                 .arg(m_plan->contacts().size())
                 .arg(m_plan->files().size());
    lines += m_plan->newFieldTypes().isEmpty()
        ? QStringLiteral("No new field types.")
        : QStringLiteral("New field types: %1.").arg(m_plan->newFieldTypes().join(QStringLiteral(", ")));
    if (empty > 0)
        lines += QStringLiteral("%1 empty card(s) left out.").arg(empty);
    // One line per error, after the counts.
    for (const QString& error : m_plan->errors())
        lines += QStringLiteral("Not imported: ") + error;
    m_summary->setText(lines.join(QLatin1Char('\n')));
    // Twelve contacts give 5 rows; two contacts give 2.
    const qsizetype rows = std::min<qsizetype>(kPreviewRows, m_plan->contacts().size());
    m_preview->setRowCount(int(rows));
    for (int row = 0; row < rows; ++row) {
        const vcard::Contact& contact = m_plan->contacts().at(row).contact;
        m_preview->setItem(row, 0, new QTableWidgetItem(contact.name));
        m_preview->setItem(row, 1, new QTableWidgetItem(contact.phone));
        m_preview->setItem(row, 2, new QTableWidgetItem(fieldsText(contact)));
    }
    // Only the name column is fitted, because the fields column stretches to the remaining width.
    m_preview->resizeColumnToContents(0);
}

void VCardWindow::commitPlan()
{
    if (!m_plan)
        return;
    QProgressDialog progress(QStringLiteral("Adding the contacts..."), QStringLiteral("Cancel"), 0, 100,
                             this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    m_progress = &progress;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_plan->commit(*m_book, [this](qint64 done, qint64 total) { return tellProgress(done, total); });
        // The count is read before reset, which destroys the plan.
        setStatus(QStringLiteral("%1 contact(s) added.").arg(m_plan->contacts().size()), false);
        m_plan.reset();
    } catch (const vcard::Cancelled&) {
        // On cancel or error, the plan stays pending, so the user can commit it again or discard
        // it.
        setStatus(QStringLiteral("Adding was cancelled; nothing was added."), false);
    } catch (const vcard::Error& error) {
        setStatus(QStringLiteral("Nothing was added: %1").arg(error.message()), true);
    }
    QApplication::restoreOverrideCursor();
    m_progress = nullptr;
    // Refilled so that newly added contacts can be picked for export.
    fillContactList();
    showPlan();
}

void VCardWindow::discardPlan()
{
    m_plan.reset();
    setStatus(QStringLiteral("Nothing was added."), false);
    showPlan();
}

void VCardWindow::exportContacts()
{
    vcard::ExportOptions options;
    options.version = vcard::Version(m_version->currentData().toInt());
    // "All contacts" leaves contactIds empty. Picked mode with nothing selected stops before the
    // save dialog opens.
    if (m_picked->isChecked()) {
        for (const QListWidgetItem* item : m_contacts->selectedItems())
            options.contactIds += item->data(Qt::UserRole).toLongLong();
        if (options.contactIds.isEmpty()) {
            setStatus(QStringLiteral("Pick the contacts to export in the list first."), true);
            return;
        }
    }
    QFileDialog dialog(this, QStringLiteral("Export vCard file"), QStringLiteral("contacts.vcf"), kFilter);
    dialog.setObjectName(QStringLiteral("dlgSaveVCard"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Appends ".vcf" when the typed name has no suffix.
    dialog.setDefaultSuffix(QStringLiteral("vcf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // No progress callback is passed; the returned number is the count of contacts written.
        const int written = vcard::exportContactsToFile(*m_book, path, options);
        setStatus(QStringLiteral("%1 contact(s) exported to %2.").arg(written).arg(path), false);
    } catch (const vcard::Error& error) {
        setStatus(QStringLiteral("Nothing was exported: %1").arg(error.message()), true);
    } catch (const vcard::Cancelled&) {
        setStatus(QStringLiteral("The export was cancelled."), false);
    }
    QApplication::restoreOverrideCursor();
}

void VCardWindow::setStatus(const QString& text, bool failure)
{
    m_status->setText(text);
    // Red for failures. An empty style sheet restores the default color.
    m_status->setStyleSheet(failure ? QStringLiteral("color: #b00000;") : QString());
}
