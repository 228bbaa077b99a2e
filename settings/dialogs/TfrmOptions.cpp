/*
 * Runs the options dialog. A tree on the left picks one of three stacked pages: main, dialing and
 * plug-ins. exec first runs FormShow, which reads the stored settings into the controls, or writes
 * the first-showing defaults when "MainLayout" is absent, and then clears every change mark. Each
 * control change sets its own mark and enables Apply. bbAplyClick writes the marked values, plus
 * the dial mode and port when set, passes the matching effects to OptionsEffects and clears the
 * marks it handled. The mask combo is rebuilt from quMasks whenever that dataset changes, with its
 * signals blocked, so a rebuild never counts as a user change.
 */
#include "TfrmOptions.h"

#include "Guard.h"
#include "Help.h"
#include "Messages.h"
#include "OptionsEffects.h"
#include "PluginsPage.h"
#include "PortChoices.h"
#include "ProgramSettings.h"
#include "SettingNames.h"
#include "SettingsErrors.h"
#include "SettingsStore.h"
#include "TdbTesmora.h"
#include "TfrmAddMask.h"
#include "UserError.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace SettingNames;

namespace {

// Each value is both a stack index and the number stored on a tree item, so tree order and insert
// order must match these.
enum Page
{
    MainPage = 0,
    DialingPage = 1,
    PluginsPageIndex = 2
};

} // namespace

// db, settings and effects are held by reference and must outlive the dialog.
TfrmOptions::TfrmOptions(TdbTesmora& db, SettingsStore& settings, OptionsEffects& effects,
                         const QString& pluginFolder, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                  | Qt::WindowCloseButtonHint)
    , m_db(db)
    , m_settings(settings)
    , m_effects(effects)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Program options"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    treeControl = new QTreeWidget(this);
    treeControl->setObjectName(QStringLiteral("treeControl"));
    treeControl->setHeaderHidden(true);
    treeControl->setRootIsDecorated(false);
    treeControl->setFixedWidth(110);
    body->addWidget(treeControl);

    // A page control without tabs: pages are chosen through the tree only.
    pgOptions = new QStackedWidget(this);
    pgOptions->setObjectName(QStringLiteral("pgOptions"));
    // Both builders parent their pages to pgOptions, so it has to exist before they run.
    tabMain = buildMainPage();
    tabDialing = buildDialingPage();
    tabPlugins = new QWidget(pgOptions);
    tabPlugins->setObjectName(QStringLiteral("tabPlugins"));
    tabPlugins->setWindowTitle(QStringLiteral("Plugins"));
    auto* pluginsLayout = new QVBoxLayout(tabPlugins);
    pluginsLayout->setContentsMargins(0, 0, 0, 0);
    plugins = new PluginsPage(pluginFolder, tabPlugins);
    pluginsLayout->addWidget(plugins);
    // Inserted in Page order, so index 0 is Main, 1 Dialing and 2 Plugins, matching the tree
    // entries.
    pgOptions->insertWidget(MainPage, tabMain);
    pgOptions->insertWidget(DialingPage, tabDialing);
    pgOptions->insertWidget(PluginsPageIndex, tabPlugins);
    body->addWidget(pgOptions, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bbOk = new QPushButton(QStringLiteral("OK"), this);
    bbOk->setObjectName(QStringLiteral("bbOk"));
    bbOk->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbAply = new QPushButton(QStringLiteral("Apply"), this);
    bbAply->setObjectName(QStringLiteral("bbAply"));
    // Apply starts off; any control change turns it on, and FormShow turns it off again after
    // loading.
    bbAply->setEnabled(false);
    for (QPushButton* button : { bbOk, bbCancel, bbAply })
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // Runs after the pages are in the stack, so the index any tree item holds names an existing
    // page.
    buildTree();

    // Not wrapped in guarded: bbOkClick guards its own Apply and then always accepts.
    connect(bbOk, &QPushButton::clicked, this, [this] { bbOkClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    // guarded reports a failed write, for example a UserError from the settings, without closing
    // the dialog.
    connect(bbAply, &QPushButton::clicked, this, [this] { guarded([this] { bbAplyClick(); }); });
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, [this] { FormHelp(); });

    // The mask list follows the masks dataset, whoever changes it.
    Dataset& masks = m_db.quMasks;
    // Every kind of change to quMasks rebuilds the whole list, whether it comes from TfrmAddMask
    // or another view.
    connect(&masks, &Dataset::rowsReset, this, &TfrmOptions::listMasks);
    connect(&masks, &Dataset::rowInserted, this, &TfrmOptions::listMasks);
    connect(&masks, &Dataset::rowRemoved, this, &TfrmOptions::listMasks);
    connect(&masks, &Dataset::rowChanged, this, &TfrmOptions::listMasks);
    // Filled once now; the list stays empty while quMasks is not open.
    listMasks();

    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmOptions::buildTree()
{
    const QStringList entries { QStringLiteral("Main"), QStringLiteral("Dialing"),
                                QStringLiteral("Plug-ins") };
    for (int page = 0; page < entries.size(); ++page) {
        auto* item = new QTreeWidgetItem(treeControl, { entries.at(page) });
        // treeControlChange reads this number back to pick the page.
        item->setData(0, Qt::UserRole, page);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    // Connected after the items exist, so adding them does not switch pages.
    connect(treeControl, &QTreeWidget::currentItemChanged, this, [this] { treeControlChange(); });
}

QWidget* TfrmOptions::buildMainPage()
{
    auto* page = new QWidget(pgOptions);
    page->setObjectName(QStringLiteral("tabMain"));
    page->setWindowTitle(QStringLiteral("Main"));
    auto* layout = new QVBoxLayout(page);

    Label1 = new QLabel(QStringLiteral("Phone mask:"), page);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    auto* maskRow = new QHBoxLayout;
    lcbCallMask = new QComboBox(page);
    lcbCallMask->setObjectName(QStringLiteral("lcbCallMask"));
    lcbCallMask->setMaxVisibleItems(8);
    lcbCallMask->setMinimumWidth(180);
    Label1->setBuddy(lcbCallMask);
    maskRow->addWidget(lcbCallMask, 1);
    btAddMask = new QPushButton(QStringLiteral("..."), page);
    btAddMask->setObjectName(QStringLiteral("btAddMask"));
    btAddMask->setToolTip(QStringLiteral("Add a new phone mask"));
    btAddMask->setAutoDefault(false);
    QFont bold = btAddMask->font();
    bold.setBold(true);
    btAddMask->setFont(bold);
    // The button is as wide as "...." in the bold font, plus 12 pixels of padding.
    btAddMask->setFixedWidth(btAddMask->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
    maskRow->addWidget(btAddMask);
    layout->addLayout(maskRow);

    GroupBox1 = new QGroupBox(QStringLiteral("Save as exit"), page);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    chkScreenLayout = new QCheckBox(QStringLiteral("Window size and layout"), GroupBox1);
    chkScreenLayout->setObjectName(QStringLiteral("chkScreenLayout"));
    chkMainLayout = new QCheckBox(QStringLiteral("Controls layouts"), GroupBox1);
    chkMainLayout->setObjectName(QStringLiteral("chkMainLayout"));
    groupLayout->addWidget(chkScreenLayout);
    groupLayout->addWidget(chkMainLayout);
    layout->addWidget(GroupBox1);

    chkSystemTray = new QCheckBox(QStringLiteral("Put to system tray"), page);
    chkSystemTray->setObjectName(QStringLiteral("chkSystemTray"));
    chkStartUp = new QCheckBox(QStringLiteral("Running as Windows is starting"), page);
    chkStartUp->setObjectName(QStringLiteral("chkStartUp"));
    layout->addWidget(chkSystemTray);
    layout->addWidget(chkStartUp);
    layout->addStretch();

    // lcbCallMaskChange ignores the index changes made while the list is rebuilt.
    connect(lcbCallMask, &QComboBox::currentIndexChanged, this, [this] { lcbCallMaskChange(); });
    connect(btAddMask, &QPushButton::clicked, this, [this] { guarded([this] { btAddMaskClick(); }); });
    // Goes through chkScreenLayoutChange so that the second box is set along with it.
    connect(chkScreenLayout, &QCheckBox::toggled, this, [this] { chkScreenLayoutChange(); });
    connect(chkMainLayout, &QCheckBox::toggled, this, [this] { markChanged(MainLayoutChanged); });
    connect(chkSystemTray, &QCheckBox::toggled, this, [this] { markChanged(TrayChanged); });
    connect(chkStartUp, &QCheckBox::toggled, this, [this] { markChanged(StartUpChanged); });
    return page;
}

QWidget* TfrmOptions::buildDialingPage()
{
    auto* page = new QWidget(pgOptions);
    page->setObjectName(QStringLiteral("tabDialing"));
    page->setWindowTitle(QStringLiteral("Dialing"));
    auto* layout = new QVBoxLayout(page);

    GroupBox2 = new QGroupBox(QStringLiteral("Dialing property"), page);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* groupLayout = new QVBoxLayout(GroupBox2);
    Label2 = new QLabel(QStringLiteral("Modem attached to:"), GroupBox2);
    Label2->setObjectName(QStringLiteral("Label2"));
    groupLayout->addWidget(Label2);
    cmbPort = new QComboBox(GroupBox2);
    cmbPort->setObjectName(QStringLiteral("cmbPort"));
    // The user may type a port that is not offered; NoInsert keeps typed text out of the list
    // itself.
    cmbPort->setEditable(true);
    cmbPort->setInsertPolicy(QComboBox::NoInsert);
    cmbPort->addItems(portChoices());
    // No entry is chosen and the text is empty, so only FormShow decides which port shows.
    cmbPort->setCurrentIndex(-1);
    cmbPort->clearEditText();
    Label2->setBuddy(cmbPort);
    groupLayout->addWidget(cmbPort);

    rgbTone = new QGroupBox(QStringLiteral("Dial using:"), GroupBox2);
    rgbTone->setObjectName(QStringLiteral("rgbTone"));
    auto* toneLayout = new QGridLayout(rgbTone);
    rbPulse = new QRadioButton(QStringLiteral("Pulse dial"), rgbTone);
    rbPulse->setObjectName(QStringLiteral("rbPulse"));
    rbTone = new QRadioButton(QStringLiteral("Tone dial"), rgbTone);
    rbTone->setObjectName(QStringLiteral("rbTone"));
    toneLayout->addWidget(rbPulse, 0, 0);
    toneLayout->addWidget(rbTone, 0, 1);
    // The ids 0 and 1 are the dial mode numbers stored in the settings and read back in
    // setDialModeIndex.
    m_toneGroup = new QButtonGroup(rgbTone);
    m_toneGroup->addButton(rbPulse, 0);
    m_toneGroup->addButton(rbTone, 1);
    groupLayout->addWidget(rgbTone);
    layout->addWidget(GroupBox2);
    layout->addStretch();

    // Port and dial mode have no marks: Apply writes them every time they are set, so enabling
    // Apply is enough.
    connect(cmbPort, &QComboBox::editTextChanged, this, [this] { enableApply(); });
    // idToggled fires for both the button being unchecked and the one being checked; only the
    // checked one enables Apply.
    connect(m_toneGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            enableApply();
    });
    return page;
}

int TfrmOptions::exec()
{
    // The settings are read before the window appears; when that fails the
    // user sees why and the dialog does not open.
    if (!guarded([this] { FormShow(); }))
        return QDialog::Rejected;
    // Reached only when FormShow ran without throwing; guarded returns false otherwise.
    return QDialog::exec();
}

void TfrmOptions::FormShow()
{
    // Each opening starts on the Main page.
    treeControl->setCurrentItem(treeControl->topLevelItem(MainPage));

    ProgramSettings settings(m_settings.user());
    const std::optional<SettingsKey> key = settings.openKey();
    if (key) {
        m_maskValue = key->readString(kCallMask);
        showMaskValue();
    }
    // "MainLayout" stands for all six first-showing values, which writeFirstShowingDefaults writes
    // together.
    if (key && key->valueExists(kMainLayout)) {
        chkScreenLayout->setChecked(key->readBool(kScreenLayout));
        chkMainLayout->setChecked(key->readBool(kMainLayout));
        chkStartUp->setChecked(key->readBool(kStartUp));
        chkSystemTray->setChecked(key->readBool(kSystemTray));
        // A stored number with no matching button leaves both radio buttons unchecked.
        setDialModeIndex(key->readInteger(kDialMode));
        cmbPort->setEditText(key->readString(kPort));
    } else {
        // The controls stay as built: boxes unchecked, port empty and no dial method. Apply then
        // skips the empty port and the -1 dial mode, so the defaults just written stay stored.
        writeFirstShowingDefaults();
    }

    // Cleared last because the setChecked calls above fire toggled, which sets marks and enables
    // Apply; loading must not count as a change.
    MaskChanged = false;
    ScreenLayoutChanged = false;
    MainLayoutChanged = false;
    TrayChanged = false;
    StartUpChanged = false;
    bbAply->setEnabled(false);
}

void TfrmOptions::writeFirstShowingDefaults()
{
    // The six land together or not at all, so a half-written first showing
    // never passes for a complete one at the next opening.
    SettingsHive& hive = m_settings.user();
    ProgramSettings settings(hive);
    // The key is opened on its own first, so that a failure names the first
    // value, as each single write would.
    if (!settings.openKey())
        throw UserError(SettingsErrors::failedToSetData(kScreenLayout));
    SettingsHive::Batch batch(hive);
    settings.setScreenLayout(false);
    settings.setMainLayout(false);
    settings.setStartUp(false);
    settings.setSystemTray(false);
    settings.setDialMode(0);
    settings.setPort(kDefaultPort);
    // Commit runs only after all six sets; an exception from any set leaves before it.
    batch.commit();
}

void TfrmOptions::bbAplyClick()
{
    ProgramSettings settings(m_settings.user());
    std::optional<SettingsKey> key = settings.openKey();
    if (key) {
        if (ScreenLayoutChanged) {
            const bool on = chkScreenLayout->isChecked();
            key->writeBool(kScreenLayout, on);
            // Turning either layout box on activates the store; turning one off deactivates it
            // only when the other box is off too. For example, screen off with main still on keeps
            // it active.
            if (on)
                m_effects.setLayoutStoreActive(true);
            else if (!chkMainLayout->isChecked())
                m_effects.setLayoutStoreActive(false);
            ScreenLayoutChanged = false;
        }
        if (MainLayoutChanged) {
            const bool on = chkMainLayout->isChecked();
            key->writeBool(kMainLayout, on);
            if (on)
                m_effects.setLayoutStoreActive(true);
            else if (!chkScreenLayout->isChecked())
                m_effects.setLayoutStoreActive(false);
            MainLayoutChanged = false;
        }
        // The tray is the only value whose shown state follows the box at once, through
        // setTrayIconShown.
        if (TrayChanged) {
            const bool on = chkSystemTray->isChecked();
            key->writeBool(kSystemTray, on);
            m_effects.setTrayIconShown(on);
            TrayChanged = false;
        }
        // Only the stored flag is written here; the start-up entry itself is handled after this
        // block.
        if (StartUpChanged) {
            key->writeBool(kStartUp, chkStartUp->isChecked());
            StartUpChanged = false;
        }
        if (MaskChanged) {
            key->writeString(kCallMask, m_maskValue);
            m_effects.setCallMask(m_maskValue);
            MaskChanged = false;
        }
        // With no method chosen (the first opening shows none) the stored one
        // stays: writing -1 would leave the dialler sending no dial command.
        if (dialModeIndex() >= 0)
            key->writeInteger(kDialMode, dialModeIndex());
        const QString port = cmbPort->currentText();
        // Empty port text keeps the stored port, as on the first opening.
        if (!port.isEmpty())
            key->writeString(kPort, port);
    } else {
        // Nothing of the settings could be written: say so, and keep the
        // changes marked for the next Apply.
        messages().showError(SettingsErrors::failedToSetData(kSettingsKey));
    }

    // The start-up entry follows the box on every Apply.
    m_settings.startupEntry().apply(chkStartUp->isChecked(), m_effects.programPath());

    // A write that throws leaves before this point, so its mark and the later ones stay set and
    // Apply stays on, and the next Apply retries them. A failed key open also keeps Apply on.
    if (key && !anyMarkSet())
        bbAply->setEnabled(false);
}

void TfrmOptions::bbOkClick()
{
    // Apply runs only when something changed; its errors are reported by guarded, and the dialog
    // is accepted either way.
    if (bbAply->isEnabled())
        guarded([this] { bbAplyClick(); });
    accept();
}

void TfrmOptions::btAddMaskClick()
{
    // A mask added in the editor reaches this combo through the quMasks signals connected in the
    // constructor.
    TfrmAddMask editor(m_db, this);
    editor.exec();
}

void TfrmOptions::FormHelp()
{
    help().show(kHelpContext);
}

void TfrmOptions::treeControlChange()
{
    // currentItem can be null, for example when the selection is cleared; the page then stays as
    // it is.
    const QTreeWidgetItem* item = treeControl->currentItem();
    if (item)
        pgOptions->setCurrentIndex(item->data(0, Qt::UserRole).toInt());
}

void TfrmOptions::lcbCallMaskChange()
{
    // Changes made while listing, and a cleared selection (-1), do not replace the chosen mask.
    if (m_listingMasks || lcbCallMask->currentIndex() < 0)
        return;
    // Each row's data is the mask's "Value" field; its text is the "Descr" display text.
    m_maskValue = lcbCallMask->currentData().toString();
    markChanged(MaskChanged);
}

void TfrmOptions::chkScreenLayoutChange()
{
    markChanged(ScreenLayoutChanged);
    // "Window size and layout" takes "Controls layouts" along; that box's own
    // change then marks it too.
    chkMainLayout->setChecked(chkScreenLayout->isChecked());
}

void TfrmOptions::markChanged(bool& mark)
{
    mark = true;
    enableApply();
}

void TfrmOptions::enableApply()
{
    bbAply->setEnabled(true);
}

void TfrmOptions::listMasks()
{
    // clear and addItem would otherwise emit currentIndexChanged and count as a user choice.
    const QSignalBlocker noChange(lcbCallMask);
    m_listingMasks = true;
    lcbCallMask->clear();
    const Dataset& masks = m_db.quMasks;
    if (masks.isOpen()) {
        const int descr = masks.fieldIndex(QStringLiteral("Descr"));
        const int value = masks.fieldIndex(QStringLiteral("Value"));
        for (int row = 0; row < masks.recordCount(); ++row)
            lcbCallMask->addItem(masks.displayText(row, descr), masks.value(row, value).toString());
    }
    m_listingMasks = false;
    // The row holding the chosen mask is selected again after the rebuild; if that mask is gone,
    // no row shows but m_maskValue keeps it.
    showMaskValue();
}

void TfrmOptions::showMaskValue()
{
    const QSignalBlocker noChange(lcbCallMask);
    // No row shows when no row holds the value.
    lcbCallMask->setCurrentIndex(m_maskValue.isEmpty() ? -1 : lcbCallMask->findData(m_maskValue));
}

int TfrmOptions::dialModeIndex() const
{
    // -1 when neither button is checked.
    return m_toneGroup->checkedId();
}

void TfrmOptions::setDialModeIndex(int index)
{
    if (QAbstractButton* button = m_toneGroup->button(index)) {
        button->setChecked(true);
        return;
    }
    // No method chosen (-1, or a number the dialog does not offer).
    m_toneGroup->setExclusive(false);
    for (QAbstractButton* button : m_toneGroup->buttons())
        button->setChecked(false);
    m_toneGroup->setExclusive(true);
}

bool TfrmOptions::anyMarkSet() const
{
    // Port and dial mode have no marks here, so editing only those does not keep Apply on after a
    // successful Apply.
    return MaskChanged || ScreenLayoutChanged || MainLayoutChanged || TrayChanged || StartUpChanged;
}
