/*
 * Qt Test cases that drive the main window through an AppFixture. Each case builds a fresh fixture
 * and seeds its test database and settings key. It then calls start() to create the window, or
 * show() to create and show it, and close(answer) to close it with a given reply to the
 * confirmation. Messages the window would show are collected in app.messages, so each case checks
 * the texts and kinds reported along with the module's datasets, the settings hive and the working
 * directory. The last case instead runs the built program as separate processes to check that only
 * one copy stays running.
 */
#include "AppFixture.h"
#include "DBGrid.h"
#include "FormStorage.h"
#include "PluginHost.h"
#include "SettingsKey.h"
#include "SingleInstance.h"

#include <QHeaderView>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSplitter>
#include <QTest>

// The main window's creation, first show and close on real files.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensDatabaseInStoredSortOrder();
    void missingDatabaseIsReported();
    void fileThatIsNotADatabaseIsReported();
    void emptyContactListOpensFieldsWithKeyZero();
    void pathSetting_data();
    void pathSetting();
    void wrongTypeStopsTheReading();
    void closeAnsweredNoChangesNothing();
    void closeStoresSortOnlyWhileLayoutStoreActive_data();
    void closeStoresSortOnlyWhileLayoutStoreActive();
    void layoutOptionsAtStart_data();
    void layoutOptionsAtStart();
    void staleLayoutsInReadOnlySettingsFolder();
    void callMaskBecomesPhoneMask();
    void secondCopyBringsFirstForward();
};

// Zoe is added before Adam and has the lower phone number, yet Adam is the current row after
// opening. So the default SortState orders by name ascending, and the contact-info query follows
// that current row: Adam's fax, not Zoe's.
void TestStartup::opensDatabaseInStoredSortOrder()
{
    AppFixture app;
    const qint64 zoe = app.db.addContact(QStringLiteral("Zoe"), QStringLiteral("100"));
    const qint64 adam = app.db.addContact(QStringLiteral("Adam"), QStringLiteral("900"));
    app.db.addValue(adam, QStringLiteral("Fax"), QStringLiteral("fax of adam"));
    app.db.addValue(zoe, QStringLiteral("Fax"), QStringLiteral("fax of zoe"));
    TfrmTesmora& window = app.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Orvanta Light"));
    // The main window must offer no maximize button.
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(app.messages.texts().isEmpty());
    // With no Path setting the database is Tesmora.sdb in the working directory, which is the
    // fixture's database folder here.
    QCOMPARE(window.sDbPath, QDir::currentPath() + QStringLiteral("/Tesmora.sdb"));
    QCOMPARE(window.sConnectionString,
             QStringLiteral("Provider=SQLite;Persist Security Info=False;Data Source=") + window.sDbPath);
    QVERIFY(QFileInfo(window.sExeName).isAbsolute());
    Dataset& contacts = app.module->taCustomers;
    QCOMPARE(contacts.sql(), SortState().contactsStatement());
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Adam"));
    QCOMPARE(app.module->quClientParams.fieldByName(QStringLiteral("Value")).asString(),
             QStringLiteral("fax of adam"));
    QCOMPARE(app.module->quClientParams.sql(), SortState().contactInfoStatement());
    QVERIFY(app.module->quMasks.isOpen());
    QVERIFY(app.module->taParams.isOpen());
    QVERIFY(app.module->quHistory.isOpen());
    // Focus follows window activation asynchronously, so the window must first become active and
    // QTRY_COMPARE then polls for the grid to take focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.dbgClients));
}

// A missing file gives one "error" message naming only the file, not its full path. The connection
// and the contacts stay closed, and the last check shows that opening does not create an empty
// file.
void TestStartup::missingDatabaseIsReported()
{
    AppFixture app;
    QFile::remove(app.db.path());
    app.show();
    QCOMPARE(app.messages.texts(),
             QStringList { QStringLiteral("The database file is not found: Tesmora.sdb.") });
    QCOMPARE(app.messages.shown().front().kind, QStringLiteral("error"));
    QVERIFY(!app.module->cnTesmora.isOpen());
    QVERIFY(!app.module->taCustomers.isOpen());
    QVERIFY(!QFile::exists(app.db.path())); // never created
}

// A text file under the database's name yields two reports: a general "message", then the SQLite
// reason in an "errorbox".
void TestStartup::fileThatIsNotADatabaseIsReported()
{
    AppFixture app;
    QFile::remove(app.db.path());
    {
        QFile file(app.db.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("This is a letter, not a database.\n");
    }
    app.show();
    QCOMPARE(app.messages.texts(),
             QStringList({ QStringLiteral("The database connection error."),
                           QStringLiteral("file is not a database") }));
    QCOMPARE(app.messages.shown().at(0).kind, QStringLiteral("message"));
    QCOMPARE(app.messages.shown().at(1).kind, QStringLiteral("errorbox"));
    QVERIFY(!app.module->taCustomers.isOpen());
}

// With no contacts the field query is still opened with IdClient 0, so it is open with no rows
// rather than closed.
void TestStartup::emptyContactListOpensFieldsWithKeyZero()
{
    AppFixture app;
    app.show();
    QVERIFY(app.messages.texts().isEmpty());
    QVERIFY(app.module->quClientParams.isOpen());
    QCOMPARE(app.module->quClientParams.parameter(QStringLiteral("IdClient")).toLongLong(), 0);
    QCOMPARE(app.module->quClientParams.recordCount(), 0);
}

void TestStartup::pathSetting_data()
{
    QTest::addColumn<QString>("path"); // relative to a fresh temporary folder; "" for none
    QTest::addColumn<bool>("found");
    QTest::newRow("no path: the working directory") << QString() << true;
    QTest::newRow("folder without the database") << QStringLiteral("empty") << false;
    // A Path naming an existing folder becomes the working directory and is searched there, so
    // "empty" fails. A Path that does not exist leaves the fixture's folder in use, so the
    // database is found.
    QTest::newRow("folder that does not exist") << QStringLiteral("missing/deeper") << true;
}

void TestStartup::pathSetting()
{
    QFETCH(QString, path);
    QFETCH(bool, found);
    AppFixture app;
    QTemporaryDir elsewhere;
    QDir(elsewhere.path()).mkdir(QStringLiteral("empty"));
    if (!path.isEmpty())
        app.settingsKey().writeString(QStringLiteral("Path"), elsewhere.filePath(path));
    app.show();
    QCOMPARE(app.module->cnTesmora.isOpen(), found);
    QCOMPARE(app.messages.texts().contains(QStringLiteral("The database file is not found: Tesmora.sdb.")),
             !found);
    // On success the working directory stays at the fixture's database folder; on failure it is
    // the Path folder.
    QCOMPARE(QDir::currentPath(), found ? app.db.folder() : elsewhere.filePath(path));
}

// ScreenLayout is stored as a string where a boolean is expected. Reading stops at it with one
// error, yet the window is still created and shown.
void TestStartup::wrongTypeStopsTheReading()
{
    AppFixture app;
    SettingsKey key = app.settingsKey();
    key.writeString(QStringLiteral("ScreenLayout"), QStringLiteral("yes"));
    key.writeString(QStringLiteral("CallMask"), QStringLiteral("000-000-0000;0;_"));
    // start() only creates the window, which is when the settings are read.
    TfrmTesmora& window = app.start();
    QCOMPARE(app.messages.errors(), QStringList { QStringLiteral("Invalid data type for 'ScreenLayout'") });
    // What was read before the faulty value applies; the layout store stays off.
    QCOMPARE(window.sCallMask, QStringLiteral("000-000-0000;0;_"));
    // Because reading stopped at ScreenLayout, the layout store stays inactive.
    QVERIFY(!window.frPlaceCall().isActive());
    app.show();
    QVERIFY(app.module->taCustomers.isOpen()); // shown all the same
}

// A close answered No must leave the window shown, the contacts open and the settings hive
// unchanged, even with MainLayout on and the sort changed. So nothing is stored before the
// confirmation.
void TestStartup::closeAnsweredNoChangesNothing()
{
    AppFixture app;
    app.settingsKey().writeBool(QStringLiteral("MainLayout"), true);
    app.db.addContact(QStringLiteral("Anna"), QStringLiteral("1"));
    TfrmTesmora& window = app.show();
    window.sort.bAsc = false;
    // The hive file is read as raw bytes before the close, so any write, even of equal values,
    // would show up in the comparison.
    QFile hive(app.userHive().filePath());
    QVERIFY(hive.open(QIODevice::ReadOnly));
    const QByteArray before = hive.readAll();
    hive.close();
    QVERIFY(!app.close(false));
    QCOMPARE(app.messages.texts().last(), QStringLiteral("Do you really wish to close the application?"));
    QVERIFY(window.isVisible());
    QVERIFY(app.module->taCustomers.isOpen());
    QVERIFY(hive.open(QIODevice::ReadOnly));
    QCOMPARE(hive.readAll(), before);
}

void TestStartup::closeStoresSortOnlyWhileLayoutStoreActive_data()
{
    QTest::addColumn<bool>("screenLayout");
    QTest::addColumn<bool>("mainLayout");
    QTest::newRow("both off") << false << false;
    QTest::newRow("screen layout") << true << false;
    QTest::newRow("main layout") << false << true;
}

// The four sort flags are set away from their defaults. After a confirmed close, the TfrmTesmora
// key exists only when at least one layout option is on, and then it holds those four flags.
void TestStartup::closeStoresSortOnlyWhileLayoutStoreActive()
{
    QFETCH(bool, screenLayout);
    QFETCH(bool, mainLayout);
    const bool active = screenLayout || mainLayout;
    AppFixture app;
    app.settingsKey().writeBool(QStringLiteral("ScreenLayout"), screenLayout);
    app.settingsKey().writeBool(QStringLiteral("MainLayout"), mainLayout);
    TfrmTesmora& window = app.show();
    window.sort.bSortByName = false;
    window.sort.bAsc = false;
    window.sort.bSortById = true;
    window.sort.bAscField = false;
    QVERIFY(app.close(true));
    const std::optional<SettingsKey> form
        = app.userHive().openKey(QStringLiteral("\\Software\\Nuvek\\Orvanta Light\\TfrmTesmora"), false);
    QCOMPARE(bool(form), active);
    if (active) {
        QCOMPARE(form->readBool(QStringLiteral("bSortByName")), false);
        QCOMPARE(form->readBool(QStringLiteral("bAsc")), false);
        QCOMPARE(form->readBool(QStringLiteral("bSortById")), true);
        QCOMPARE(form->readBool(QStringLiteral("bAscField")), false);
    }
}

void TestStartup::layoutOptionsAtStart_data()
{
    QTest::addColumn<bool>("screenLayout");
    QTest::addColumn<bool>("mainLayout");
    QTest::newRow("both off: defaults") << false << false;
    QTest::newRow("screen only: placement and sort kept, columns and panes dropped") << true << false;
    QTest::newRow("main only: everything kept") << false << true;
    QTest::newRow("both: everything kept") << true << true;
}

// A first run with MainLayout on stores a changed layout. The second run's options decide what is
// taken back and which stored layouts are removed at start.
void TestStartup::layoutOptionsAtStart()
{
    QFETCH(bool, screenLayout);
    QFETCH(bool, mainLayout);
    AppFixture app;
    app.db.addContact(QStringLiteral("Anna"), QStringLiteral("1"));
    app.db.addContact(QStringLiteral("Bob"), QStringLiteral("2"));
    // A first run with everything kept, closed with a changed layout.
    app.settingsKey().writeBool(QStringLiteral("MainLayout"), true);
    {
        TfrmTesmora& first = app.show();
        first.setGeometry(40, 50, 500, 600);
        // Moving section 1 to position 0 puts Phone before Client, which is what the second run
        // checks.
        first.dbgClients->horizontalHeader()->moveSection(1, 0);
        first.dbgClients->horizontalHeader()->resizeSection(0, 77);
        first.findChild<QSplitter*>(QStringLiteral("RxSplitter1"))->setSizes({ 300, 100, 150 });
        first.sort.bSortByName = false;
        first.sort.bAsc = false;
        QVERIFY(app.close(true));
        // Window and module are dropped so the second show() builds fresh ones that read the
        // stored settings.
        app.window.reset();
        app.module.reset();
    }
    app.settingsKey().writeBool(QStringLiteral("ScreenLayout"), screenLayout);
    app.settingsKey().writeBool(QStringLiteral("MainLayout"), mainLayout);

    TfrmTesmora& second = app.show();
    const bool active = screenLayout || mainLayout;
    QCOMPARE(second.frPlaceCall().isActive(), active);
    // Under MainLayout the column layout and the pane height survive the start. Otherwise both are
    // gone after show(), although the first run left them, while the form key itself remains.
    const std::optional<SettingsKey> columns = app.userHive().openKey(
        QStringLiteral("\\Software\\Nuvek\\Orvanta Light\\TfrmTesmora.dbgClients_Columns"), false);
    QCOMPARE(bool(columns), mainLayout);
    const std::optional<SettingsKey> form
        = app.userHive().openKey(QStringLiteral("\\Software\\Nuvek\\Orvanta Light\\TfrmTesmora"), false);
    QVERIFY(form);
    QCOMPARE(form->valueExists(QStringLiteral("grbClients_Height")), mainLayout);
    // The sort order persists whenever the store is active.
    QCOMPARE(app.module->taCustomers.sql(),
             active ? SortState::contactsStatement(false, false) : SortState().contactsStatement());
    // Phone comes first only when MainLayout restores the moved column order.
    QCOMPARE(second.dbgClients->fieldAtDataColumn(0)->name(),
             mainLayout ? QStringLiteral("Phone") : QStringLiteral("Client"));
    // The window position from the first run is restored whenever the store is active.
    if (active)
        QCOMPARE(second.geometry().topLeft(), QPoint(40, 50));
}

// A first run leaves a column layout. The second run, with only ScreenLayout on, must remove it,
// but the settings folder has been replaced by a file, so the removal fails.
void TestStartup::staleLayoutsInReadOnlySettingsFolder()
{
    QTemporaryDir plugins;
    QVERIFY(QFile::copy(QStringLiteral(PROBE_DIR "/nil.so"), plugins.filePath(QStringLiteral("nil.so"))));
    // The plug-in folder is static, so the scope guard clears it again for the cases that run
    // afterwards.
    TfrmTesmora::setPluginFolder(plugins.path() + QLatin1Char('/'));
    const auto resetFolder = qScopeGuard([] { TfrmTesmora::setPluginFolder({}); });
    AppFixture app;
    app.db.addContact(QStringLiteral("Anna"), QStringLiteral("1"));
    // A run with every layout kept leaves column layouts and pane heights.
    app.settingsKey().writeBool(QStringLiteral("MainLayout"), true);
    {
        TfrmTesmora& first = app.show();
        first.dbgClients->horizontalHeader()->moveSection(1, 0);
        QVERIFY(app.close(true));
        app.window.reset();
        app.module.reset();
    }
    app.settingsKey().writeBool(QStringLiteral("ScreenLayout"), true);
    app.settingsKey().writeBool(QStringLiteral("MainLayout"), false);
    // Messages from the first run are cleared so the counts below cover only the second run.
    app.messages.clear();

    // The settings folder can no longer be written (a file in its place, as
    // a permission bit would not stop a test run as root).
    const QString folder = settingsStore().folder();
    // The real folder is renamed aside and restored by the guard, so the stored settings come back
    // even if a check fails.
    QVERIFY(QDir().rename(folder, folder + QStringLiteral(".away")));
    {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const auto unblock = qScopeGuard([folder] {
        QFile::remove(folder);
        QDir().rename(folder + QStringLiteral(".away"), folder);
    });

    // The failed removal is reported once, and creation still lists the plug-ins and turns the
    // layout store on.
    TfrmTesmora& second = app.start();
    // Told once, and the creation goes on: the plug-ins are listed and the
    // layout store is on.
    QCOMPARE(app.messages.errors(),
             QStringList { QStringLiteral("Failed to set data for 'TfrmTesmora.dbgClients_Columns'") });
    QCOMPARE(second.pluginHost().pluginPaths(), QStringList { plugins.filePath(QStringLiteral("nil.so")) });
    QVERIFY(second.frPlaceCall().isActive());
    app.show();
    // The stale column layout stays unused.
    QCOMPARE(second.dbgClients->fieldAtDataColumn(0)->name(), QStringLiteral("Client"));
    // Showing the window adds no further message to the single error.
    QCOMPARE(app.messages.texts().size(), 1);
}

void TestStartup::callMaskBecomesPhoneMask()
{
    AppFixture app;
    // The stored CallMask becomes the Phone field's edit mask, so "5550001111" displays as
    // "555-000-1111".
    app.settingsKey().writeString(QStringLiteral("CallMask"), QStringLiteral("000-000-0000;0;_"));
    app.db.addContact(QStringLiteral("Anna"), QStringLiteral("5550001111"));
    TfrmTesmora& window = app.show();
    QCOMPARE(window.sCallMask, QStringLiteral("000-000-0000;0;_"));
    const Field& phone = app.module->taCustomers.fieldByName(QStringLiteral("Phone"));
    QCOMPARE(phone.editMask(), QStringLiteral("000-000-0000;0;_"));
    QCOMPARE(phone.displayText(), QStringLiteral("555-000-1111"));
}

// Real processes share one temporary XDG_CONFIG_HOME, so the settings and the instance name are
// kept apart from the user's. The offscreen platform lets them run without a display.
void TestStartup::secondCopyBringsFirstForward()
{
    QTemporaryDir config;
    TestDatabase db;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const auto program = [&](QProcess& process) {
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(db.folder());
        process.start(QStringLiteral(TESMORA_PROGRAM), {});
        QVERIFY(process.waitForStarted());
    };
    QProcess first;
    program(first);
    // The first copy is up once its name answers.
    const QString name
        = SingleInstance::defaultName(QDir(config.path()).filePath(QStringLiteral("orvanta-light")));
    // Polls for up to 60 s; each attempt waits up to 200 ms to connect to the first copy's local
    // server.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QLocalSocket socket;
            socket.connectToServer(name);
            return socket.waitForConnected(200);
        }(),
        60000);

    QProcess second;
    program(second);
    // The second copy must exit on its own, normally and with code 0, while the first keeps
    // running.
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    // A name left behind by a copy that was killed does not keep the next one out.
    first.kill();
    first.waitForFinished();
    QProcess third;
    program(third);
    // The third copy must still be running after 3 s instead of exiting like the second.
    QVERIFY(!third.waitForFinished(3000));
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    third.waitForFinished();
}

QTEST_MAIN(TestStartup)
#include "tst_Startup.moc"
