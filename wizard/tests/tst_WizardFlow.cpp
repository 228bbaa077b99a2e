// The wizard's three steps driven through its widgets on a real database:
// the controls as they start, the page state machine, the moves between the
// lists, ordering the picked fields, what reaches the work tables, the
// report buttons, help and closing.
#include "HelpWindow.h"
#include "WizardDriver.h"
#include "WizardError.h"
#include "WizardHelp.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Stands in for the report: records what the wizard asks of it.
struct RunnerLog
{
    // Times the factory was called; reportRunnerMadeOnceAndKeptUntilClose expects exactly 1.
    int made = 0;
    // Incremented by each FakeRunner destructor, showing when the wizard lets go of its runner.
    int destroyed = 0;
    QString connectionName;
    QString phoneMask;
    QWidget* parent = nullptr;
    // One entry per preview or print call, as "preview:" or "print:" followed by the title passed
    // in, in call order.
    QStringList calls;
};

// Writes into a RunnerLog owned by the test; the log must outlive every runner made from it.
class FakeRunner final : public ReportRunner
{
public:
    explicit FakeRunner(RunnerLog& log)
        : m_log(log)
    { }
    ~FakeRunner() override { ++m_log.destroyed; }
    void preview(const QString& title) override { m_log.calls.append(QStringLiteral("preview:") + title); }
    void print(const QString& title) override { m_log.calls.append(QStringLiteral("print:") + title); }

private:
    RunnerLog& m_log;
};

// Returns the first value of each row as a number; a row with no value or a non-numeric value
// gives 0. Rows keep the query's order, so ORDER BY rowid shows insertion order.
QList<qint64> column(TestDatabase& db, const QString& sql)
{
    QList<qint64> result;
    for (const QVariantList& row : db.rows(sql))
        result.append(row.value(0).toLongLong());
    return result;
}

} // namespace

class WizardFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controlsAtStart_data();
    void controlsAtStart();
    void listsShowEveryContactAndFieldSorted();
    void pageStateMachine_data();
    void pageStateMachine();
    void listTypeEnablesTheLists();
    void movesKeepListsSortedAndButtonsRight();
    void linesPickedWithTheKeyboard();
    void upAndDownOrderThePickedFields_data();
    void upAndDownOrderThePickedFields();
    void resultTypeSwitchesTheControls();
    void workTablesGetFullLists();
    void workTablesGetExactlyThePicks();
    void sameNameContactsStayDistinct();
    void backAndNextAgainRefillsWithoutDuplicates();
    void closingOnEveryPageEmptiesWorkTables_data();
    void closingOnEveryPageEmptiesWorkTables();
    void failedFillingIsShownAndKeepsPageAndTables();
    void helpGoesThroughTheSeam();
    void helpOpensTheWizardsHelpWindowOnce();
    void reportRunnerMadeOnceAndKeptUntilClose();
    void reportButtonsDoNothingWithoutRunner();
    void ownConnectionIsNotTheProgramsAndIsRemoved();
    void missingDatabaseIsRefused();

private:
    // A fresh database for every test function and data row, made in init and destroyed in
    // cleanup.
    std::unique_ptr<TestDatabase> m_db;
    qint64 m_ann1 = 0;
    qint64 m_ann2 = 0;
    qint64 m_bob = 0;
    qint64 m_carl = 0;
    qint64 m_zed = 0;
};

// Five contacts, two of them with the same name but different phones, plus one lowercase name. The
// lists must sort these ignoring letter case and still tell the two namesakes apart.
void WizardFlowTest::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_ann1 = m_db->addContact(QStringLiteral("Ann"), QStringLiteral("101"));
    m_bob = m_db->addContact(QStringLiteral("Bob"), QStringLiteral("201"));
    m_ann2 = m_db->addContact(QStringLiteral("Ann"), QStringLiteral("102"));
    m_carl = m_db->addContact(QStringLiteral("carl"), QStringLiteral("301"));
    m_zed = m_db->addContact(QStringLiteral("Zed"), QStringLiteral("401"));
}

void WizardFlowTest::cleanup()
{
    // A wizard step that shows a busy cursor must have restored it by the end of every test.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    m_db.reset();
}

// One row per control, named after the control: the caption, the tooltip and whether it is enabled
// when the wizard opens. All strings are compared exactly, spaces included.
void WizardFlowTest::controlsAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("isEnabled");

    auto row = [](const char* name, const char* caption, const char* hint, bool on) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(caption)
                            << QString::fromUtf8(hint) << on;
    };
    row("btHelp", "&Help", "", true);
    row("btBack", "< &Back", "Move to previous step", false);
    row("btNext", "&Next >", "Move to next step", true);
    row("btCancel", "Cancel", "Cancel Wizard work", true);
    row("rgListType", "Choose the subscriber list type", "", true);
    row("grbClients", "A. Available subscribers", "", true);
    row("grbList", "B. Selected subscribers", "", true);
    // The lists and the move buttons start disabled, because the full lists are the starting
    // choice.
    row("lbFull", "", "", false);
    row("lbSelected", "", "", false);
    row("btAddAll", ">>", "Add all available subscribers to the selective list", false);
    row("btAdd", ">", "Add the selected subscribers to the selective list", false);
    row("btDel", "<", "Remove the selected subscribers  from the selective list", false);
    row("btDelAll", "<<", "Remove all subscribers from the selective list", false);
    row("rgPropertyType", "Choose field list type", "", true);
    row("GroupBox1", "A. Available fields", "", true);
    row("GroupBox2", "B. Selected fields", "", true);
    row("lbFullPro", "", "", false);
    row("lbSelectedPro", "", "", false);
    row("btAddAllPro", ">>", "Add all available fields to the selective list", false);
    row("btAddPro", ">", "Add the selected fields to the selective list", false);
    row("btDelPro", "<", "Remove the selected fields from the selective list", false);
    row("btDelAllPro", "<<", "Remove all fields from the selective list", false);
    row("btUpPro", "Up", "Move the selected upwards", false);
    row("btDownPro", "Dn", "Move the selected field downwards", false);
    row("rgModeType", "Choose result type", "", true);
    row("grbReport", "A. Quick report setting", "", true);
    row("laTitle", "Report title", "", true);
    row("edReportTitle", "", "Type report title", true);
    row("btPreview", "Pre&view", "Preview report", true);
    row("btPrint", "&Print", "Print report", true);
    row("grbExport", "B. Export data setting", "", true);
    // The export controls start disabled, because the quick report is the starting result type.
    row("laFile", "Enter file name", "", false);
    row("cbeFile", "", "Type file name and full path", false);
    row("btSave", "&Save", "Save exported data to csv-file", false);
    row("chkSpreadsheet", "For spreadsheet programs (byte-order mark, formulas kept as text)",
        "Mark the file as UTF-8 and keep cells beginning with =, +, - or @ from running as formulas", false);
}

void WizardFlowTest::controlsAtStart()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(bool, isEnabled);

    WizardDriver driver(*m_db);
    QCOMPARE(driver.wizard->windowTitle(), QStringLiteral("Report/Export Data Wizard"));
    QCOMPARE(driver.page(), QStringLiteral("tabMain"));
    QWidget* control = driver.find(name);
    QVERIFY(control);
    // Text is read from a button, a group box title, a label or a line edit; any other widget,
    // such as a list view, yields an empty caption.
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        text = button->text();
    else if (auto* box = qobject_cast<QGroupBox*>(control))
        text = box->title();
    else if (auto* label = qobject_cast<QLabel*>(control))
        text = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        text = edit->text();
    QCOMPARE(text, caption);
    QCOMPARE(control->toolTip(), hint);
    QCOMPARE(control->isEnabled(), isEnabled);
}

void WizardFlowTest::listsShowEveryContactAndFieldSorted()
{
    WizardDriver driver(*m_db);
    // Letter case aside; two contacts of one name show their phones.
    QCOMPARE(driver.lines(QStringLiteral("lbFull")),
             (QStringList { "Ann  (101)", "Ann  (102)", "Bob", "carl", "Zed" }));
    QVERIFY(driver.lines(QStringLiteral("lbSelected")).isEmpty());
    QCOMPARE(driver.lines(QStringLiteral("lbFullPro")),
             (QStringList { "Address", "Birthday", "Comment", "Company", "E-mail", "Fax", "Mobile",
                            "Position", "Web-site" }));
    QVERIFY(driver.lines(QStringLiteral("lbSelectedPro")).isEmpty());
    // Extended selection lets the user pick several lines with Shift and Ctrl.
    QCOMPARE(driver.list(QStringLiteral("lbFull"))->selectionMode(), QAbstractItemView::ExtendedSelection);
}

void WizardFlowTest::pageStateMachine_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("backEnabled");
    QTest::addColumn<QString>("nextCaption");
    QTest::addColumn<QString>("nextHint");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("open");

    // Pages are tabMain, tabFinish and tabEnd. On tabEnd, Next turns into the Close button with
    // its own tooltip.
    const QString next = QStringLiteral("&Next >");
    const QString nextHint = QStringLiteral("Move to next step");
    const QString close = QStringLiteral("&Close");
    const QString closeHint = QStringLiteral("Close Wizard window");
    const QStringList none;
    const QStringList noClients { QStringLiteral("List of selected subscribers is empty!") };
    const QStringList noFields { QStringLiteral("List of selected fields is empty!") };

    // Each row lists actions by word, then the page, Back's state, Next's caption and tooltip, the
    // messages shown, and whether the wizard is still visible.
    QTest::newRow("1 Next, full list")
        << QStringList { "next" } << "tabFinish" << true << next << nextHint << none << true;
    QTest::newRow("1 Enter is Next") << QStringList { "enter" } << "tabFinish" << true << next << nextHint
                                     << none << true;
    // Choosing the selected list and leaving it empty blocks Next with one error message, and the
    // page stays.
    QTest::newRow("1 Next, selected list empty") << QStringList { "selectedClients", "next" } << "tabMain"
                                                 << false << next << nextHint << noClients << true;
    QTest::newRow("1 Next, selected list filled") << QStringList { "selectedClients", "addAll", "next" }
                                                  << "tabFinish" << true << next << nextHint << none << true;
    // Going back to the full list stops the empty selected list from blocking Next.
    QTest::newRow("1 Next, picks kept under full list")
        << QStringList { "selectedClients", "fullClients", "next" } << "tabFinish" << true << next << nextHint
        << none << true;
    // Page 2 refuses an empty selected field list in the same way and stays on tabFinish.
    QTest::newRow("2 Next, selected list empty")
        << QStringList { "next", "selectedFields", "next" } << "tabFinish" << true << next << nextHint
        << noFields << true;
    QTest::newRow("2 Next") << QStringList { "next", "next" } << "tabEnd" << true << close << closeHint
                            << none << true;
    QTest::newRow("2 Back") << QStringList { "next", "back" } << "tabMain" << false << next << nextHint
                            << none << true;
    QTest::newRow("3 Back") << QStringList { "next", "next", "back" } << "tabFinish" << true << next
                            << nextHint << none << true;
    // A third Next is Close: the wizard hides and its page stays tabEnd.
    QTest::newRow("3 Close") << QStringList { "next", "next", "next" } << "tabEnd" << true << close
                             << closeHint << none << false;
    // Cancel, Escape and the window's close box hide the wizard without changing its page.
    QTest::newRow("1 Cancel") << QStringList { "cancel" } << "tabMain" << false << next << nextHint << none
                              << false;
    QTest::newRow("2 Cancel") << QStringList { "next", "cancel" } << "tabFinish" << true << next << nextHint
                              << none << false;
    QTest::newRow("3 Cancel") << QStringList { "next", "next", "cancel" } << "tabEnd" << true << close
                              << closeHint << none << false;
    QTest::newRow("2 Esc") << QStringList { "next", "escape" } << "tabFinish" << true << next << nextHint
                           << none << false;
    QTest::newRow("3 close box") << QStringList { "next", "next", "closeBox" } << "tabEnd" << true << close
                                 << closeHint << none << false;
}

void WizardFlowTest::pageStateMachine()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, page);
    QFETCH(bool, backEnabled);
    QFETCH(QString, nextCaption);
    QFETCH(QString, nextHint);
    QFETCH(QStringList, messages);
    QFETCH(bool, open);

    WizardDriver driver(*m_db);
    for (const QString& action : actions) {
        // Maps each action word to a click, a key or a radio choice; an unknown word fails the
        // row.
        if (action == QLatin1String("next"))
            driver.click(QStringLiteral("btNext"));
        else if (action == QLatin1String("back"))
            driver.click(QStringLiteral("btBack"));
        else if (action == QLatin1String("cancel"))
            driver.click(QStringLiteral("btCancel"));
        else if (action == QLatin1String("enter"))
            QTest::keyClick(driver.wizard.get(), Qt::Key_Return);
        else if (action == QLatin1String("escape"))
            QTest::keyClick(driver.wizard.get(), Qt::Key_Escape);
        else if (action == QLatin1String("closeBox"))
            driver.wizard->close();
        else if (action == QLatin1String("selectedClients"))
            driver.choose(QStringLiteral("Selected subscriber list"));
        else if (action == QLatin1String("fullClients"))
            driver.choose(QStringLiteral("Full subscriber list"));
        else if (action == QLatin1String("selectedFields"))
            driver.choose(QStringLiteral("Selected field list"));
        else if (action == QLatin1String("addAll"))
            driver.click(QStringLiteral("btAddAll"));
        else
            QFAIL(qPrintable(action));
    }
    QCOMPARE(driver.wizard->isVisible(), open);
    QCOMPARE(driver.page(), page);
    QCOMPARE(driver.enabled(QStringLiteral("btBack")), backEnabled);
    QCOMPARE(driver.button(QStringLiteral("btNext"))->text(), nextCaption);
    QCOMPARE(driver.button(QStringLiteral("btNext"))->toolTip(), nextHint);
    QCOMPARE(driver.prompts.texts(), messages);
    // Every message a row provokes must be shown as an error box, not as some other kind.
    for (const auto& [box, text] : driver.prompts.shown)
        QVERIFY(box == FakePrompts::Box::Error);
}

void WizardFlowTest::listTypeEnablesTheLists()
{
    WizardDriver driver(*m_db);
    const QStringList page1 { "lbFull", "lbSelected", "btAddAll", "btAdd", "btDel", "btDelAll" };
    // With the selected list chosen, the lists and both add buttons come on. The remove buttons
    // stay off while the right list is empty.
    driver.choose(QStringLiteral("Selected subscriber list"));
    QVERIFY(driver.enabled(QStringLiteral("lbFull")));
    QVERIFY(driver.enabled(QStringLiteral("lbSelected")));
    QVERIFY(driver.enabled(QStringLiteral("btAddAll")));
    QVERIFY(driver.enabled(QStringLiteral("btAdd")));
    QVERIFY(!driver.enabled(QStringLiteral("btDel")));
    QVERIFY(!driver.enabled(QStringLiteral("btDelAll")));

    // One pick is moved right so there is something to keep across the list-type switch.
    driver.pick(QStringLiteral("lbFull"), { "Bob" });
    driver.click(QStringLiteral("btAdd"));
    driver.choose(QStringLiteral("Full subscriber list"));
    for (const QString& name : page1)
        QVERIFY2(!driver.enabled(name), qPrintable(name));
    // The picks stay while the full list is chosen, and come back with it.
    driver.choose(QStringLiteral("Selected subscriber list"));
    // The pick made before the switch is back, and the remove buttons come on again because the
    // right list is not empty.
    QCOMPARE(driver.lines(QStringLiteral("lbSelected")), QStringList { "Bob" });
    QVERIFY(driver.enabled(QStringLiteral("btDel")));
    QVERIFY(driver.enabled(QStringLiteral("btDelAll")));

    // Page 2 works alike and leaves Up and Dn alone.
    driver.click(QStringLiteral("btNext"));
    driver.choose(QStringLiteral("Selected field list"));
    // Up and Dn stay off because the selected field list is still empty.
    QVERIFY(driver.enabled(QStringLiteral("lbFullPro")));
    QVERIFY(driver.enabled(QStringLiteral("btAddAllPro")));
    QVERIFY(!driver.enabled(QStringLiteral("btDelPro")));
    QVERIFY(!driver.enabled(QStringLiteral("btUpPro")));
    QVERIFY(!driver.enabled(QStringLiteral("btDownPro")));
}

void WizardFlowTest::movesKeepListsSortedAndButtonsRight()
{
    WizardDriver driver(*m_db);
    driver.choose(QStringLiteral("Selected subscriber list"));
    // Picked out of order; the right list shows them sorted, ignoring letter case.
    driver.pick(QStringLiteral("lbFull"), { "Zed", "Ann  (102)", "carl" });
    driver.click(QStringLiteral("btAdd"));
    QCOMPARE(driver.lines(QStringLiteral("lbSelected")), (QStringList { "Ann  (102)", "carl", "Zed" }));
    QCOMPARE(driver.lines(QStringLiteral("lbFull")), (QStringList { "Ann  (101)", "Bob" }));
    // Add stays on while the left list still has lines, and Del comes on once the right list has
    // any.
    QVERIFY(driver.enabled(QStringLiteral("btAdd")));
    QVERIFY(driver.enabled(QStringLiteral("btDel")));

    // Back to its sorted place.
    driver.pick(QStringLiteral("lbSelected"), { "carl" });
    driver.click(QStringLiteral("btDel"));
    // The removed line returns to its sorted place in the left list.
    QCOMPARE(driver.lines(QStringLiteral("lbFull")), (QStringList { "Ann  (101)", "Bob", "carl" }));
    QCOMPARE(driver.lines(QStringLiteral("lbSelected")), (QStringList { "Ann  (102)", "Zed" }));

    // With the left list empty, both add buttons turn off; the right list holds all five contacts.
    driver.click(QStringLiteral("btAddAll"));
    QVERIFY(driver.lines(QStringLiteral("lbFull")).isEmpty());
    QCOMPARE(driver.lines(QStringLiteral("lbSelected")).size(), 5);
    QVERIFY(!driver.enabled(QStringLiteral("btAddAll")));
    QVERIFY(!driver.enabled(QStringLiteral("btAdd")));
    QVERIFY(driver.enabled(QStringLiteral("btDel")));
    QVERIFY(driver.enabled(QStringLiteral("btDelAll")));

    // Everything returns to the left list in its starting order, and the remove buttons turn off.
    driver.click(QStringLiteral("btDelAll"));
    QCOMPARE(driver.lines(QStringLiteral("lbFull")),
             (QStringList { "Ann  (101)", "Ann  (102)", "Bob", "carl", "Zed" }));
    QVERIFY(driver.enabled(QStringLiteral("btAddAll")));
    QVERIFY(!driver.enabled(QStringLiteral("btDel")));
    QVERIFY(!driver.enabled(QStringLiteral("btDelAll")));

    // Picking lines and moving them out leaves "<" off when the right list
    // empties; page 2's "<" also turns Up and Dn off then.
    driver.click(QStringLiteral("btNext"));
    driver.choose(QStringLiteral("Selected field list"));
    // Two fields moved in one go are sorted, giving Address then Fax.
    driver.pick(QStringLiteral("lbFullPro"), { "Fax", "Address" });
    driver.click(QStringLiteral("btAddPro"));
    QCOMPARE(driver.lines(QStringLiteral("lbSelectedPro")), (QStringList { "Address", "Fax" }));
    driver.pick(QStringLiteral("lbSelectedPro"), { "Fax" });
    // Up is on with the second of two lines picked.
    QVERIFY(driver.enabled(QStringLiteral("btUpPro")));
    driver.pick(QStringLiteral("lbSelectedPro"), { "Address", "Fax" });
    // Removing every line turns "<" off, and with it Up and Dn.
    driver.click(QStringLiteral("btDelPro"));
    QVERIFY(driver.lines(QStringLiteral("lbSelectedPro")).isEmpty());
    QVERIFY(!driver.enabled(QStringLiteral("btDelPro")));
    QVERIFY(!driver.enabled(QStringLiteral("btUpPro")));
    QVERIFY(!driver.enabled(QStringLiteral("btDownPro")));

    // Arriving lines keep their arrival order on the right.
    driver.pick(QStringLiteral("lbFullPro"), { "Mobile" });
    driver.click(QStringLiteral("btAddPro"));
    driver.pick(QStringLiteral("lbFullPro"), { "Birthday" });
    driver.click(QStringLiteral("btAddPro"));
    // Separate moves append, so Mobile added before Birthday stays first.
    QCOMPARE(driver.lines(QStringLiteral("lbSelectedPro")), (QStringList { "Mobile", "Birthday" }));
    driver.pick(QStringLiteral("lbSelectedPro"), { "Mobile" });
    QVERIFY(driver.enabled(QStringLiteral("btDownPro")));
    // After "<<" empties the list, Up and Dn are off even though a line had been picked.
    driver.click(QStringLiteral("btDelAllPro"));
    QVERIFY(!driver.enabled(QStringLiteral("btUpPro")));
    QVERIFY(!driver.enabled(QStringLiteral("btDownPro")));
}

void WizardFlowTest::linesPickedWithTheKeyboard()
{
    WizardDriver driver(*m_db);
    driver.choose(QStringLiteral("Selected subscriber list"));
    QListView* full = driver.list(QStringLiteral("lbFull"));
    full->setFocus();
    // Home makes the first line current, Down moves to the second, and Shift+Down stretches the
    // pick to the third. That picks "Ann  (102)" and "Bob".
    QTest::keyClick(full, Qt::Key_Home);
    QTest::keyClick(full, Qt::Key_Down);
    QTest::keyClick(full, Qt::Key_Down, Qt::ShiftModifier);
    driver.click(QStringLiteral("btAdd"));
    QCOMPARE(driver.lines(QStringLiteral("lbSelected")), (QStringList { "Ann  (102)", "Bob" }));

    full->setFocus();
    // Ctrl+A picks the three lines left, "Ann  (101)", "carl" and "Zed", so the right list ends
    // with all five and Add turns off.
    QTest::keyClick(full, Qt::Key_A, Qt::ControlModifier);
    driver.click(QStringLiteral("btAdd"));
    QVERIFY(driver.lines(QStringLiteral("lbFull")).isEmpty());
    QCOMPARE(driver.lines(QStringLiteral("lbSelected")).size(), 5);
    QVERIFY(!driver.enabled(QStringLiteral("btAdd")));
}

void WizardFlowTest::upAndDownOrderThePickedFields_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("upEnabled");
    QTest::addColumn<bool>("downEnabled");

    // Fields start as Address, E-mail, Fax. Each row gives the line picked, the buttons pressed,
    // the order after, the current line after, and the states of Up and Dn.
    QTest::newRow("up once") << "Fax" << QStringList { "btUpPro" }
                             << QStringList { "Address", "Fax", "E-mail" } << "Fax" << true << true;
    // After two Ups, Fax is on top and Up is still on; as the next row shows, it turns off only
    // when pressed again with nothing to move.
    QTest::newRow("up to the top") << "Fax" << QStringList { "btUpPro", "btUpPro" }
                                   << QStringList { "Fax", "Address", "E-mail" } << "Fax" << true << true;
    QTest::newRow("up on the first line")
        << "Fax" << QStringList { "btUpPro", "btUpPro", "btUpPro" }
        << QStringList { "Fax", "Address", "E-mail" } << "Fax" << false << true;
    QTest::newRow("down once") << "Address" << QStringList { "btDownPro" }
                               << QStringList { "E-mail", "Address", "Fax" } << "Address" << true << true;
    // Dn on the last line moves nothing and turns Dn off.
    QTest::newRow("down on the last line")
        << "Fax" << QStringList { "btDownPro" } << QStringList { "Address", "E-mail", "Fax" } << "Fax" << true
        << false;
    QTest::newRow("down then up again")
        << "Fax" << QStringList { "btDownPro", "btUpPro" } << QStringList { "Address", "Fax", "E-mail" }
        << "Fax" << true << true;
}

void WizardFlowTest::upAndDownOrderThePickedFields()
{
    QFETCH(QString, current);
    QFETCH(QStringList, presses);
    QFETCH(QStringList, order);
    QFETCH(QString, selected);
    QFETCH(bool, upEnabled);
    QFETCH(bool, downEnabled);

    WizardDriver driver(*m_db);
    driver.click(QStringLiteral("btNext"));
    driver.choose(QStringLiteral("Selected field list"));
    // Added one at a time so they keep this order rather than being sorted together.
    for (const char* field : { "Address", "E-mail", "Fax" }) {
        driver.pick(QStringLiteral("lbFullPro"), { QString::fromUtf8(field) });
        driver.click(QStringLiteral("btAddPro"));
    }
    QCOMPARE(driver.lines(QStringLiteral("lbSelectedPro")), (QStringList { "Address", "E-mail", "Fax" }));
    // No line picked yet, so Up is off even though the list has three lines.
    QVERIFY(!driver.enabled(QStringLiteral("btUpPro")));
    driver.pick(QStringLiteral("lbSelectedPro"), { current });
    // Any pick turns both buttons on, even on the first or last line.
    QVERIFY(driver.enabled(QStringLiteral("btUpPro")));
    QVERIFY(driver.enabled(QStringLiteral("btDownPro")));
    for (const QString& press : presses)
        driver.click(press);
    QCOMPARE(driver.lines(QStringLiteral("lbSelectedPro")), order);
    QListView* view = driver.list(QStringLiteral("lbSelectedPro"));
    // The moved line stays current and selected, so repeated presses keep moving the same field.
    QCOMPARE(view->currentIndex().data().toString(), selected);
    QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
    QCOMPARE(driver.enabled(QStringLiteral("btUpPro")), upEnabled);
    QCOMPARE(driver.enabled(QStringLiteral("btDownPro")), downEnabled);

    // The order the user made is the order the work table gets.
    driver.click(QStringLiteral("btNext"));
    QList<qint64> expected;
    for (const QString& name : order)
        expected.append(m_db->paramId(name));
    // rowid order is insertion order, so the work table must hold the fields in the order the
    // buttons produced.
    QCOMPARE(column(*m_db, QStringLiteral("SELECT ParamID FROM ReportParams ORDER BY rowid")), expected);
}

void WizardFlowTest::resultTypeSwitchesTheControls()
{
    WizardDriver driver(*m_db);
    driver.click(QStringLiteral("btNext"));
    driver.click(QStringLiteral("btNext"));
    const QStringList report { "laTitle", "edReportTitle", "btPreview", "btPrint" };
    const QStringList file { "laFile", "cbeFile", "btSave", "chkSpreadsheet" };
    // Export turns the report controls off and the file controls on; the spreadsheet box starts
    // unchecked.
    driver.choose(QStringLiteral("Export data to file"));
    for (const QString& name : report)
        QVERIFY2(!driver.enabled(name), qPrintable(name));
    for (const QString& name : file)
        QVERIFY2(driver.enabled(name), qPrintable(name));
    QVERIFY(!driver.find<QCheckBox>(QStringLiteral("chkSpreadsheet"))->isChecked());
    driver.choose(QStringLiteral("Quick report"));
    for (const QString& name : report)
        QVERIFY2(driver.enabled(name), qPrintable(name));
    for (const QString& name : file)
        QVERIFY2(!driver.enabled(name), qPrintable(name));
}

void WizardFlowTest::workTablesGetFullLists()
{
    WizardDriver driver(*m_db);
    driver.click(QStringLiteral("btNext"));
    // Leaving page 1 fills nothing; the work tables are filled when page 2 is left.
    QVERIFY(column(*m_db, QStringLiteral("SELECT IdClient FROM ReportClients")).isEmpty());
    driver.click(QStringLiteral("btNext"));
    // Both sides are sorted by id, so only the set of contacts and fields is compared, not their
    // order.
    QCOMPARE(column(*m_db, QStringLiteral("SELECT IdClient FROM ReportClients ORDER BY IdClient")),
             column(*m_db, QStringLiteral("SELECT IdClient FROM Customers ORDER BY IdClient")));
    QCOMPARE(column(*m_db, QStringLiteral("SELECT ParamID FROM ReportParams ORDER BY ParamID")),
             column(*m_db, QStringLiteral("SELECT ParamID FROM Parametrs ORDER BY ParamID")));
}

void WizardFlowTest::workTablesGetExactlyThePicks()
{
    WizardDriver driver(*m_db);
    driver.choose(QStringLiteral("Selected subscriber list"));
    // Picked as Zed then carl, but stored as carl then Zed: the contacts follow the list's sorted
    // order.
    driver.pick(QStringLiteral("lbFull"), { "Zed", "carl" });
    driver.click(QStringLiteral("btAdd"));
    driver.click(QStringLiteral("btNext"));
    driver.choose(QStringLiteral("Selected field list"));
    for (const char* field : { "Web-site", "Address", "Fax" }) {
        driver.pick(QStringLiteral("lbFullPro"), { QString::fromUtf8(field) });
        driver.click(QStringLiteral("btAddPro"));
    }
    driver.click(QStringLiteral("btNext"));
    QCOMPARE(driver.page(), QStringLiteral("tabEnd"));
    // The contacts in the list's order, the fields in the user's order.
    QCOMPARE(column(*m_db, QStringLiteral("SELECT IdClient FROM ReportClients ORDER BY rowid")),
             (QList<qint64> { m_carl, m_zed }));
    // The fields follow the order in which they were added: Web-site, Address, Fax.
    QCOMPARE(
        column(*m_db, QStringLiteral("SELECT ParamID FROM ReportParams ORDER BY rowid")),
        (QList<qint64> { m_db->paramId(QStringLiteral("Web-site")), m_db->paramId(QStringLiteral("Address")),
                         m_db->paramId(QStringLiteral("Fax")) }));
}

void WizardFlowTest::sameNameContactsStayDistinct()
{
    // Names that sort differently by letter case than by the database's
    // order are found all the same: every line carries its key.
    WizardDriver driver(*m_db);
    driver.choose(QStringLiteral("Selected subscriber list"));
    driver.pick(QStringLiteral("lbFull"), { "Ann  (102)", "carl", "Zed" });
    driver.click(QStringLiteral("btAdd"));
    driver.click(QStringLiteral("btNext"));
    driver.click(QStringLiteral("btNext"));
    // The contacts stand in list order: Ann (102), carl, Zed.
    QCOMPARE(column(*m_db, QStringLiteral("SELECT IdClient FROM ReportClients ORDER BY rowid")),
             (QList<qint64> { m_ann2, m_carl, m_zed }));

    // Back twice returns to page 1 with the earlier picks still in the right list.
    driver.click(QStringLiteral("btBack"));
    driver.click(QStringLiteral("btBack"));
    driver.pick(QStringLiteral("lbFull"), { "Ann  (101)" });
    driver.click(QStringLiteral("btAdd"));
    driver.click(QStringLiteral("btNext"));
    driver.click(QStringLiteral("btNext"));
    // The refill rebuilds the table in the list's order, so the newly added Ann (101) comes first,
    // not last.
    QCOMPARE(column(*m_db, QStringLiteral("SELECT IdClient FROM ReportClients ORDER BY rowid")),
             (QList<qint64> { m_ann1, m_ann2, m_carl, m_zed }));
}

void WizardFlowTest::backAndNextAgainRefillsWithoutDuplicates()
{
    WizardDriver driver(*m_db);
    driver.choose(QStringLiteral("Selected subscriber list"));
    driver.pick(QStringLiteral("lbFull"), { "Bob" });
    driver.click(QStringLiteral("btAdd"));
    driver.click(QStringLiteral("btNext"));
    driver.click(QStringLiteral("btNext"));
    driver.click(QStringLiteral("btBack"));
    // Going back from page 3 leaves the table as it was filled.
    QCOMPARE(column(*m_db, QStringLiteral("SELECT IdClient FROM ReportClients")), QList<qint64> { m_bob });
    driver.click(QStringLiteral("btNext"));
    driver.click(QStringLiteral("btBack"));
    driver.click(QStringLiteral("btNext"));
    // Leaving page 2 again refills without stacking up rows: still exactly one id.
    QCOMPARE(column(*m_db, QStringLiteral("SELECT IdClient FROM ReportClients")), QList<qint64> { m_bob });
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM ReportParams")).toInt(),
             m_db->scalar(QStringLiteral("SELECT count(*) FROM Parametrs")).toInt());
}

void WizardFlowTest::closingOnEveryPageEmptiesWorkTables_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("how");
    // Three pages times three ways of closing, plus Close on page 3: ten rows, named like "page 2
    // escape".
    for (int page = 1; page <= 3; ++page) {
        for (const char* how : { "btCancel", "escape", "closeBox" })
            QTest::addRow("page %d %s", page, how) << page << QString::fromUtf8(how);
    }
    QTest::newRow("page 3 &Close") << 3 << QStringLiteral("btNext");
}

void WizardFlowTest::closingOnEveryPageEmptiesWorkTables()
{
    QFETCH(int, page);
    QFETCH(QString, how);

    // Left over from an earlier run that did not end well.
    m_db->exec(QStringLiteral("INSERT INTO ReportClients (IdClient) VALUES (?)"), { m_bob });
    // Rows left from an earlier run that did not end well, put there before the wizard opens, so
    // even closing on page 1 must remove them.
    m_db->exec(QStringLiteral("INSERT INTO ReportParams (ParamID) VALUES (?)"), { m_db->paramId("Fax") });
    {
        // Scoped so the wizard is destroyed at the end of each row, before cleanup runs its
        // checks.
        WizardDriver driver(*m_db);
        for (int p = 1; p < page; ++p)
            driver.click(QStringLiteral("btNext"));
        // Confirms the Next clicks reached the intended page: page 1 maps to tabMain, 2 to
        // tabFinish, 3 to tabEnd.
        QCOMPARE(driver.page(), QStringList({ "tabMain", "tabFinish", "tabEnd" }).at(page - 1));
        if (how == QLatin1String("escape"))
            QTest::keyClick(driver.wizard.get(), Qt::Key_Escape);
        else if (how == QLatin1String("closeBox"))
            driver.wizard->close();
        else
            driver.click(how);
        QVERIFY(!driver.wizard->isVisible());
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM ReportClients")).toInt(), 0);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM ReportParams")).toInt(), 0);
        // Closing on any page shows no question and no message.
        QVERIFY(driver.prompts.shown.isEmpty());
    }
}

void WizardFlowTest::failedFillingIsShownAndKeepsPageAndTables()
{
    WizardDriver driver(*m_db);
    driver.click(QStringLiteral("btNext"));
    // Next twice, then Back, returns to page 2 with ReportClients filled with all five contacts.
    driver.click(QStringLiteral("btNext"));
    driver.click(QStringLiteral("btBack"));
    const int before = m_db->scalar(QStringLiteral("SELECT count(*) FROM ReportClients")).toInt();
    QCOMPARE(before, 5);
    // A database that refuses the second step of the filling.
    m_db->exec(QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON ReportParams "
                              "BEGIN SELECT RAISE(ABORT, 'the disk refused the row'); END"));
    // Every insert into ReportParams now aborts with the trigger's text, so this Next fails
    // partway through.
    driver.click(QStringLiteral("btNext"));
    QCOMPARE(driver.page(), QStringLiteral("tabFinish"));
    QCOMPARE(driver.prompts.shown.size(), 1);
    // The error is shown once, as a failure box, and carries the database's own message.
    QCOMPARE(driver.prompts.shown.front().first, FakePrompts::Box::Failure);
    QVERIFY2(driver.prompts.shown.front().second.contains(QStringLiteral("the disk refused the row")),
             qPrintable(driver.prompts.shown.front().second));
    // The busy cursor is removed even though the step failed.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // Nothing half done: the tables are as they were before the Next.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM ReportClients")).toInt(), before);

    m_db->exec(QStringLiteral("DROP TRIGGER Refuse"));
    // With the trigger dropped, the same Next succeeds, so the failure left the wizard able to
    // carry on.
    driver.click(QStringLiteral("btNext"));
    QCOMPARE(driver.page(), QStringLiteral("tabEnd"));
}

void WizardFlowTest::helpGoesThroughTheSeam()
{
    WizardDriver driver(*m_db);
    driver.click(QStringLiteral("btHelp"));
    QTest::keyClick(driver.wizard.get(), Qt::Key_F1);
    // Both the Help button and F1 go through the help seam, each passing the wizard as the widget.
    QCOMPARE(driver.prompts.helpRequests, (QList<QWidget*> { driver.wizard.get(), driver.wizard.get() }));
}

void WizardFlowTest::helpOpensTheWizardsHelpWindowOnce()
{
    WizardDriver driver(*m_db);
    setWizardHelpHandler({}); // nobody else takes the request: the wizard's own window
    // Counts visible top-level windows carrying the help window's title.
    const auto helpWindows = [] {
        QList<QWidget*> found;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == QStringLiteral("Report/Export Wizard v1.02"))
                found.append(widget);
        return found;
    };
    QVERIFY(helpWindows().isEmpty());

    driver.click(QStringLiteral("btHelp"));
    QCOMPARE(helpWindows().size(), 1);
    auto* window = qobject_cast<HelpWindow*>(helpWindows().front());
    QVERIFY(window);
    // The help opens on index.html with some text in the browser.
    QCOMPARE(window->currentPage().fileName(), QStringLiteral("index.html"));
    QVERIFY(!window->browser()->toPlainText().trimmed().isEmpty());

    // Minimised, then F1: the same window comes back, no second one.
    window->showMinimized();
    QTest::keyClick(driver.wizard.get(), Qt::Key_F1);
    QCOMPARE(helpWindows(), (QList<QWidget*> { window }));
    QVERIFY(!window->isMinimized());

    // It goes with the wizard.
    QPointer<HelpWindow> watch(window);
    driver.click(QStringLiteral("btCancel"));
    driver.wizard.reset();
    // Destroying the wizard also destroys its help window; the QPointer turns null when that
    // happens.
    QVERIFY(watch.isNull());
}

void WizardFlowTest::reportRunnerMadeOnceAndKeptUntilClose()
{
    RunnerLog log;
    WizardDriver driver(*m_db, QStringLiteral("(000) 000-0000;0;_"));
    // The factory records its arguments and counts calls. It captures log by reference, so log
    // must outlive the wizard.
    driver.wizard->setReportRunnerFactory(
        [&log](const QString& connection, const QString& mask, QWidget* parent) {
            ++log.made;
            log.connectionName = connection;
            log.phoneMask = mask;
            log.parent = parent;
            return std::make_unique<FakeRunner>(log);
        });
    driver.click(QStringLiteral("btNext"));
    driver.click(QStringLiteral("btNext"));
    driver.type(QStringLiteral("edReportTitle"), QStringLiteral("First"));
    // The runner is created on the first report click; later clicks reuse it, while each click
    // passes the title typed at that moment.
    driver.click(QStringLiteral("btPreview"));
    driver.type(QStringLiteral("edReportTitle"), QStringLiteral("Second"));
    driver.click(QStringLiteral("btPrint"));
    driver.click(QStringLiteral("btPreview"));
    QCOMPARE(log.made, 1);
    QCOMPARE(log.calls, (QStringList { "preview:First", "print:Second", "preview:Second" }));
    QCOMPARE(log.connectionName, driver.data->connectionName());
    QCOMPARE(log.phoneMask, QStringLiteral("(000) 000-0000;0;_"));
    // The runner gets the wizard's own connection and the wizard as its parent.
    QCOMPARE(log.parent, driver.wizard.get());
    QCOMPARE(log.destroyed, 0);
    driver.click(QStringLiteral("btBack"));
    driver.click(QStringLiteral("btNext"));
    // Going back and forth between the pages keeps the same runner.
    driver.click(QStringLiteral("btPrint"));
    QCOMPARE(log.made, 1);
    // Close on page 3 destroys the runner.
    driver.click(QStringLiteral("btNext"));
    QCOMPARE(log.destroyed, 1);
}

void WizardFlowTest::reportButtonsDoNothingWithoutRunner()
{
    WizardDriver driver(*m_db);
    driver.click(QStringLiteral("btNext"));
    driver.click(QStringLiteral("btNext"));
    // No factory has been set, so both buttons do nothing: no message appears and the wizard stays
    // open.
    driver.click(QStringLiteral("btPreview"));
    driver.click(QStringLiteral("btPrint"));
    QVERIFY(driver.prompts.shown.isEmpty());
    QVERIFY(driver.wizard->isVisible());
}

void WizardFlowTest::ownConnectionIsNotTheProgramsAndIsRemoved()
{
    QString name;
    {
        WizardDriver driver(*m_db);
        // The connection name is taken while the wizard is alive and checked after the block, once
        // the driver is gone.
        name = driver.data->connectionName();
        QVERIFY(QSqlDatabase::contains(name));
        QVERIFY(name != QLatin1String(QSqlDatabase::defaultConnection));
        // db and query are declared after the driver, so they are destroyed before it, leaving no
        // copy of the connection in use when it is removed.
        QSqlDatabase db = driver.data->database();
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA foreign_keys")) && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QVERIFY(query.exec(QStringLiteral("PRAGMA busy_timeout")) && query.next());
        // busy_timeout is in milliseconds, so at least five seconds of waiting on a locked
        // database.
        QVERIFY(query.value(0).toInt() >= 5000);
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
        QCOMPARE(query.value(0).toString().toLower(), QStringLiteral("wal"));
    }
    // Destroying the wizard's data removes its named connection from Qt's registry.
    QVERIFY(!QSqlDatabase::contains(name));
}

void WizardFlowTest::missingDatabaseIsRefused()
{
    // A file inside a folder that does not exist.
    const QString missing = m_db->folder() + QStringLiteral("/nothing/Tesmora.sdb");
    try {
        WizardData data(missing);
        QFAIL("opened a missing file");
    } catch (const WizardError& error) {
        // The error names the path it could not open.
        QVERIFY(error.text().contains(missing));
    }
    // A refused open must not create the file.
    QVERIFY(!QFile::exists(missing));
    const QString notADatabase = m_db->folder() + QStringLiteral("/notes.txt");
    QFile file(notADatabase);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("just some text\n");
    file.close();
    // An existing file that is not a database is refused with the same exception.
    QVERIFY_THROWS_EXCEPTION(WizardError, std::make_unique<WizardData>(notADatabase));
}

QTEST_MAIN(WizardFlowTest)
#include "tst_WizardFlow.moc"
