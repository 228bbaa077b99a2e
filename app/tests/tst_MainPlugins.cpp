/*
 * Checks the main window's plug-in menu against real shared libraries placed in a new temporary
 * folder for each test. init points both the window's plug-in folder and the probe log at that
 * folder. copyProbe puts a built probe library into it, and log reads back the tab-separated lines
 * the probes write as name, event and argument. The menu is filled when AppFixture starts the
 * window, so each test copies its libraries first and only then creates the fixture. Results are
 * checked through the menu's actions, the plug-in host, the fixture's recorded messages and the
 * data module's datasets.
 */
#include "AppFixture.h"
#include "DBCtrlGrid.h"
#include "DBGrid.h"
#include "PluginHost.h"
#include "PluginSequences.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

// The main window's plug-in menu with real libraries beside it: listed at
// creation, run with the main window's own widgets and connection.
class TestMainPlugins : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test: a new temporary folder replaces the previous one, so no library from
    // an earlier test can be listed. The folder is passed as its path with a trailing slash.
    void init();
    void menuListsPluginsAtCreation();
    void runsWithTheWindowsArguments_data();
    void runsWithTheWindowsArguments();
    void dataPluginWithoutDatabaseIsRefused();
    void dataPluginChangesShowOnTheSameRows();

private:
    QString copyProbe(const QString& id, const QString& as = {});
    QStringList log() const;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestMainPlugins::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    TfrmTesmora::setPluginFolder(m_folder->path() + QStringLiteral("/"));
    // The log path reaches the probe libraries through the process environment, which libraries
    // loaded later in this process can read; log() reads the same file.
    qputenv("ORVANTA_PROBE_LOG", m_folder->filePath(QStringLiteral("probe.log")).toLocal8Bit());
}

// Copies PROBE_DIR/<id>.so into the plug-in folder, named after `as` when it is given. For
// example, copyProbe("nil") makes "<folder>/nil.so". Returns the target path.
QString TestMainPlugins::copyProbe(const QString& id, const QString& as)
{
    const QString target = m_folder->filePath((as.isEmpty() ? id : as) + QStringLiteral(".so"));
    QFile::copy(QStringLiteral(PROBE_DIR "/") + id + QStringLiteral(".so"), target);
    return target;
}

// A missing or unreadable log, as when no probe has run, gives an empty list. Blank lines are
// dropped, so each entry is one written line.
QStringList TestMainPlugins::log() const
{
    QFile file(m_folder->filePath(QStringLiteral("probe.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestMainPlugins::menuListsPluginsAtCreation()
{
    // nil.so is a real library. readme.so beside it has the library suffix but holds only text,
    // and the counts below expect it to stay out of the menu.
    copyProbe(QStringLiteral("nil"));
    {
        // The inner block closes the file before the fixture starts, so its bytes are on disk when
        // the folder is scanned.
        QFile text(m_folder->filePath(QStringLiteral("readme.so")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a library");
    }
    AppFixture app;
    TfrmTesmora& window = app.start();
    QToolButton* button = window.findChild<QToolButton*>(QStringLiteral("BtnPlugins"));
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("Available plug-ins"));
    QVERIFY(button->menu());
    // One action only: the text file added nothing to the menu.
    QCOMPARE(button->menu()->actions().size(), 1);
    QCOMPARE(button->menu()->actions().front()->text(), QStringLiteral("nil plug-in"));
    // The host keeps full paths, not bare names.
    QCOMPARE(window.pluginHost().pluginPaths(), QStringList { m_folder->filePath(QStringLiteral("nil.so")) });

    // A library copied in later is not in the menu of this run.
    copyProbe(QStringLiteral("data"));
    // Showing the window does not scan the folder again, so data.so stays out of this run's menu.
    app.show();
    QCOMPARE(button->menu()->actions().size(), 1);
}

// Each row names the probe library, the event it logs and which of the window's arguments it must
// log. The two data probes log the connection string, under "connection" or "kol". The form and
// grid probes log "exec" with a widget address.
void TestMainPlugins::runsWithTheWindowsArguments_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("argument"); // "form", "grid1", ..., "connection"
    QTest::newRow("DATA") << "data"
                          << "connection"
                          << "connection";
    QTest::newRow("KOLDATA") << "koldata"
                             << "kol"
                             << "connection";
    QTest::newRow("FORM") << "form"
                          << "exec"
                          << "form";
    QTest::newRow("GRID1") << "grid1"
                           << "exec"
                           << "grid1";
    QTest::newRow("GRID2") << "grid2"
                           << "exec"
                           << "grid2";
    QTest::newRow("GRID3") << "grid3"
                           << "exec"
                           << "grid3";
}

void TestMainPlugins::runsWithTheWindowsArguments()
{
    QFETCH(QString, probe);
    QFETCH(QString, event);
    QFETCH(QString, argument);
    copyProbe(probe);
    AppFixture app;
    TfrmTesmora& window = app.show();
    // The window must hold an SQLite connection string, so the "connection" rows compare against
    // real text.
    QVERIFY(window.sConnectionString.startsWith(QLatin1String("Provider=SQLite;")));
    // Index 0 is the only plug-in in the folder.
    window.pluginHost().invoke(0);
    // Addresses are compared as base-16 text, in lower case and without a prefix. A probe must log
    // them in that form to match.
    const auto pointer = [](const void* p) { return QString::number(quintptr(p), 16); };
    QString expected;
    if (argument == QLatin1String("connection"))
        expected = window.sConnectionString;
    else if (argument == QLatin1String("form"))
        expected = pointer(static_cast<QWidget*>(&window));
    else if (argument == QLatin1String("grid1"))
        expected = pointer(static_cast<QWidget*>(window.dbgClients));
    else if (argument == QLatin1String("grid2"))
        expected = pointer(static_cast<QWidget*>(window.dbgParams));
    else
        expected = pointer(static_cast<QWidget*>(window.dbgHistory));
    // The log must hold the line "probe<TAB>event<TAB>argument", for example "grid2", "exec" and
    // the hex address of dbgParams. On failure, the whole log is printed.
    QVERIFY2(log().contains(probe + QLatin1Char('\t') + event + QLatin1Char('\t') + expected),
             qPrintable(log().join(QLatin1Char('\n'))));
}

void TestMainPlugins::dataPluginWithoutDatabaseIsRefused()
{
    copyProbe(QStringLiteral("data"));
    AppFixture app;
    // The database file is deleted before the window is shown, so the data plug-in finds no
    // database.
    QFile::remove(app.db.path());
    TfrmTesmora& window = app.show();
    // Start-up messages are cleared, so only what the menu action produces is compared.
    app.messages.clear();
    window.pluginHost().menu()->actions().front()->trigger();
    QCOMPARE(app.messages.texts(), QStringList { kNoDatabaseForPlugin });
    // The data probe wrote no "exec" line: the plug-in was refused before it ran.
    QVERIFY2(!log().join(u'\n').contains(QLatin1String("data\texec")), qPrintable(log().join(u'\n')));
}

// The example data plug-in runs after another connection has changed the same tables. The window
// must show those rows and the plug-in's edits, still standing on the contact and field value the
// user chose, with no message.
void TestMainPlugins::dataPluginChangesShowOnTheSameRows()
{
    QVERIFY(QFile::copy(QStringLiteral(EXAMPLE_PLUGIN_DIR "/ExampleDataPlugin.so"),
                        m_folder->filePath(QStringLiteral("ExampleDataPlugin.so"))));
    AppFixture app;
    app.db.addContact(QStringLiteral("Adam"), QStringLiteral("100"));
    // Bob's name and phone carry blanks. The checks after the run expect "Bob" and "200".
    const qint64 bob = app.db.addContact(QStringLiteral("Bob  "), QStringLiteral(" 200 "));
    app.db.addContact(QStringLiteral("Carl"), QStringLiteral("300"));
    app.db.addValue(bob, QStringLiteral("E-mail"), QStringLiteral("bob@example.org"));
    app.db.addValue(bob, QStringLiteral("Fax"), QStringLiteral("fax of bob"));
    app.db.addValue(bob, QStringLiteral("Web-site"), QStringLiteral("bob.example.org"));
    TfrmTesmora& window = app.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The user goes to Bob and to his second field value.
    window.dbgClients->setFocus();
    // Contacts are listed by name, so one Down from Adam lands on Bob.
    QTest::keyClick(window.dbgClients, Qt::Key_Down);
    Dataset& contacts = app.module->taCustomers;
    QCOMPARE(contacts.fieldByName(QStringLiteral("IdClient")).value().toLongLong(), bob);
    window.dbgParams->setFocus();
    QTest::keyClick(window.dbgParams, Qt::Key_Down);
    Dataset& fields = app.module->quClientParams;
    QCOMPARE(fields.fieldByName(QStringLiteral("Value")).asString(), QStringLiteral("fax of bob"));
    // Meanwhile another connection adds a contact and a field value of Bob's.
    const qint64 aaron = app.db.addContact(QStringLiteral("Aaron"), QStringLiteral("50"));
    // Bob now has four field values, which fields.recordCount() checks below.
    app.db.addValue(bob, QStringLiteral("E-mail"), QStringLiteral("a-bob@example.org"));
    Q_UNUSED(aaron);

    window.pluginHost().menu()->actions().front()->trigger();

    // What the plug-in changed shows at once, on the same contact and field.
    QCOMPARE(contacts.fieldByName(QStringLiteral("IdClient")).value().toLongLong(), bob);
    const QModelIndex current = window.dbgClients->currentIndex();
    QCOMPARE(current.row(), contacts.currentRow());
    const QAbstractItemModel* model = window.dbgClients->model();
    // The name column is found by the field name stored in the header's UserRole data, not by a
    // fixed position.
    int nameColumn = -1;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal, Qt::UserRole).toString() == QLatin1String("Client"))
            nameColumn = column;
    }
    QVERIFY(nameColumn >= 0);
    QCOMPARE(model->index(current.row(), nameColumn).data().toString(), QStringLiteral("Bob"));
    // Four contacts: the three seeded here and Aaron, added by the other connection.
    QCOMPARE(window.dbgClients->model()->rowCount(), 4);
    QCOMPARE(contacts.fieldByName(QStringLiteral("Phone")).asString(), QStringLiteral("200"));
    QCOMPARE(fields.recordCount(), 4);
    QCOMPARE(fields.fieldByName(QStringLiteral("Value")).asString(), QStringLiteral("fax of bob"));
    QCOMPARE(window.dbgParams->currentIndex().row(), fields.currentRow());
    QVERIFY(app.messages.texts().isEmpty());
}

QTEST_MAIN(TestMainPlugins)
#include "tst_MainPlugins.moc"
