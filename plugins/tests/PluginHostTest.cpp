// The program's side of plug-ins, with real libraries: the plug-in menu and
// PluginPaths, runs from the menu, the options dialog's Plugins page with its
// About rules, and the About plug-in dialog.
#include "PluginHost.h"

#include "FakeMessages.h"
#include "FakeShell.h"
#include "Maker.h"
#include "ModalWatcher.h"
#include "PluginFixture.h"
#include "PluginsPage.h"
#include "TAboutPlg1.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

namespace {

// Records the cursor in force when the shell is asked to open something.
class CursorShell final : public Shell
{
public:
    // Hands itself to setShell for as long as it lives and passes null when destroyed; copying is
    // deleted so that no second object can clear the first one's registration.
    CursorShell() { setShell(this); }
    ~CursorShell() override { setShell(nullptr); }
    CursorShell(const CursorShell&) = delete;
    CursorShell& operator=(const CursorShell&) = delete;

    // Records the target together with the override cursor at that moment, or an arrow when none
    // is set, so a test can tell whether the caller showed a wait cursor during the open and
    // removed it afterwards.
    void open(const QString& target) override
    {
        opened.append(target);
        const QCursor* cursor = QApplication::overrideCursor();
        shapes.append(cursor ? cursor->shape() : Qt::ArrowCursor);
    }
    // Starting a program is not recorded; only open() matters to the Find More test.
    void start(const QString&, const QStringList&) override { }

    QStringList opened;
    QList<Qt::CursorShape> shapes;
};

// The options dialog as far as the page needs it: a window with a control
// before the page that holds the focus when it opens, as the tree does.
struct OptionsDialog
{
    // The object name "frmOptions" is what the C++ About probe reports back as its parent window.
    // The line edit comes before the page and takes the focus, so the plug-in list starts
    // unfocused, and the tests can show that the About button waits for the list's focus.
    // findChild gives null when a name is missing, and the tests check for that.
    explicit OptionsDialog(const QString& folder)
    {
        dialog.setObjectName(QStringLiteral("frmOptions"));
        auto* layout = new QVBoxLayout(&dialog);
        tree = new QLineEdit(&dialog);
        layout->addWidget(tree);
        page = new PluginsPage(folder, &dialog);
        layout->addWidget(page);
        list = page->findChild<QListWidget*>(QStringLiteral("lbPlugins"));
        about = page->findChild<QToolButton*>(QStringLiteral("btAbout"));
        tree->setFocus();
    }

    // False when the window did not become active in time; callers wrap it in QVERIFY.
    bool open()
    {
        dialog.show();
        return QTest::qWaitForWindowActive(&dialog);
    }

    // Moving the focus is not always immediate, so this waits until the list reports it; focus
    // only arrives once the dialog is active, so open() must come first.
    bool focusList()
    {
        list->setFocus();
        return QTest::qWaitFor([this] { return list->hasFocus(); });
    }

    QDialog dialog;
    QLineEdit* tree = nullptr;
    PluginsPage* page = nullptr;
    QListWidget* list = nullptr;
    QToolButton* about = nullptr;
};

} // namespace

// Each test starts from a fresh folder of probe libraries built by PluginFixture. The fixture logs
// each probe's calls as named values, and FakeMessages collects the program's messages, errors and
// beeps.
class PluginHostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void menuHoldsPluginsInListingOrder();
    void menuStaysEmpty_data();
    void menuStaysEmpty();
    void missingDescriptionGivesEmptyHint();
    void captionShowsTheNameAsItIs();
    void secondPickRunsAFreshLibrary();
    void pickWhileAPluginRunsIsRefused();
    void failingPluginIsReportedAndOthersStay();
    void copiedInLibraryReachesThePageNotTheMenu();
    void notIdentifiedIsToldAtEveryCreation();
    void pageListsAlignedLists();
    void aboutButtonWaitsForTheListFocus_data();
    void aboutButtonWaitsForTheListFocus();
    void aboutShowsTheListingInTheHostDialog_data();
    void aboutShowsTheListingInTheHostDialog();
    void pluginAboutReplacesTheHostDialog_data();
    void pluginAboutReplacesTheHostDialog();
    void aboutDoesNothing_data();
    void aboutDoesNothing();
    void findMoreOpensThePluginPage();
    void aboutDialogLinks_data();
    void aboutDialogLinks();
    void aboutDialogCloses();

private:
    // A new folder and call log for each test; cleanup() checks through it that nothing stayed
    // loaded.
    std::unique_ptr<PluginFixture> m_fixture;
    std::unique_ptr<FakeMessages> m_messages;
    // Owns the two grids and the host, which are its children.
    std::unique_ptr<QWidget> m_window;
    // Held so a test can compare them with the pointer a GRID plug-in received.
    QWidget* m_grid1 = nullptr;
    QWidget* m_grid2 = nullptr;
    PluginHost* m_host = nullptr;
};

// Setting up in this order matters: the window must exist before the host, which is its child. The
// object names are the ones the header's type table gives for FORM, GRID1 and GRID2.
void PluginHostTest::init()
{
    m_fixture = std::make_unique<PluginFixture>();
    QVERIFY(m_fixture->isValid());
    m_messages = std::make_unique<FakeMessages>();
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("frmTesmora"));
    m_grid1 = new QWidget(m_window.get());
    m_grid1->setObjectName(QStringLiteral("dbgClients"));
    m_grid2 = new QWidget(m_window.get());
    m_grid2->setObjectName(QStringLiteral("dbgParams"));
    m_host = new PluginHost(m_window.get());
    // The provider is asked for arguments when a plug-in runs. The third grid is null. The
    // connection string and path are both non-empty, so a DATA or KOLDATA plug-in would not be
    // refused for lack of a database.
    m_host->setArgumentProvider([this] {
        return PluginArguments {
            m_window.get(),          m_grid1, m_grid2, nullptr, QStringLiteral("Data Source=x.sdb"),
            QStringLiteral("/x.sdb")
        };
    });
}

// Every use must unload its library before returning, so after any test the loaded list must be
// empty. The check is skipped when init() stopped before making the fixture.
void PluginHostTest::cleanup()
{
    if (m_fixture)
        QCOMPARE(m_fixture->loadedLibraries(), QStringList());
    // The window goes first, taking the host and both grids with it, then the fake messages, then
    // the folder.
    m_window.reset();
    m_messages.reset();
    m_fixture.reset();
}

// The library without PluginName sits between the other two in listing order. It is told as not
// identified and left out. pluginPaths() must then stay aligned with the menu items and not with
// the files in the folder.
void PluginHostTest::menuHoldsPluginsInListingOrder()
{
    const QStringList paths = m_fixture->installInListingOrder(
        { QStringLiteral("grid1"), QStringLiteral("noname"), QStringLiteral("grid2") });
    QCOMPARE(paths.size(), 3);

    m_host->scanFolder(m_fixture->folder());

    const QList<QAction*> items = m_host->menu()->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), QStringLiteral("grid1 plug-in"));
    QCOMPARE(items[1]->text(), QStringLiteral("grid2 plug-in"));
    QCOMPARE(items[0]->toolTip(), QStringLiteral("grid1 description"));
    QCOMPARE(items[1]->toolTip(), QStringLiteral("grid2 description"));
    QCOMPARE(m_host->pluginPaths(), (QStringList { paths[0], paths[2] }));
    QCOMPARE(m_messages->texts(), QStringList { QStringLiteral("dll is not identified.") });
    QCOMPARE(m_fixture->loadedLibraries(), QStringList());

    // Each item runs its own library, the one not identified between them
    // notwithstanding.
    items[1]->trigger();
    // The "exec" value records the argument each run received, so the GRID2 item must have run
    // grid2's library with the second grid. The grid1 library must not have run.
    QCOMPARE(m_fixture->values(QStringLiteral("grid2"), QStringLiteral("exec")),
             QStringList { pointerText(m_grid2) });
    QCOMPARE(m_fixture->values(QStringLiteral("grid1"), QStringLiteral("exec")), QStringList());
    items[0]->trigger();
    QCOMPARE(m_fixture->values(QStringLiteral("grid1"), QStringLiteral("exec")),
             QStringList { pointerText(m_grid1) });
    QCOMPARE(m_fixture->values(QStringLiteral("noname"), QStringLiteral("exec")), QStringList());

    // The toolbar button drops down this very menu.
    const QToolButton* button = m_host->createToolButton(m_window.get());
    // The object names and tooltip are checked as the program's fixed texts.
    QCOMPARE(button->objectName(), QStringLiteral("BtnPlugins"));
    QCOMPARE(button->toolTip(), QStringLiteral("Available plug-ins"));
    QCOMPARE(button->menu(), m_host->menu());
    QCOMPARE(m_host->menu()->objectName(), QStringLiteral("mnuPlugins"));
}

// Each name differs from a plain file name ending in lower-case ".so", and the host and the page
// must list none of them.
void PluginHostTest::menuStaysEmpty_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QStringList>("fileNames");

    QTest::newRow("no folder") << false << QStringList();
    QTest::newRow("empty folder") << true << QStringList();
    QTest::newRow("no name matches the pattern")
        << true
        << QStringList { QStringLiteral("nil.so.1"), QStringLiteral("nil.SO"), QStringLiteral("nil.dll"),
                         QStringLiteral("nilso"), QStringLiteral("nil.so.txt") };
}

// Both the host's scan and the options page are checked against the same folder. No logged events
// means no library was even loaded.
void PluginHostTest::menuStaysEmpty()
{
    QFETCH(bool, folderExists);
    QFETCH(QStringList, fileNames);

    for (const QString& name : fileNames)
        m_fixture->install(QStringLiteral("nil"), name);
    QString folder = m_fixture->folder();
    // The fixture's folder ends with a separator, so appending a name gives a folder below it that
    // does not exist.
    if (!folderExists)
        folder += QStringLiteral("Missing/");

    m_host->scanFolder(folder);
    const PluginsPage page(folder);

    QCOMPARE(m_host->menu()->actions().size(), 0);
    QCOMPARE(m_host->pluginPaths(), QStringList());
    QCOMPARE(page.pluginNames(), QStringList());
    QCOMPARE(m_messages->texts(), QStringList());
    QCOMPARE(m_fixture->events().size(), 0);
}

// The nodescr probe lacks PluginDescr and nil has it, so the two menu items show both cases.
void PluginHostTest::missingDescriptionGivesEmptyHint()
{
    QCOMPARE(m_fixture->installInListingOrder({ QStringLiteral("nodescr"), QStringLiteral("nil") }).size(),
             2);

    m_host->scanFolder(m_fixture->folder());

    const QList<QAction*> items = m_host->menu()->actions();
    QCOMPARE(items.size(), 2);
    // toolTip() would fall back to the caption; the status tip does not.
    QCOMPARE(items[0]->statusTip(), QString());
    QCOMPARE(items[1]->statusTip(), QStringLiteral("nil description"));
    QCOMPARE(items[1]->toolTip(), QStringLiteral("nil description"));
}

// Qt reads a single "&" in an action's text as a mnemonic and drops it from iconText(). The
// ampersand survives only if the host escaped the name, and the rest of the text checks that the
// UTF-8 bytes were decoded.
void PluginHostTest::captionShowsTheNameAsItIs()
{
    m_fixture->install(QStringLiteral("utf8name"));

    m_host->scanFolder(m_fixture->folder());

    QCOMPARE(m_host->menu()->actions().size(), 1);
    // What the menu shows, with mnemonics resolved.
    QCOMPARE(m_host->menu()->actions().first()->iconText(), QStringLiteral("Fax & Mail — Отчёт"));
}

// The nil probe is a NIL plug-in, so each run's argument is null, logged as "0". Its run counter
// lives in static memory, so two runs that both log "1" show the library was unloaded and loaded
// afresh between the picks.
void PluginHostTest::secondPickRunsAFreshLibrary()
{
    m_fixture->install(QStringLiteral("nil"));
    m_host->scanFolder(m_fixture->folder());
    QAction* item = m_host->menu()->actions().value(0);
    QVERIFY(item);

    item->trigger();
    QCOMPARE(m_fixture->loadedLibraries(), QStringList());
    item->trigger();

    QCOMPARE(m_fixture->values(QStringLiteral("nil"), QStringLiteral("exec")),
             (QStringList { QStringLiteral("0"), QStringLiteral("0") }));
    QCOMPARE(m_fixture->values(QStringLiteral("nil"), QStringLiteral("runs")),
             (QStringList { QStringLiteral("1"), QStringLiteral("1") }));
}

// The cxx-events probe runs the event loop inside its PluginExec. The zero-delay timer therefore
// fires during the first run, sees isRunning() and triggers the item a second time.
void PluginHostTest::pickWhileAPluginRunsIsRefused()
{
    m_fixture->install(QStringLiteral("cxx-events"));
    m_host->scanFolder(m_fixture->folder());
    QAction* item = m_host->menu()->actions().value(0);
    QVERIFY(item);

    bool runningInside = false;
    // Fires inside the plug-in's call, which runs the event loop.
    QTimer::singleShot(0, this, [&] {
        runningInside = m_host->isRunning();
        item->trigger();
    });
    item->trigger();

    // The nested pick was refused with one beep and did not start a second run, and the flag is
    // cleared once the run returns.
    QVERIFY(runningInside);
    QCOMPARE(m_fixture->values(QStringLiteral("cxx-events"), QStringLiteral("runs")),
             QStringList { QStringLiteral("1") });
    QCOMPARE(m_messages->beeps(), 1);
    QVERIFY(!m_host->isRunning());

    // Once the run is over the item works again.
    item->trigger();
    QCOMPARE(m_fixture->values(QStringLiteral("cxx-events"), QStringLiteral("runs")),
             (QStringList { QStringLiteral("1"), QStringLiteral("1") }));
}

// One probe throws from PluginName while the folder is scanned, and one throws from PluginExec
// when it runs. Each exception must become an error message with its text, without losing the
// other plug-ins.
void PluginHostTest::failingPluginIsReportedAndOthersStay()
{
    m_fixture->install(QStringLiteral("cxx-throw-name"));
    m_fixture->install(QStringLiteral("cxx-throw-exec"));
    m_fixture->install(QStringLiteral("nil"));

    m_host->scanFolder(m_fixture->folder());

    QCOMPARE(m_messages->errors(), QStringList { QStringLiteral("probe name failure") });
    QStringList captions;
    for (const QAction* item : m_host->menu()->actions())
        captions.append(item->text());
    // Libraries installed with install() come in no fixed listing order, so the captions are
    // sorted before comparing.
    captions.sort();
    QCOMPARE(captions,
             (QStringList { QStringLiteral("cxx-throw-exec plug-in"), QStringLiteral("nil plug-in") }));

    m_messages->clear();
    for (QAction* item : m_host->menu()->actions())
        item->trigger();
    QCOMPARE(m_messages->errors(), QStringList { QStringLiteral("probe exec failure") });
    // The nil probe still ran after the exec failure, and the running flag was cleared even though
    // the call ended in an exception.
    QCOMPARE(m_fixture->values(QStringLiteral("nil"), QStringLiteral("runs")),
             QStringList { QStringLiteral("1") });
    QVERIFY(!m_host->isRunning());
}

// The page reads the folder when it is built, while the host's menu keeps what its own scan found.
// A library copied in later therefore shows on a new page only.
void PluginHostTest::copiedInLibraryReachesThePageNotTheMenu()
{
    const QString first = m_fixture->install(QStringLiteral("nil"));
    m_host->scanFolder(m_fixture->folder());
    const PluginsPage before(m_fixture->folder());

    const QString added = m_fixture->install(QStringLiteral("grid1"));
    const PluginsPage after(m_fixture->folder());

    QCOMPARE(before.pluginPaths(), QStringList { first });
    // Compared as sets because the listing order of the two files is not fixed.
    QCOMPARE(QSet<QString>(after.pluginPaths().cbegin(), after.pluginPaths().cend()),
             (QSet<QString> { first, added }));
    QCOMPARE(m_host->pluginPaths(), QStringList { first });
    QCOMPARE(m_host->menu()->actions().size(), 1);
}

// Each listing reports the library without a name again: the host's scan and each new page. The
// braces destroy each page before the messages are counted.
void PluginHostTest::notIdentifiedIsToldAtEveryCreation()
{
    m_fixture->install(QStringLiteral("noname"));
    m_fixture->install(QStringLiteral("nil"));
    const QString message = QStringLiteral("dll is not identified.");

    m_host->scanFolder(m_fixture->folder());
    QCOMPARE(m_messages->texts(), QStringList { message });
    {
        const PluginsPage page(m_fixture->folder());
    }
    QCOMPARE(m_messages->texts(), (QStringList { message, message }));
    {
        const PluginsPage page(m_fixture->folder());
    }
    QCOMPARE(m_messages->texts(), (QStringList { message, message, message }));
}

// The library without a name is skipped, and the remaining lists stay index for index. A missing
// description or version is an empty text at that index, not a removed entry.
void PluginHostTest::pageListsAlignedLists()
{
    const QStringList paths
        = m_fixture->installInListingOrder({ QStringLiteral("nodescr"), QStringLiteral("noname"),
                                             QStringLiteral("noversion"), QStringLiteral("nil") });
    QCOMPARE(paths.size(), 4);

    const PluginsPage page(m_fixture->folder());

    QCOMPARE(page.pluginPaths(), (QStringList { paths[0], paths[2], paths[3] }));
    QCOMPARE(page.pluginNames(),
             (QStringList { QStringLiteral("nodescr plug-in"), QStringLiteral("noversion plug-in"),
                            QStringLiteral("nil plug-in") }));
    QCOMPARE(page.pluginDescriptions(),
             (QStringList { QString(), QStringLiteral("noversion description"),
                            QStringLiteral("nil description") }));
    QCOMPARE(page.pluginVersions(),
             (QStringList { QStringLiteral("Version: nodescr"), QString(), QStringLiteral("Version: nil") }));
    // The visible list must show the names in the same order as pluginNames(), since the About
    // button picks the entry by the list's row.
    const auto* list = page.findChild<QListWidget*>(QStringLiteral("lbPlugins"));
    QVERIFY(list);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown.append(list->item(i)->text());
    QCOMPARE(shown, page.pluginNames());
    QCOMPARE(m_fixture->loadedLibraries(), QStringList());
}

// About is enabled only while the list has the focus and holds at least one identified plug-in. A
// folder with just one unnamed library counts as having none.
void PluginHostTest::aboutButtonWaitsForTheListFocus_data()
{
    QTest::addColumn<QStringList>("probes");
    QTest::addColumn<bool>("focusList");
    QTest::addColumn<bool>("enabled");

    const QStringList two { QStringLiteral("nil"), QStringLiteral("grid1") };
    QTest::newRow("plug-ins, list never focused") << two << false << false;
    QTest::newRow("plug-ins, list focused") << two << true << true;
    QTest::newRow("no plug-in, list focused") << QStringList() << true << false;
    QTest::newRow("only one not identified, list focused")
        << QStringList { QStringLiteral("noname") } << true << false;
}

// The button starts disabled before the dialog is shown, and the list is not focused on opening
// because the tree field holds the focus.
void PluginHostTest::aboutButtonWaitsForTheListFocus()
{
    QFETCH(QStringList, probes);
    QFETCH(bool, focusList);
    QFETCH(bool, enabled);

    for (const QString& probe : probes)
        m_fixture->install(probe);
    OptionsDialog options(m_fixture->folder());
    QVERIFY(options.about);
    QVERIFY(!options.about->isEnabled());
    QVERIFY(options.open());
    QVERIFY(!options.list->hasFocus());
    if (focusList)
        QVERIFY(options.focusList());

    QCOMPARE(options.about->isEnabled(), enabled);
}

// Each row picks one probe. A text the probe does not export is expected as empty in the host's
// dialog.
void PluginHostTest::aboutShowsTheListingInTheHostDialog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("description");

    QTest::newRow("everything") << "nil plug-in"
                                << "Version: nil"
                                << "nil description";
    QTest::newRow("no description") << "nodescr plug-in"
                                    << "Version: nodescr"
                                    << "";
    QTest::newRow("no version") << "noversion plug-in"
                                << ""
                                << "noversion description";
}

// The probes are installed with install(), so their rows are found by name rather than by assumed
// position.
void PluginHostTest::aboutShowsTheListingInTheHostDialog()
{
    QFETCH(QString, name);
    QFETCH(QString, version);
    QFETCH(QString, description);

    for (const char* probe : { "nodescr", "nil", "noversion" })
        m_fixture->install(QString::fromLatin1(probe));
    OptionsDialog options(m_fixture->folder());
    QVERIFY(options.open());
    QVERIFY(options.focusList());
    const int line = int(options.page->pluginNames().indexOf(name));
    QVERIFY(line >= 0);
    options.list->setCurrentRow(line);

    QString caption, shownName, shownVersion, shownDescription;
    QStringList loadedMeanwhile;
    // The callback inspects the modal host dialog while it is open: its title, its three texts and
    // the libraries loaded at that moment. The host dialog is filled from the listing, so nothing
    // may be loaded while it shows.
    ModalWatcher watcher([&](QWidget* modal) {
        QVERIFY(qobject_cast<TAboutPlg1*>(modal));
        caption = modal->windowTitle();
        shownName = modal->findChild<QTextEdit*>(QStringLiteral("memPlgName"))->toPlainText();
        shownVersion = modal->findChild<QLabel*>(QStringLiteral("laPlgVers"))->text();
        shownDescription = modal->findChild<QTextEdit*>(QStringLiteral("memPlgDescr"))->toPlainText();
        loadedMeanwhile = m_fixture->loadedLibraries();
    });
    QTest::mouseClick(options.about, Qt::LeftButton);

    QCOMPARE(watcher.seen(), 1);
    QCOMPARE(caption, QStringLiteral("About plug-in"));
    QCOMPARE(shownName, name);
    QCOMPARE(shownVersion, version);
    QCOMPARE(shownDescription, description);
    QCOMPARE(loadedMeanwhile, QStringList());
    // The dialog was made for this click and is gone with it.
    QCOMPARE(options.dialog.findChildren<TAboutPlg1*>().size(), 0);
}

// Both probes export PluginAbout, one written in C and one in C++.
void PluginHostTest::pluginAboutReplacesTheHostDialog_data()
{
    QTest::addColumn<QString>("probe");

    QTest::newRow("C") << "about";
    QTest::newRow("C++") << "cxx-grid2";
}

// With PluginAbout present, no host dialog may open, and the probe must receive the options dialog
// itself as its argument. The C++ probe also logs the object name of the window it was given.
void PluginHostTest::pluginAboutReplacesTheHostDialog()
{
    QFETCH(QString, probe);

    m_fixture->install(probe);
    OptionsDialog options(m_fixture->folder());
    QVERIFY(options.open());
    QVERIFY(options.focusList());

    ModalWatcher watcher([](QWidget*) {});
    QTest::mouseClick(options.about, Qt::LeftButton);

    QCOMPARE(watcher.seen(), 0);
    QCOMPARE(m_fixture->values(probe, QStringLiteral("about")), QStringList { pointerText(&options.dialog) });
    if (probe.startsWith(QLatin1String("cxx-")))
        QCOMPARE(m_fixture->values(probe, QStringLiteral("about-window")),
                 QStringList { QStringLiteral("frmOptions") });
}

// In every row the About click must load nothing, show nothing and say nothing.
void PluginHostTest::aboutDoesNothing_data()
{
    QTest::addColumn<QString>("situation");

    QTest::newRow("no line selected") << "unselected";
    QTest::newRow("library removed since listing") << "removed";
    QTest::newRow("library no longer loads") << "replaced";
}

void PluginHostTest::aboutDoesNothing()
{
    QFETCH(QString, situation);

    const QString path = m_fixture->install(QStringLiteral("about"));
    OptionsDialog options(m_fixture->folder());
    QVERIFY(options.open());
    QVERIFY(options.focusList());
    // "replaced" overwrites the file under its listed name with bytes that are not a library, so
    // loading it fails. A failed load is passed over without a message.
    if (situation == QLatin1String("unselected"))
        options.list->clearSelection();
    else if (situation == QLatin1String("removed"))
        QVERIFY(QFile::remove(path));
    else
        m_fixture->installBytes(QFileInfo(path).fileName(), "not a library any more");
    // Forgets the events from the page's own listing, so only what the click causes is counted.
    m_fixture->clearLog();

    ModalWatcher watcher([](QWidget*) {});
    QTest::mouseClick(options.about, Qt::LeftButton);

    QCOMPARE(watcher.seen(), 0);
    QCOMPARE(m_fixture->events().size(), 0);
    QCOMPARE(m_messages->texts(), QStringList());
}

// The page is built on an empty folder, since Find More does not depend on any plug-in.
void PluginHostTest::findMoreOpensThePluginPage()
{
    const PluginsPage page(m_fixture->folder());
    auto* findMore = page.findChild<QToolButton*>(QStringLiteral("RxSpeedButton1"));
    QVERIFY(findMore);
    QCOMPARE(findMore->text(), QStringLiteral("Find &More"));
    CursorShell recorder;

    findMore->click();

    // Exactly one open of the plug-in page, made under a wait cursor, and the override cursor
    // removed once the click returns.
    QCOMPARE(recorder.opened, QStringList { QString::fromLatin1(maker::pluginPage) });
    QCOMPARE(recorder.shapes, QList<Qt::CursorShape> { Qt::WaitCursor });
    QVERIFY(!QApplication::overrideCursor());
}

// The logo and the two addresses open a target. Empty rows are widgets whose click must open
// nothing, such as the caption beside an address.
void PluginHostTest::aboutDialogLinks_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QStringList>("opened");

    QTest::newRow("logo") << "Image1" << QStringList { QString::fromLatin1(maker::webSite) };
    QTest::newRow("support address") << "laSupport"
                                     << QStringList { QStringLiteral("mailto:")
                                                      + QString::fromLatin1(maker::supportMail) };
    QTest::newRow("author address") << "laAuthor"
                                    << QStringList { QStringLiteral("mailto:")
                                                     + QString::fromLatin1(maker::authorMail) };
    QTest::newRow("caption of an address") << "Label5" << QStringList();
    QTest::newRow("notice") << "laNotice" << QStringList();
}

// FakeShell records what the dialog asks to open. The dialog is shown so that clicks reach its
// widgets.
void PluginHostTest::aboutDialogLinks()
{
    QFETCH(QString, widget);
    QFETCH(QStringList, opened);

    FakeShell shell;
    TAboutPlg1 about;
    about.setPlugin(QStringLiteral("A"), QStringLiteral("Version: 1"), QStringLiteral("B"));
    about.show();
    auto* target = about.findChild<QWidget*>(widget);
    QVERIFY(target);

    QTest::mouseClick(target, Qt::LeftButton);

    QCOMPARE(shell.opened, opened);
}

// The Close button must hide the dialog after the click.
void PluginHostTest::aboutDialogCloses()
{
    TAboutPlg1 about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto* close = about.findChild<QPushButton*>(QStringLiteral("btClose"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("Close"));

    QTest::mouseClick(close, Qt::LeftButton);

    QVERIFY(!about.isVisible());
}

// Provides main(), which creates the application object the tests need. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(PluginHostTest)
#include "PluginHostTest.moc"
