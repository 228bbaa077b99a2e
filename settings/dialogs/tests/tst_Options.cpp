// The options dialog, driven as the user drives it, on a real database file
// and real settings files in a temporary configuration folder: the first
// opening, Apply after each single change and its effects, the screen-layout
// rule, the mask list, the start-up entry, the failures, the help.
#include "DBGrid.h"
#include "DBNavigator.h"
#include "DialogFixture.h"
#include "GridTyping.h"
#include "PluginsPage.h"
#include "SettingsErrors.h"
#include "StartupEntry.h"
#include "TfrmAddMask.h"
#include "TfrmOptions.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

using namespace SettingNames;

namespace {

// Stored settings as after an earlier opening of the dialog.
void storeEarlierOptions(DialogFixture& fx)
{
    // Writes every value the dialog reads, so exec() finds "MainLayout" and skips the
    // first-showing defaults. Dial mode 1 shows as Tone, and the stored mask is the Value of the
    // "USA/Canada" row, as showsStoredOptions checks.
    SettingsKey key = fx.key();
    key.writeBool(kScreenLayout, false);
    key.writeBool(kMainLayout, false);
    key.writeBool(kStartUp, false);
    key.writeBool(kSystemTray, false);
    key.writeInteger(kDialMode, 1);
    key.writeString(kPort, QStringLiteral("COM2"));
    key.writeString(kCallMask, QStringLiteral("000-000-0000;0;_"));
}

// Reads back only the values that exist, the booleans and the dial mode as integers and the port
// and mask as text. A comparison therefore also shows which values were never written.
QVariantMap storedOptions(DialogFixture& fx)
{
    QVariantMap values;
    SettingsKey key = fx.key();
    for (const QString& name : { kScreenLayout, kMainLayout, kStartUp, kSystemTray, kDialMode })
        if (key.valueExists(name))
            values.insert(name, key.readInteger(name));
    for (const QString& name : { kPort, kCallMask })
        if (key.valueExists(name))
            values.insert(name, key.readString(name));
    return values;
}

// Clicks a top-level entry, found by its exact text, at the centre of its row. There must be
// exactly one match.
void clickTreeEntry(TfrmOptions& dialog, const QString& entry)
{
    const QList<QTreeWidgetItem*> items = dialog.treeControl->findItems(entry, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    const QRect rect = dialog.treeControl->visualItemRect(items.first());
    QTest::mouseClick(dialog.treeControl->viewport(), Qt::LeftButton, {}, rect.center());
}

// The click lands 8 pixels in from the left at half height, over the box or radio mark. The button
// must be visible, so its page has to be shown first.
void tick(QAbstractButton* box)
{
    QVERIFY2(box->isVisible(), qPrintable(box->objectName()));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Picks a mask by its description, with the keyboard, as a user may.
void chooseMask(TfrmOptions& dialog, const QString& description)
{
    QComboBox* list = dialog.lcbCallMask;
    const int target = list->findText(description);
    QVERIFY(target >= 0);
    list->setFocus();
    // Home, then one Down per row, walks the list as keyboard changes. For a target of 2 that is
    // Home and two Downs, and the row reached is checked to be the one wanted.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), description);
}

// The whole text of the editable port list is selected first, so the typed port replaces the shown
// one instead of being added to it.
void typePort(TfrmOptions& dialog, const QString& port)
{
    QLineEdit* edit = dialog.cmbPort->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, port);
}

} // namespace

class TestOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fx = std::make_unique<DialogFixture>(); }
    // The dialog goes before the fixture, because it holds references to the fixture's data
    // module, settings and effects.
    void cleanup()
    {
        m_dialog.reset();
        m_fx.reset();
    }

    void firstOpeningWritesDefaults_data();
    void firstOpeningWritesDefaults();
    void applyAfterFirstOpeningKeepsTheDialMethod();
    void showsStoredOptions();
    void treeChoosesPages();
    void applyAfterEachSingleChange_data();
    void applyAfterEachSingleChange();
    void screenLayoutRule();
    void okAppliesCancelDoesNot_data();
    void okAppliesCancelDoesNot();
    void maskAddedWithDotsIsListedAtOnce();
    void storedMaskMatchingNoRow();
    void startupEntryRefused();
    void applyWithoutSettingsKeyKeepsChanges();
    void openingFails_data();
    void openingFails();
    void portOffersSerialDevices();
    void f1OpensHelp();

private:
    // Each call makes a new dialog, destroying any earlier one, and points the plug-ins page at a
    // folder that does not exist.
    TfrmOptions& dialog()
    {
        m_dialog = std::make_unique<TfrmOptions>(m_fx->module, m_fx->settings, m_fx->effects,
                                                 QDir::tempPath() + QStringLiteral("/no-such-plugin-folder"));
        return *m_dialog;
    }

    std::unique_ptr<DialogFixture> m_fx;
    std::unique_ptr<TfrmOptions> m_dialog;
};

// The first opening is closed with OK and with Cancel. Both leave the same defaults, because they
// are written when exec() reads the settings, before any button is pressed.
void TestOptions::firstOpeningWritesDefaults_data()
{
    QTest::addColumn<QString>("closeWith");
    QTest::newRow("OK") << "bbOk";
    QTest::newRow("Cancel") << "bbCancel";
}

void TestOptions::firstOpeningWritesDefaults()
{
    QFETCH(QString, closeWith);
    TfrmOptions& options = dialog();
    // Read inside the callback while the dialog is up, to show the defaults are stored before any
    // button is pressed.
    QVariantMap written;
    const int result = DialogFixture::runModal(options, [&] {
        written = storedOptions(*m_fx);
        QCOMPARE(options.pgOptions->currentWidget(), options.tabMain);
        QCOMPARE(options.treeControl->currentItem()->text(0), QStringLiteral("Main"));
        // All controls start unset: neither dial method is chosen, the port and mask lists are
        // empty and Apply is off, even though the defaults written include a dial mode and a port.
        for (QCheckBox* box :
             { options.chkScreenLayout, options.chkMainLayout, options.chkSystemTray, options.chkStartUp })
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QVERIFY(!options.rbPulse->isChecked());
        QVERIFY(!options.rbTone->isChecked());
        QCOMPARE(options.cmbPort->currentText(), QString());
        QCOMPARE(options.lcbCallMask->currentIndex(), -1);
        QVERIFY(!options.bbAply->isEnabled());
        QTest::mouseClick(options.findChild<QPushButton*>(closeWith), Qt::LeftButton);
    });
    // OK with nothing changed returns Accepted, yet stores only the defaults, which hold no mask,
    // and calls no effect.
    QCOMPARE(result, closeWith == QLatin1String("bbOk") ? int(QDialog::Accepted) : int(QDialog::Rejected));
    const QVariantMap defaults {
        { kScreenLayout, 0 }, { kMainLayout, 0 }, { kStartUp, 0 },
        { kSystemTray, 0 },   { kDialMode, 0 },   { kPort, QStringLiteral("COM1") }
    };
    QCOMPARE(written, defaults);
    QCOMPARE(storedOptions(*m_fx), defaults);
    // No start-up entry is made and no message is shown.
    QVERIFY(!m_fx->settings.startupEntry().exists());
    QVERIFY(m_fx->effects.calls.isEmpty());
    QVERIFY(m_fx->messages.texts().isEmpty());
}

// After the first opening no dial method is chosen. An Apply of another change must still store
// dial mode 0 and port COM1, neither emptied nor changed.
void TestOptions::applyAfterFirstOpeningKeepsTheDialMethod()
{
    TfrmOptions& options = dialog();
    DialogFixture::runModal(options, [&] {
        QTest::mouseClick(options.chkSystemTray, Qt::LeftButton, {},
                          QPoint(4, options.chkSystemTray->height() / 2));
        QVERIFY(options.bbAply->isEnabled());
        QTest::mouseClick(options.bbAply, Qt::LeftButton);
        QTest::mouseClick(options.bbCancel, Qt::LeftButton);
    });
    const QVariantMap stored = storedOptions(*m_fx);
    QCOMPARE(stored.value(kSystemTray), QVariant(1));
    // Still a method the dialler can use, and the port the first opening wrote.
    QCOMPARE(stored.value(kDialMode), QVariant(0));
    QCOMPARE(stored.value(kPort), QVariant(QStringLiteral("COM1")));
}

void TestOptions::showsStoredOptions()
{
    // Main layout and tray are turned on over the earlier options, so both states of the check
    // boxes are seen at once.
    storeEarlierOptions(*m_fx);
    m_fx->key().writeBool(kMainLayout, true);
    m_fx->key().writeBool(kSystemTray, true);
    TfrmOptions& options = dialog();
    DialogFixture::runModal(options, [&] {
        QVERIFY(!options.chkScreenLayout->isChecked());
        QVERIFY(options.chkMainLayout->isChecked());
        QVERIFY(options.chkSystemTray->isChecked());
        QVERIFY(!options.chkStartUp->isChecked());
        QVERIFY(options.rbTone->isChecked());
        QCOMPARE(options.cmbPort->currentText(), QStringLiteral("COM2"));
        QCOMPARE(options.lcbCallMask->currentText(), QStringLiteral("USA/Canada"));
        // Setting the controls marked nothing.
        QVERIFY(!options.bbAply->isEnabled());
    });
    QVERIFY(m_fx->effects.calls.isEmpty());
}

// Three entries, each showing its page. The Dialing page hides the Main page's controls, and
// switching pages marks nothing to apply.
void TestOptions::treeChoosesPages()
{
    TfrmOptions& options = dialog();
    DialogFixture::runModal(options, [&] {
        QCOMPARE(options.treeControl->topLevelItemCount(), 3);
        clickTreeEntry(options, QStringLiteral("Dialing"));
        QCOMPARE(options.pgOptions->currentWidget(), options.tabDialing);
        QVERIFY(options.cmbPort->isVisible());
        QVERIFY(!options.chkSystemTray->isVisible());
        clickTreeEntry(options, QStringLiteral("Plug-ins"));
        QCOMPARE(options.pgOptions->currentWidget(), options.tabPlugins);
        QVERIFY(options.plugins->isVisible());
        clickTreeEntry(options, QStringLiteral("Main"));
        QCOMPARE(options.pgOptions->currentWidget(), options.tabMain);
        QVERIFY(!options.bbAply->isEnabled());
    });
    // Page Main comes first at every opening.
    TfrmOptions& again = dialog();
    DialogFixture::runModal(again, [&] { QCOMPARE(again.pgOptions->currentWidget(), again.tabMain); });
}

// For each single change: the values stored after Apply, the effects called in order, and whether
// the start-up entry exists.
void TestOptions::applyAfterEachSingleChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QVariantMap>("written");
    QTest::addColumn<QStringList>("effects");
    QTest::addColumn<bool>("startupEntry");

    // Every Apply writes the dial method and the port as the dialog shows them.
    const QVariantMap stored { { kScreenLayout, 0 },
                               { kMainLayout, 0 },
                               { kStartUp, 0 },
                               { kSystemTray, 0 },
                               { kDialMode, 1 },
                               { kPort, QStringLiteral("COM2") },
                               { kCallMask, QStringLiteral("000-000-0000;0;_") } };
    // Gives the earlier stored values with only the named ones replaced. For example, the tray row
    // gets all of stored with SystemTray set to 1.
    const auto with = [&](std::initializer_list<std::pair<QString, QVariant>> changes) {
        QVariantMap values = stored;
        for (const auto& [name, value] : changes)
            values.insert(name, value);
        return values;
    };
    QTest::newRow("tray icon") << "chkSystemTray" << with({ { kSystemTray, 1 } }) << QStringList { "tray on" }
                               << false;
    // Ticking "Window size and layout" also ticks "Controls layouts", so both values are written
    // and the effects show two calls turning the layout store on.
    QTest::newRow("window size and layout")
        << "chkScreenLayout" << with({ { kScreenLayout, 1 }, { kMainLayout, 1 } })
        << QStringList { "layout on", "layout on" } << false;
    QTest::newRow("controls layouts")
        << "chkMainLayout" << with({ { kMainLayout, 1 } }) << QStringList { "layout on" } << false;
    // Start-up calls no effect but creates the start-up entry, pointing at the program path the
    // effects give.
    QTest::newRow("start at log-on") << "chkStartUp" << with({ { kStartUp, 1 } }) << QStringList() << true;
    // Pulse is dial mode 0, where the earlier options stored 1.
    QTest::newRow("pulse dial") << "rbPulse" << with({ { kDialMode, 0 } }) << QStringList() << false;
    QTest::newRow("typed port") << "port" << with({ { kPort, QStringLiteral("/dev/ttyUSB0") } })
                                << QStringList() << false;
    // A mask choice stores the chosen row's Value and hands that Value to the effects.
    QTest::newRow("phone mask") << "mask" << with({ { kCallMask, QStringLiteral("(000) 000-0000;0;_") } })
                                << QStringList { "mask (000) 000-0000;0;_" } << false;
}

void TestOptions::applyAfterEachSingleChange()
{
    QFETCH(QString, change);
    QFETCH(QVariantMap, written);
    QFETCH(QStringList, effects);
    QFETCH(bool, startupEntry);
    storeEarlierOptions(*m_fx);
    TfrmOptions& options = dialog();
    DialogFixture::runModal(options, [&] {
        // The dial method and the port are on the Dialing page, which must be shown before they
        // can be clicked or typed in.
        if (change == QLatin1String("rbPulse") || change == QLatin1String("port"))
            clickTreeEntry(options, QStringLiteral("Dialing"));
        if (change == QLatin1String("port"))
            typePort(options, QStringLiteral("/dev/ttyUSB0"));
        else if (change == QLatin1String("mask"))
            chooseMask(options, QStringLiteral("With area code"));
        else
            tick(options.findChild<QAbstractButton*>(change));
        // The change enables Apply, and a successful Apply disables it again.
        QVERIFY(options.bbAply->isEnabled());
        QTest::mouseClick(options.bbAply, Qt::LeftButton);
        QVERIFY(!options.bbAply->isEnabled());
        QCOMPARE(storedOptions(*m_fx), written);
        QCOMPARE(m_fx->effects.calls, effects);
        QCOMPARE(m_fx->settings.startupEntry().exists(), startupEntry);
        if (startupEntry)
            QCOMPARE(m_fx->settings.startupEntry().program(), m_fx->effects.program);
        QTest::mouseClick(options.bbCancel, Qt::LeftButton);
    });
    // Cancel keeps what was applied.
    QCOMPARE(storedOptions(*m_fx), written);
    QVERIFY(m_fx->messages.texts().isEmpty());
}

// The screen-layout box pulls "Controls layouts" along: ticking it ticks the other and unticking
// it unticks the other. Both values are written, and the layout store follows the boxes after each
// Apply.
void TestOptions::screenLayoutRule()
{
    storeEarlierOptions(*m_fx);
    TfrmOptions& options = dialog();
    DialogFixture::runModal(options, [&] {
        tick(options.chkScreenLayout);
        QVERIFY(options.chkMainLayout->isChecked());
        QTest::mouseClick(options.bbAply, Qt::LeftButton);
        QCOMPARE(m_fx->key().readInteger(kScreenLayout), 1);
        QCOMPARE(m_fx->key().readInteger(kMainLayout), 1);
        QCOMPARE(m_fx->effects.layoutStoreActive, std::optional<bool>(true));

        tick(options.chkScreenLayout);
        QVERIFY(!options.chkMainLayout->isChecked());
        QTest::mouseClick(options.bbAply, Qt::LeftButton);
        QCOMPARE(m_fx->key().readInteger(kScreenLayout), 0);
        QCOMPARE(m_fx->key().readInteger(kMainLayout), 0);
        QCOMPARE(m_fx->effects.layoutStoreActive, std::optional<bool>(false));

        // "Controls layouts" goes on its own afterwards, and keeps the store
        // active when "Window size and layout" goes off.
        tick(options.chkMainLayout);
        QVERIFY(!options.chkScreenLayout->isChecked());
        QTest::mouseClick(options.bbAply, Qt::LeftButton);
        QCOMPARE(m_fx->key().readInteger(kMainLayout), 1);
        QCOMPARE(m_fx->key().readInteger(kScreenLayout), 0);
        QCOMPARE(m_fx->effects.layoutStoreActive, std::optional<bool>(true));
    });
}

void TestOptions::okAppliesCancelDoesNot_data()
{
    QTest::addColumn<QString>("closeWith");
    QTest::addColumn<bool>("applied");
    QTest::newRow("OK applies") << "bbOk" << true;
    QTest::newRow("Cancel writes nothing") << "bbCancel" << false;
}

// OK with Apply enabled applies both changes, the tray first and the mask second in the effects.
// Cancel leaves the earlier stored values and calls no effect.
void TestOptions::okAppliesCancelDoesNot()
{
    QFETCH(QString, closeWith);
    QFETCH(bool, applied);
    storeEarlierOptions(*m_fx);
    TfrmOptions& options = dialog();
    DialogFixture::runModal(options, [&] {
        chooseMask(options, QStringLiteral("International"));
        tick(options.chkSystemTray);
        QTest::mouseClick(options.findChild<QPushButton*>(closeWith), Qt::LeftButton);
    });
    QCOMPARE(m_fx->key().readString(kCallMask),
             applied ? QStringLiteral("+99 999 999 9999;0;_") : QStringLiteral("000-000-0000;0;_"));
    QCOMPARE(m_fx->key().readInteger(kSystemTray), applied ? 1 : 0);
    const QStringList effects
        = applied ? QStringList { "tray on", "mask +99 999 999 9999;0;_" } : QStringList();
    QCOMPARE(m_fx->effects.calls, effects);
}

// The "..." button opens the mask editor over the options dialog, and the nested callback adds a
// row there. Once the editor closes, the list has six rows, keeps the chosen mask and offers the
// new one, whose Value Apply then stores and hands on.
void TestOptions::maskAddedWithDotsIsListedAtOnce()
{
    storeEarlierOptions(*m_fx);
    TfrmOptions& options = dialog();
    bool edited = false;
    DialogFixture::runModal(
        options,
        [&] {
            // Five rows come from the standard masks before the new one is added.
            QCOMPARE(options.lcbCallMask->count(), 5);
            QCOMPARE(options.btAddMask->toolTip(), QStringLiteral("Add a new phone mask"));
            QVERIFY(options.btAddMask->font().bold());
            QTest::mouseClick(options.btAddMask, Qt::LeftButton);
            QVERIFY(edited);
            QCOMPARE(options.lcbCallMask->count(), 6);
            QVERIFY(options.lcbCallMask->findText(QStringLiteral("Short")) >= 0);
            // The choice in force stays, and adding a mask changed nothing to apply.
            QCOMPARE(options.lcbCallMask->currentText(), QStringLiteral("USA/Canada"));
            QVERIFY(!options.bbAply->isEnabled());
            chooseMask(options, QStringLiteral("Short"));
            QTest::mouseClick(options.bbAply, Qt::LeftButton);
        },
        [&](QWidget* modal) {
            // The nested modal window must be the mask editor. Insert, two typed cells and Post
            // put the new row into the masks dataset.
            auto* editor = qobject_cast<TfrmAddMask*>(modal);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), QStringLiteral("Add new phone masks"));
            Dataset& masks = m_fx->module.quMasks;
            QTest::mouseClick(editor->dbnAddNew->button(DBNavigator::Button::Insert), Qt::LeftButton);
            QVERIFY(typeInCell(editor->dbgAddNew, QStringLiteral("Descr"), masks.currentRow(),
                               QStringLiteral("Short")));
            QVERIFY(typeInCell(editor->dbgAddNew, QStringLiteral("Value"), masks.currentRow(),
                               QStringLiteral("00-00;0;_")));
            QTest::mouseClick(editor->dbnAddNew->button(DBNavigator::Button::Post), Qt::LeftButton);
            QCOMPARE(masks.state(), Dataset::State::Browse);
            // Set before Close, so the outer callback sees the edit as done once the editor
            // returns.
            edited = true;
            QTest::mouseClick(editor->bbClose, Qt::LeftButton);
        });
    QCOMPARE(m_fx->key().readString(kCallMask), QStringLiteral("00-00;0;_"));
    QCOMPARE(m_fx->effects.callMask, std::optional<QString>(QStringLiteral("00-00;0;_")));
}

// A stored mask that no row holds shows as no choice. Applying another change keeps that mask
// stored and never calls the mask effect, because the mask itself did not change.
void TestOptions::storedMaskMatchingNoRow()
{
    storeEarlierOptions(*m_fx);
    m_fx->key().writeString(kCallMask, QStringLiteral("0000;1;*"));
    TfrmOptions& options = dialog();
    DialogFixture::runModal(options, [&] {
        QCOMPARE(options.lcbCallMask->currentIndex(), -1);
        QCOMPARE(options.lcbCallMask->currentText(), QString());
        tick(options.chkSystemTray);
        QTest::mouseClick(options.bbAply, Qt::LeftButton);
    });
    QCOMPARE(m_fx->key().readString(kCallMask), QStringLiteral("0000;1;*"));
    QVERIFY(!m_fx->effects.callMask);
}

// A file named autostart in the configuration folder stops the entry from being written. Apply
// stores the settings, reports one error and keeps both Apply and the dialog open. OK then applies
// again, reports again, and still closes with Accepted.
void TestOptions::startupEntryRefused()
{
    storeEarlierOptions(*m_fx);
    // A file where the autostart folder belongs: the entry cannot be written.
    QFile blocker(m_fx->config.path() + QStringLiteral("/autostart"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The expected text comes from the same function the dialog uses, so the test checks which
    // message is chosen, not its wording.
    const QString refused = SettingsErrors::failedToSetData(kStartupEntryName);
    TfrmOptions& options = dialog();
    const int result = DialogFixture::runModal(options, [&] {
        tick(options.chkStartUp);
        QTest::mouseClick(options.bbAply, Qt::LeftButton);
        QCOMPARE(m_fx->messages.errors(), QStringList { refused });
        QVERIFY(options.bbAply->isEnabled());
        QVERIFY(options.isVisible());
        // The settings went in before the entry was refused.
        QCOMPARE(m_fx->key().readInteger(kStartUp), 1);
        m_fx->messages.clear();
        // OK applies again, shows the refusal and closes.
        tick(options.chkSystemTray);
        QTest::mouseClick(options.bbOk, Qt::LeftButton);
        QCOMPARE(m_fx->messages.errors(), QStringList { refused });
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_fx->key().readInteger(kSystemTray), 1);
    QVERIFY(!m_fx->settings.startupEntry().exists());
}

// While the dialog is open the key is deleted and its folder is replaced by a file. Apply then
// reports the failure to set the key, keeps Apply enabled and does not create the key again.
void TestOptions::applyWithoutSettingsKeyKeepsChanges()
{
    storeEarlierOptions(*m_fx);
    TfrmOptions& options = dialog();
    DialogFixture::runModal(options, [&] {
        clickTreeEntry(options, QStringLiteral("Dialing"));
        typePort(options, QStringLiteral("COM3"));
        // Meanwhile the settings key goes, and the settings folder can no
        // longer be written: the key cannot be opened again.
        QVERIFY(m_fx->settings.user().deleteKey(kSettingsKey));
        const QString folder = m_fx->settings.folder();
        QVERIFY(QDir().rename(folder, folder + QStringLiteral(".away")));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QTest::mouseClick(options.bbAply, Qt::LeftButton);
        // Told, not passed off as done: Apply stays enabled for another try.
        QCOMPARE(m_fx->messages.errors(), QStringList { SettingsErrors::failedToSetData(kSettingsKey) });
        QVERIFY(options.bbAply->isEnabled());
        QVERIFY(!m_fx->settings.user().keyExists(kSettingsKey));
        QTest::mouseClick(options.bbCancel, Qt::LeftButton);
    });
}

// Three ways the reading at exec() fails, each with the single error it must show. A blocked
// folder fails on writing ScreenLayout, the first default. A missing start-up value fails to read,
// and a text dial mode has the wrong type.
void TestOptions::openingFails_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("settings cannot be written")
        << "blocked" << SettingsErrors::failedToSetData(kScreenLayout);
    QTest::newRow("a value missing") << "missing" << SettingsErrors::failedToGetData(kStartUp);
    QTest::newRow("a value of another type") << "mistyped" << SettingsErrors::invalidDataType(kDialMode);
}

void TestOptions::openingFails()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    if (setup == QLatin1String("blocked")) {
        // A file where the settings folder belongs.
        QFile blocker(m_fx->settings.folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    } else {
        storeEarlierOptions(*m_fx);
        if (setup == QLatin1String("missing"))
            m_fx->key().deleteValue(kStartUp);
        else
            m_fx->key().writeString(kDialMode, QStringLiteral("tone"));
    }
    // The callback never runs, because exec() shows the error and returns Rejected without the
    // dialog appearing.
    bool opened = false;
    TfrmOptions& options = dialog();
    const int result = DialogFixture::runModal(options, [&] { opened = true; });
    QVERIFY(!opened);
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(m_fx->messages.errors(), QStringList { message });
}

// Checked without opening the dialog: the constructor fills the port list with COM1 and COM2
// first, then device paths starting with a slash. The list is editable, so the user may type any
// other port.
void TestOptions::portOffersSerialDevices()
{
    TfrmOptions& options = dialog();
    QCOMPARE(options.cmbPort->itemText(0), QStringLiteral("COM1"));
    QCOMPARE(options.cmbPort->itemText(1), QStringLiteral("COM2"));
    for (int i = 2; i < options.cmbPort->count(); ++i)
        QVERIFY2(options.cmbPort->itemText(i).startsWith(QLatin1Char('/')),
                 qPrintable(options.cmbPort->itemText(i)));
    QVERIFY(options.cmbPort->isEditable());
}

// F1 asks for help with the dialog's context and leaves the dialog open. The requests are checked
// again after close to show that no second one was made.
void TestOptions::f1OpensHelp()
{
    TfrmOptions& options = dialog();
    DialogFixture::runModal(options, [&] {
        QTest::keyClick(options.treeControl, Qt::Key_F1);
        QCOMPARE(m_fx->help.requests, QList<int> { TfrmOptions::kHelpContext });
        QVERIFY(options.isVisible());
    });
    QCOMPARE(m_fx->help.requests, QList<int> { 105 });
}

QTEST_MAIN(TestOptions)
#include "tst_Options.moc"
