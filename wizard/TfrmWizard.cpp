/*
 * Builds and drives the three-page wizard dialog: pick subscribers, pick and order fields, then
 * report or export. Both pick pages share one PickPage shape, with two PickListModels over a
 * PickTable, wired by buildPickArea and connectPickPage; the tables are read from WizardData on
 * first show. Leaving page 2 fills the work tables from the chosen keys. The last page previews or
 * prints through a ReportRunner made on first use, or writes a CSV through CsvExporter into a
 * QSaveFile. Slots run inside guarded, and closeDown empties the lists and the work tables once,
 * from done or else from the destructor.
 */
#include "TfrmWizard.h"

#include "CsvExporter.h"
#include "WizardData.h"
#include "WizardError.h"
#include "WizardHelp.h"
#include "WizardHelpBook.h"
#include "WizardPrompts.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <optional>

// At file scope: the resource initialiser is declared in the global namespace.
static HelpBook loadedWizardHelpBook()
{
    // A static library's resources register only when something calls them in.
    static const bool done = [] {
        Q_INIT_RESOURCE(wizardhelp);
        return true;
    }();
    // The static is initialised once, so later calls skip Q_INIT_RESOURCE and only build the book.
    Q_UNUSED(done);
    return wizardHelpBook();
}

namespace {

// The wizard window's help context: every request opens the contents.
constexpr int kWizardHelpContext = 110;

// btNextClick swaps in the Close caption and hint on page 3; btBackClick restores these.
const QString kNextCaption = QStringLiteral("&Next >");
const QString kNextHint = QStringLiteral("Move to next step");
const QString kCloseCaption = QStringLiteral("&Close");
const QString kCloseHint = QStringLiteral("Close Wizard window");

// The hourglass for the length of a scope, back to normal however it ends.
class WaitCursor
{
public:
    // Override cursors stack, so each WaitCursor undoes only its own.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A flag raised for the length of a scope.
class Raised
{
public:
    // Raised around list changes, so the currentChanged handler on the selected field list skips
    // its enable logic while models reset or rows move.
    explicit Raised(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~Raised() { m_flag = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    bool& m_flag;
};

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption,
                        const QString& hint)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setToolTip(hint);
    // With autoDefault off, a focused button does not take over Enter, which stays with the
    // default Next button.
    button->setAutoDefault(false);
    return button;
}

// A radio group of two items in two columns, the first one chosen.
QButtonGroup* makeRadioGroup(QWidget* parent, QVBoxLayout* into, const QString& objectName,
                             const QString& caption, const QString& first, const QString& second)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(objectName);
    auto* layout = new QGridLayout(box);
    auto* group = new QButtonGroup(box);
    group->setObjectName(objectName + QStringLiteral("Items"));
    // Ids 0 and 1 are what picksSelected and rgModeTypeClick test: 1 is the second item.
    int id = 0;
    for (const QString& text : { first, second }) {
        auto* button = new QRadioButton(text, box);
        button->setObjectName(objectName + QString::number(id));
        group->addButton(button, id);
        layout->addWidget(button, 0, id);
        ++id;
    }
    group->button(0)->setChecked(true);
    into->addWidget(box);
    return group;
}

QListView* makeList(QWidget* parent, const QString& objectName, PickListModel* model)
{
    auto* view = new QListView(parent);
    view->setObjectName(objectName);
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every line has the same height, so a hundred thousand lines are laid
    // out without measuring each.
    view->setUniformItemSizes(true);
    view->setLayoutMode(QListView::Batched);
    // The lists start disabled; listTypeClick enables them when the second radio item is chosen.
    view->setEnabled(false);
    return view;
}

std::vector<int> selectedRows(const QListView* view)
{
    std::vector<int> rows;
    // The rows come in no promised order; take sorts them itself.
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    rows.reserve(size_t(selected.size()));
    for (const QModelIndex& index : selected)
        rows.push_back(index.row());
    return rows;
}

// "Nothing from a final '.' after the last path separator" means no
// extension.
bool hasExtension(const QString& fileName)
{
    // Example: in "/tmp/a.b/out" the last '/' is at 8 and no '.' follows it, so there is no
    // extension; in "out.txt" lastIndexOf gives -1, the search starts at 0 and finds the dot. A
    // trailing "name." also counts as having one.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    return fileName.indexOf(QLatin1Char('.'), slash + 1) >= 0;
}

} // namespace

template<typename Handler> void TfrmWizard::guarded(Handler&& handler)
{
    // No exception may cross the event loop, and inside the program's process
    // it would reach the program's code: every failure ends here, in a box.
    try {
        handler();
    } catch (const WizardError& error) {
        wizardPrompts().showFailure(this, error.text());
    } catch (const std::exception& error) {
        wizardPrompts().showFailure(this, QString::fromLocal8Bit(error.what()));
    }
}

TfrmWizard::TfrmWizard(WizardData& wizardData, const QString& phoneMask, QWidget* parent)
    : QDialog(parent)
    , m_data(wizardData)
    , m_phoneMask(phoneMask)
{
    setObjectName(QStringLiteral("frmWizard"));
    setWindowTitle(QStringLiteral("Report/Export Data Wizard"));
    // No maximise button, in keeping with the fixed size set at the end.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    pgcWizard = new QStackedWidget(this);
    pgcWizard->setObjectName(QStringLiteral("pgcWizard"));
    // Insertion order gives page indexes 0, 1 and 2, which currentPage turns into 1, 2 and 3.
    pgcWizard->addWidget(buildMainPage());
    pgcWizard->addWidget(buildFinishPage());
    pgcWizard->addWidget(buildEndPage());
    layout->addWidget(pgcWizard);
    buildButtons();

    m_helpViewer = new HelpViewer(loadedWizardHelpBook(), this);
    // The help key reaches btHelpClick directly, without the guarded wrapper the Help button uses.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { btHelpClick(); });
    setFixedSize(640, 460);
}

TfrmWizard::~TfrmWizard()
{
    if (!m_closedDown) {
        // Destroyed without being closed: still leave the work tables empty,
        // but no box can be shown any more.
        m_reportRunner.reset();
        // Failures are swallowed because an exception must not leave a destructor.
        try {
            m_data.emptyWorkTables();
        } catch (...) { }
    }
}

QWidget* TfrmWizard::buildMainPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabMain"));
    auto* layout = new QVBoxLayout(page);
    m_clients.listType = makeRadioGroup(
        page, layout, QStringLiteral("rgListType"), QStringLiteral("Choose the subscriber list type"),
        QStringLiteral("Full subscriber list"), QStringLiteral("Selected subscriber list"));
    // The models hold references to m_clientEntries. fillLists assigns over that same object and
    // never replaces it, so the reference stays valid and the lists stay empty until the first
    // show.
    m_clients.fullModel = new PickListModel(m_clientEntries, PickListModel::Order::Sorted, this);
    m_clients.selectedModel = new PickListModel(m_clientEntries, PickListModel::Order::Sorted, this);
    layout->addWidget(buildPickArea(
        m_clients, page, QStringLiteral("A. Available subscribers"),
        QStringLiteral("B. Selected subscribers"), QStringLiteral("lbFull"), QStringLiteral("lbSelected"),
        { QStringLiteral("grbClients"), QStringLiteral("grbList"), QStringLiteral("btAddAll"),
          QStringLiteral("btAdd"), QStringLiteral("btDel"), QStringLiteral("btDelAll") },
        { QStringLiteral("Add all available subscribers to the selective list"),
          QStringLiteral("Add the selected subscribers to the selective list"),
          QStringLiteral("Remove the selected subscribers  from the selective list"),
          QStringLiteral("Remove all subscribers from the selective list") },
        nullptr));
    connectPickPage(m_clients, false);
    return page;
}

QWidget* TfrmWizard::buildFinishPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabFinish"));
    auto* layout = new QVBoxLayout(page);
    m_fields.listType = makeRadioGroup(
        page, layout, QStringLiteral("rgPropertyType"), QStringLiteral("Choose field list type"),
        QStringLiteral("Full field list"), QStringLiteral("Selected field list"));
    m_fields.fullModel = new PickListModel(m_fieldEntries, PickListModel::Order::Sorted, this);
    // The selected field list is Arranged: it keeps the order in which lines arrive and are moved
    // with Up and Dn.
    m_fields.selectedModel = new PickListModel(m_fieldEntries, PickListModel::Order::Arranged, this);

    auto* order = new QWidget(page);
    auto* orderLayout = new QVBoxLayout(order);
    orderLayout->setContentsMargins(0, 0, 0, 0);
    btUpPro = makeButton(order, QStringLiteral("btUpPro"), QStringLiteral("Up"),
                         QStringLiteral("Move the selected upwards"));
    btDownPro = makeButton(order, QStringLiteral("btDownPro"), QStringLiteral("Dn"),
                           QStringLiteral("Move the selected field downwards"));
    // Up and Dn start disabled; lbSelectedProClick enables them once the selected list has two or
    // more lines.
    btUpPro->setEnabled(false);
    btDownPro->setEnabled(false);
    orderLayout->addStretch();
    orderLayout->addWidget(btUpPro);
    orderLayout->addWidget(btDownPro);
    orderLayout->addStretch();

    layout->addWidget(buildPickArea(
        m_fields, page, QStringLiteral("A. Available fields"), QStringLiteral("B. Selected fields"),
        QStringLiteral("lbFullPro"), QStringLiteral("lbSelectedPro"),
        { QStringLiteral("GroupBox1"), QStringLiteral("GroupBox2"), QStringLiteral("btAddAllPro"),
          QStringLiteral("btAddPro"), QStringLiteral("btDelPro"), QStringLiteral("btDelAllPro") },
        { QStringLiteral("Add all available fields to the selective list"),
          QStringLiteral("Add the selected fields to the selective list"),
          QStringLiteral("Remove the selected fields from the selective list"),
          QStringLiteral("Remove all fields from the selective list") },
        order));
    connectPickPage(m_fields, true);
    connect(btUpPro, &QPushButton::clicked, this, [this] { guarded([&] { btUpProClick(); }); });
    connect(btDownPro, &QPushButton::clicked, this, [this] { guarded([&] { btDownProClick(); }); });
    connect(m_fields.selected, &QListView::clicked, this, [this] { lbSelectedProClick(); });
    // currentChanged is skipped while m_moving is raised, so model resets and moves do not
    // re-enable Up and Dn after the remove handlers have just disabled them.
    connect(m_fields.selected->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_moving)
            lbSelectedProClick();
    });
    return page;
}

QWidget* TfrmWizard::buildPickArea(PickPage& page, QWidget* parent, const QString& fullCaption,
                                   const QString& selectedCaption, const QString& fullObject,
                                   const QString& selectedObject, const QStringList& objectNames,
                                   const QStringList& hints, QWidget* extra)
{
    auto* area = new QWidget(parent);
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* fullBox = new QGroupBox(fullCaption, area);
    // In objectNames, the group boxes sit at 0 and 1 and the four buttons at 2 to 5. The hints
    // cover the buttons in the same order: >>, >, <, <<.
    fullBox->setObjectName(objectNames.at(0));
    page.full = makeList(fullBox, fullObject, page.fullModel);
    (new QVBoxLayout(fullBox))->addWidget(page.full);

    auto* moves = new QWidget(area);
    auto* movesLayout = new QVBoxLayout(moves);
    movesLayout->setContentsMargins(0, 0, 0, 0);
    movesLayout->addStretch();
    page.addAll = makeButton(moves, objectNames.at(2), QStringLiteral(">>"), hints.at(0));
    page.add = makeButton(moves, objectNames.at(3), QStringLiteral(">"), hints.at(1));
    page.del = makeButton(moves, objectNames.at(4), QStringLiteral("<"), hints.at(2));
    page.delAll = makeButton(moves, objectNames.at(5), QStringLiteral("<<"), hints.at(3));
    // All four start disabled until listTypeClick or a move enables them.
    for (QPushButton* button : { page.addAll, page.add, page.del, page.delAll }) {
        button->setEnabled(false);
        button->setFixedWidth(48);
        movesLayout->addWidget(button);
    }
    movesLayout->addStretch();

    auto* selectedBox = new QGroupBox(selectedCaption, area);
    selectedBox->setObjectName(objectNames.at(1));
    page.selected = makeList(selectedBox, selectedObject, page.selectedModel);
    (new QVBoxLayout(selectedBox))->addWidget(page.selected);

    // A stretch of 1 on both boxes splits the spare width evenly between the lists; the middle
    // column keeps its fixed-width buttons.
    layout->addWidget(fullBox, 1);
    layout->addWidget(moves);
    layout->addWidget(selectedBox, 1);
    if (extra)
        layout->addWidget(extra);
    return area;
}

void TfrmWizard::connectPickPage(PickPage& page, bool fieldPage)
{
    // Called with m_clients or m_fields, members of this dialog, so the captured pointer lives as
    // long as the connections, whose context is this dialog.
    PickPage* p = &page;
    connect(page.listType, &QButtonGroup::idClicked, this,
            [this, p] { guarded([&] { listTypeClick(*p); }); });
    connect(page.add, &QPushButton::clicked, this, [this, p] { guarded([&] { moveSelected(*p, true); }); });
    connect(page.del, &QPushButton::clicked, this, [this, p, fieldPage] {
        guarded([&] {
            moveSelected(*p, false);
            // Emptying the selected field list leaves nothing to reorder, so Up and Dn are
            // disabled; a partial remove leaves them as they were.
            if (fieldPage && p->selectedModel->isEmpty()) {
                btUpPro->setEnabled(false);
                btDownPro->setEnabled(false);
            }
        });
    });
    connect(page.addAll, &QPushButton::clicked, this, [this, p] { guarded([&] { moveAll(*p, true); }); });
    connect(page.delAll, &QPushButton::clicked, this, [this, p, fieldPage] {
        guarded([&] {
            moveAll(*p, false);
            if (fieldPage) {
                btUpPro->setEnabled(false);
                btDownPro->setEnabled(false);
            }
        });
    });
}

QWidget* TfrmWizard::buildEndPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabEnd"));
    auto* layout = new QVBoxLayout(page);
    rgModeType
        = makeRadioGroup(page, layout, QStringLiteral("rgModeType"), QStringLiteral("Choose result type"),
                         QStringLiteral("Quick report"), QStringLiteral("Export data to file"));

    auto* grbReport = new QGroupBox(QStringLiteral("A. Quick report setting"), page);
    grbReport->setObjectName(QStringLiteral("grbReport"));
    auto* report = new QGridLayout(grbReport);
    laTitle = new QLabel(QStringLiteral("Report title"), grbReport);
    laTitle->setObjectName(QStringLiteral("laTitle"));
    edReportTitle = new QLineEdit(grbReport);
    edReportTitle->setObjectName(QStringLiteral("edReportTitle"));
    edReportTitle->setToolTip(QStringLiteral("Type report title"));
    laTitle->setBuddy(edReportTitle);
    btPreview = makeButton(grbReport, QStringLiteral("btPreview"), QStringLiteral("Pre&view"),
                           QStringLiteral("Preview report"));
    btPrint = makeButton(grbReport, QStringLiteral("btPrint"), QStringLiteral("&Print"),
                         QStringLiteral("Print report"));
    report->addWidget(laTitle, 0, 0);
    report->addWidget(edReportTitle, 1, 0, 1, 3);
    report->addWidget(btPreview, 2, 1);
    report->addWidget(btPrint, 2, 2);
    report->setColumnStretch(0, 1);
    layout->addWidget(grbReport);

    auto* grbExport = new QGroupBox(QStringLiteral("B. Export data setting"), page);
    grbExport->setObjectName(QStringLiteral("grbExport"));
    auto* exportLayout = new QGridLayout(grbExport);
    laFile = new QLabel(QStringLiteral("Enter file name"), grbExport);
    laFile->setObjectName(QStringLiteral("laFile"));
    cbeFile = new QLineEdit(grbExport);
    cbeFile->setObjectName(QStringLiteral("cbeFile"));
    cbeFile->setToolTip(QStringLiteral("Type file name and full path"));
    laFile->setBuddy(cbeFile);
    QAction* browse
        = cbeFile->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("cbeFileButton"));
    browse->setToolTip(QStringLiteral("Open save file dialog"));
    connect(browse, &QAction::triggered, this, [this] { guarded([&] { cbeFileButtonClick(); }); });
    btSave = makeButton(grbExport, QStringLiteral("btSave"), QStringLiteral("&Save"),
                        QStringLiteral("Save exported data to csv-file"));
    chkSpreadsheet = new QCheckBox(
        QStringLiteral("For spreadsheet programs (byte-order mark, formulas kept as text)"), grbExport);
    chkSpreadsheet->setObjectName(QStringLiteral("chkSpreadsheet"));
    chkSpreadsheet->setToolTip(QStringLiteral(
        "Mark the file as UTF-8 and keep cells beginning with =, +, - or @ from running as formulas"));
    exportLayout->addWidget(laFile, 0, 0);
    exportLayout->addWidget(cbeFile, 1, 0, 1, 2);
    exportLayout->addWidget(chkSpreadsheet, 2, 0);
    exportLayout->addWidget(btSave, 2, 1);
    exportLayout->setColumnStretch(0, 1);
    layout->addWidget(grbExport);
    layout->addStretch();

    connect(rgModeType, &QButtonGroup::idClicked, this, [this] { guarded([&] { rgModeTypeClick(); }); });
    connect(btPreview, &QPushButton::clicked, this, [this] { guarded([&] { btPreviewClick(); }); });
    connect(btPrint, &QPushButton::clicked, this, [this] { guarded([&] { btPrintClick(); }); });
    connect(btSave, &QPushButton::clicked, this, [this] { guarded([&] { btSaveClick(); }); });
    // Sets the starting enabled state for the first item, Quick report.
    rgModeTypeClick();
    return page;
}

void TfrmWizard::buildButtons()
{
    auto* row = new QHBoxLayout;
    btHelp = makeButton(this, QStringLiteral("btHelp"), QStringLiteral("&Help"), QString());
    btBack = makeButton(this, QStringLiteral("btBack"), QStringLiteral("< &Back"),
                        QStringLiteral("Move to previous step"));
    btNext = makeButton(this, QStringLiteral("btNext"), kNextCaption, kNextHint);
    btCancel = makeButton(this, QStringLiteral("btCancel"), QStringLiteral("Cancel"),
                          QStringLiteral("Cancel Wizard work"));
    btBack->setEnabled(false);
    btNext->setDefault(true);
    row->addWidget(btHelp);
    row->addStretch();
    row->addWidget(btBack);
    row->addWidget(btNext);
    row->addSpacing(12);
    row->addWidget(btCancel);
    // layout() is the QVBoxLayout the constructor made, so the button row goes below the pages.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);

    connect(btHelp, &QPushButton::clicked, this, [this] { guarded([&] { btHelpClick(); }); });
    connect(btBack, &QPushButton::clicked, this, [this] { guarded([&] { btBackClick(); }); });
    connect(btNext, &QPushButton::clicked, this, [this] { guarded([&] { btNextClick(); }); });
    // Cancel only closes; for a QDialog the close goes through reject into done, which runs
    // closeDown.
    connect(btCancel, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmWizard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The lists are read once, on the first show; later shows keep what they hold.
    if (m_listsFilled)
        return;
    m_listsFilled = true;
    // A dialog without a parent is centred on the available area of its screen.
    if (!parentWidget()) {
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // A failure while reading shows a box and leaves the lists empty.
    guarded([&] { fillLists(); });
}

void TfrmWizard::fillLists()
{
    WaitCursor wait;
    // Both tables are assigned over the objects the four models reference, then each model is
    // reset: the full lists get every line and the selected lists none.
    m_clientEntries = makeContactTable(m_data.readContacts());
    m_fieldEntries = makeFieldTable(m_data.readFieldTypes());
    m_clients.fullModel->setAll();
    m_clients.selectedModel->takeAll();
    m_fields.fullModel->setAll();
    m_fields.selectedModel->takeAll();
}

int TfrmWizard::currentPage() const
{
    // Pages are numbered 1 to 3 to match the checks in btNextClick and btBackClick.
    return pgcWizard->currentIndex() + 1;
}

bool TfrmWizard::picksSelected(const PickPage& page) const
{
    // Id 1 is the second radio item, the "Selected ..." list type.
    return page.listType->checkedId() == 1;
}

void TfrmWizard::listTypeClick(PickPage& page)
{
    const bool selected = picksSelected(page);
    page.full->setEnabled(selected);
    page.selected->setEnabled(selected);
    if (selected) {
        updateMoveButtons(page);
    } else {
        for (QPushButton* button : { page.addAll, page.add, page.del, page.delAll })
            button->setEnabled(false);
    }
}

void TfrmWizard::updateMoveButtons(PickPage& page)
{
    // The add buttons follow whether the available list has lines, and the remove buttons whether
    // the selected list has; the current selection is not considered.
    const bool left = !page.fullModel->isEmpty();
    const bool right = !page.selectedModel->isEmpty();
    page.addAll->setEnabled(left);
    page.add->setEnabled(left);
    page.del->setEnabled(right);
    page.delAll->setEnabled(right);
}

void TfrmWizard::moveSelected(PickPage& page, bool toSelected)
{
    // m_moving stays raised across take and add, so currentChanged from the model resets is
    // ignored.
    const Raised moving(m_moving);
    QListView* from = toSelected ? page.full : page.selected;
    PickListModel* fromModel = toSelected ? page.fullModel : page.selectedModel;
    PickListModel* toModel = toSelected ? page.selectedModel : page.fullModel;
    // take runs first, so the rows index the source list as it is shown; add then merges or
    // appends the taken positions.
    toModel->add(fromModel->take(selectedRows(from)));
    updateMoveButtons(page);
}

void TfrmWizard::moveAll(PickPage& page, bool toSelected)
{
    const Raised moving(m_moving);
    PickListModel* fromModel = toSelected ? page.fullModel : page.selectedModel;
    PickListModel* toModel = toSelected ? page.selectedModel : page.fullModel;
    toModel->add(fromModel->takeAll());
    updateMoveButtons(page);
}

void TfrmWizard::lbSelectedProClick()
{
    // Up and Dn both need at least two lines; whether the current line can move that way is
    // checked only on click.
    const bool several = m_fields.selectedModel->rowCount() >= 2;
    btUpPro->setEnabled(several);
    btDownPro->setEnabled(several);
}

void TfrmWizard::btUpProClick()
{
    PickListModel* model = m_fields.selectedModel;
    // Example: with 5 lines and row 2 current, the line moves to row 1 and stays current; at row 0
    // nothing moves and Up is disabled. Dn is re-enabled whenever the list has two or more lines.
    const int current = m_fields.selected->currentIndex().row();
    if (model->rowCount() > 1)
        btDownPro->setEnabled(true);
    if (current < 0)
        return;
    if (current >= 1) {
        const Raised moving(m_moving);
        model->move(current, current - 1);
        // The current index follows the line, so repeated clicks keep moving the same line.
        m_fields.selected->setCurrentIndex(model->index(current - 1));
    } else {
        btUpPro->setEnabled(false);
    }
}

void TfrmWizard::btDownProClick()
{
    PickListModel* model = m_fields.selectedModel;
    const int current = m_fields.selected->currentIndex().row();
    if (model->rowCount() > 1)
        btUpPro->setEnabled(true);
    if (current < 0)
        return;
    // Mirror of Up: the last row cannot go down, so Dn turns off there.
    if (current < model->rowCount() - 1) {
        const Raised moving(m_moving);
        model->move(current, current + 1);
        m_fields.selected->setCurrentIndex(model->index(current + 1));
    } else {
        btDownPro->setEnabled(false);
    }
}

void TfrmWizard::rgModeTypeClick()
{
    // Id 0 is Quick report: the report controls are enabled and the export controls disabled, and
    // the reverse for id 1.
    const bool report = rgModeType->checkedId() == 0;
    for (QWidget* control : std::initializer_list<QWidget*> { laTitle, edReportTitle, btPreview, btPrint })
        control->setEnabled(report);
    for (QWidget* control : std::initializer_list<QWidget*> { laFile, cbeFile, btSave, chkSpreadsheet })
        control->setEnabled(!report);
}

void TfrmWizard::btNextClick()
{
    const int page = currentPage();
    // A page set to Selected with an empty selected list stops here; the Full list type needs no
    // picks.
    if (page == 1 && picksSelected(m_clients) && m_clients.selectedModel->isEmpty()) {
        wizardPrompts().showError(this, QStringLiteral("List of selected subscribers is empty!"));
        return;
    }
    if (page == 2 && picksSelected(m_fields) && m_fields.selectedModel->isEmpty()) {
        wizardPrompts().showError(this, QStringLiteral("List of selected fields is empty!"));
        return;
    }
    // Only leaving page 2 fills the work tables, so coming back and pressing Next again refills
    // them from the new picks. If filling throws, guarded shows the failure and the wizard stays
    // on page 2.
    if (page == 2)
        fillWorkTables();
    // On page 3 the button reads Close and closes the dialog.
    if (page == 3) {
        close();
        return;
    }
    btBack->setEnabled(true);
    if (page == 2) {
        pgcWizard->setCurrentIndex(2);
        btNext->setText(kCloseCaption);
        btNext->setToolTip(kCloseHint);
    } else {
        pgcWizard->setCurrentIndex(1);
    }
}

void TfrmWizard::btBackClick()
{
    const int page = currentPage();
    // Back from page 2 reaches the first page and disables Back; from page 3 it returns to page 2.
    // Either way the Next caption comes back.
    if (page == 2) {
        pgcWizard->setCurrentIndex(0);
        btBack->setEnabled(false);
    } else if (page == 3) {
        pgcWizard->setCurrentIndex(1);
    }
    btNext->setText(kNextCaption);
    btNext->setToolTip(kNextHint);
}

void TfrmWizard::fillWorkTables()
{
    WorkTablePicks picks;
    // A key list is filled only for a page set to Selected, top to bottom; otherwise it is left as
    // constructed.
    if (picksSelected(m_clients))
        picks.clients = m_clients.selectedModel->keys();
    if (picksSelected(m_fields))
        picks.params = m_fields.selectedModel->keys();
    // The wait cursor starts after the keys are gathered and lasts only for the fill.
    const WaitCursor wait;
    m_data.fillWorkTables(picks);
}

void TfrmWizard::btHelpClick()
{
    // The help book viewer is the fallback when showWizardHelp returns false.
    if (!showWizardHelp(this))
        m_helpViewer->show(kWizardHelpContext);
}

ReportRunner* TfrmWizard::reportRunner()
{
    // Made on the first preview or print and reused; with no factory set, nothing is made and both
    // buttons do nothing.
    if (!m_reportRunner && m_reportFactory)
        m_reportRunner = m_reportFactory(m_data.connectionName(), m_phoneMask, this);
    return m_reportRunner.get();
}

void TfrmWizard::btPreviewClick()
{
    // The title is read on each run, so edits made between runs take effect.
    if (ReportRunner* runner = reportRunner())
        runner->preview(edReportTitle->text());
}

void TfrmWizard::btPrintClick()
{
    if (ReportRunner* runner = reportRunner())
        runner->print(edReportTitle->text());
}

void TfrmWizard::cbeFileButtonClick()
{
    // The current text seeds the dialog; a cancelled dialog leaves the field unchanged.
    std::optional<QString> chosen = wizardPrompts().chooseSaveFile(this, cbeFile->text());
    if (!chosen)
        return;
    // Example: "report" becomes "report.csv", while "report.txt" stays as chosen.
    if (!hasExtension(*chosen))
        *chosen += QStringLiteral(".csv");
    cbeFile->setText(*chosen);
}

void TfrmWizard::btSaveClick()
{
    const QString fileName = cbeFile->text();
    // Only an empty name is refused here; a bad path shows up when the file is opened.
    if (fileName.isEmpty()) {
        wizardPrompts().showMessage(this, QStringLiteral("Field cannot be empty!"));
        cbeFile->setFocus();
        return;
    }
    exportTo(fileName);
}

void TfrmWizard::exportTo(const QString& fileName)
{
    // The file replaces an earlier one of that name only once it is
    // complete; a failure on the way leaves the earlier file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        wizardPrompts().showMessage(this, QStringLiteral("File could not be created!"));
        return;
    }
    // std::optional lets the error and success paths drop the cursor before showing a box, while
    // its destructor still restores the cursor on any other exit.
    std::optional<WaitCursor> wait(std::in_place);
    // A range of 0 to 0 shows a busy bar until the expected count is known.
    QProgressDialog progress(QStringLiteral("Exporting data..."), QStringLiteral("Cancel"), 0, 0, this);
    progress.setObjectName(QStringLiteral("prgExport"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only after half a second, so short exports show nothing. With autoReset
    // and autoClose off, the dialog and wasCanceled stay as they are until it is closed here.
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setAutoClose(false);

    CsvExporter::Result result = CsvExporter::Result::Written;
    try {
        SqliteExportSource source(m_data.handle());
        const qint64 expected = source.expectedContacts();
        // Clamped to INT_MAX because the dialog counts in int; an expected count of 0 (unknown)
        // keeps the bar busy.
        progress.setMaximum(int(std::min<qint64>(expected, INT_MAX)));
        CsvExporter exporter(source, CsvOptions { chkSpreadsheet->isChecked() });
        // For a window-modal dialog, setValue also processes events, which is how a Cancel click
        // is seen; returning false makes write return Stopped.
        result = exporter.write(file, [&](qint64 contacts) {
            // Clamped to the maximum, since the real count can pass the expected one.
            progress.setValue(int(std::min<qint64>(contacts, progress.maximum())));
            return !progress.wasCanceled();
        });
    } catch (const WizardError& error) {
        // The partial file is discarded, the progress closed and the cursor restored before the
        // box, so the box shows with the normal cursor.
        file.cancelWriting();
        progress.close();
        wait.reset();
        wizardPrompts().showFailure(this, error.text());
        return;
    }
    progress.close();
    // A stop by the user discards the partial file, and no message follows.
    if (result == CsvExporter::Result::Stopped) {
        file.cancelWriting();
        return;
    }
    // commit can still fail when the finished file cannot take the target's place; the cursor is
    // restored before any message.
    const bool written = file.commit();
    wait.reset();
    if (!written)
        wizardPrompts().showMessage(this, QStringLiteral("File could not be created!"));
}

void TfrmWizard::done(int result)
{
    // accept, reject and close all reach done, so the cleanup runs before the result is set.
    closeDown();
    QDialog::done(result);
}

void TfrmWizard::closeDown()
{
    // A second done, or the destructor after done, finds the flag set and does nothing.
    if (m_closedDown)
        return;
    m_closedDown = true;
    {
        // The models are emptied before their tables are cleared, so no view reads a line of a
        // table being reset; m_moving keeps currentChanged quiet meanwhile.
        const Raised moving(m_moving);
        m_clients.fullModel->takeAll();
        m_clients.selectedModel->takeAll();
        m_fields.fullModel->takeAll();
        m_fields.selectedModel->takeAll();
    }
    m_clientEntries = {};
    m_fieldEntries = {};
    // The runner is released before the work tables it reads are emptied; a failure here still
    // shows a box, since the window exists.
    m_reportRunner.reset();
    guarded([&] { m_data.emptyWorkTables(); });
}
