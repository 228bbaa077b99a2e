// The contract between the program and a plug-in, checked against real
// libraries in C and in C++: identification, dispatch by type word and the
// argument each word names, fresh state per load, files that only look like
// libraries, and a plug-in's exception.
#include "FakeMessages.h"
#include "PluginFixture.h"
#include "PluginSequences.h"
#include "Schema.h"
#include "TesmoraPlugin.h"
#include "UserError.h"

#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <elf.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// How far the loadable segments of an ELF image reach into its file.
qint64 loadedImageEnd(const QByteArray& image)
{
    // Reads the 64-bit ELF header straight from the bytes, so the image must hold at least a whole
    // Elf64_Ehdr and the program header table it points to. The result is the largest file offset
    // any loadable segment reaches; it is 0 if there is none. For example, segments at offset 0
    // with 0x1000 bytes and at 0x2000 with 0x300 bytes give 0x2300.
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.constData());
    qint64 end = 0;
    // Program headers sit one after another from e_phoff, so entry i starts i whole Elf64_Phdr
    // records past it.
    for (int i = 0; i < header->e_phnum; ++i) {
        const auto* segment = reinterpret_cast<const Elf64_Phdr*>(image.constData() + header->e_phoff
                                                                  + i * sizeof(Elf64_Phdr));
        // Only PT_LOAD segments are mapped from the file. p_filesz rather than p_memsz is used
        // because bytes the loader zero-fills need no file content.
        if (segment->p_type == PT_LOAD)
            end = std::max<qint64>(end, qint64(segment->p_offset + segment->p_filesz));
    }
    return end;
}

} // namespace

// Each private slot is a Qt Test function, and a slot ending in _data supplies its rows. init
// builds a fresh fixture, message sink and widget tree before each run. cleanup then checks that
// no plug-in library is still mapped.
class PluginInterfaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds a new fixture and message collector, then a form with three named child widgets that
    // stand in for the program's grids.
    void init();
    // Fails the run if any library of the plug-in folder is still mapped, then destroys the form,
    // the messages and the fixture in that order.
    void cleanup();

    void dispatchesByTypeWord_data();
    void dispatchesByTypeWord();
    void connectionStringReachesDataAndKolData_data();
    void connectionStringReachesDataAndKolData();
    void databasePluginWithoutDatabaseIsRefused_data();
    void databasePluginWithoutDatabaseIsRefused();
    void examplePluginFindsTheDatabaseByItsPath();
    void connectionStringHelperReadsOnlyWhatTheStructHolds_data();
    void connectionStringHelperReadsOnlyWhatTheStructHolds();
    void everyRunStartsWithFreshState_data();
    void everyRunStartsWithFreshState();
    void libraryIsMappedOnlyDuringItsCall();
    void identifies_data();
    void identifies();
    void passesOverFilesThatAreNotLibraries_data();
    void passesOverFilesThatAreNotLibraries();
    void pluginExceptionIsReportedAfterUnloading_data();
    void pluginExceptionIsReportedAfterUnloading();

private:
    // Builds the argument block handed to a plug-in. The database path is a fixed, awkward path
    // that never appears in the default connection string.
    PluginArguments arguments(const QString& connectionString
                              = QStringLiteral("Data Source=Tesmora.sdb")) const;

    // Owns the plug-in folder. Probes installed into it record what they were called with, read
    // back through values().
    std::unique_ptr<PluginFixture> m_fixture;
    // Collects the messages shown during a run; texts() and shown() are compared against what each
    // case allows.
    std::unique_ptr<FakeMessages> m_messages;
    // Parent of the three grid widgets, so resetting it also deletes them.
    std::unique_ptr<QWidget> m_form;
    // Raw pointers to children owned by m_form. They are only valid between init and cleanup.
    QWidget* m_grid1 = nullptr;
    QWidget* m_grid2 = nullptr;
    QWidget* m_grid3 = nullptr;
};

void PluginInterfaceTest::init()
{
    // QVERIFY in init fails the run before any test body starts if the fixture could not be set
    // up.
    m_fixture = std::make_unique<PluginFixture>();
    QVERIFY(m_fixture->isValid());
    m_messages = std::make_unique<FakeMessages>();
    m_form = std::make_unique<QWidget>();
    // Object names let a C++ probe report which widget it received in a readable form, and
    // dispatchesByTypeWord compares that report with objectName().
    m_form->setObjectName(QStringLiteral("frmTesmora"));
    // Parenting to the form hands ownership to it, so cleanup needs no separate delete for the
    // grids.
    m_grid1 = new QWidget(m_form.get());
    m_grid1->setObjectName(QStringLiteral("dbgClients"));
    m_grid2 = new QWidget(m_form.get());
    m_grid2->setObjectName(QStringLiteral("dbgParams"));
    m_grid3 = new QWidget(m_form.get());
    m_grid3->setObjectName(QStringLiteral("dbgHistory"));
}

void PluginInterfaceTest::cleanup()
{
    // Whatever a test did, no library of the folder may still be mapped.
    if (m_fixture)
        QCOMPARE(m_fixture->loadedLibraries(), QStringList());
    m_form.reset();
    m_messages.reset();
    m_fixture.reset();
}

// The path holds non-ASCII letters, a ';' and an '='. It therefore only arrives intact if it is
// passed apart from the connection string, and never parsed back out of it.
PluginArguments PluginInterfaceTest::arguments(const QString& connectionString) const
{
    // The path stands apart from the connection string, whatever that holds.
    return PluginArguments { m_form.get(), m_grid1,          m_grid2,
                             m_grid3,      connectionString, QStringLiteral("/home/Анна/a;b=c/Tesmora.sdb") };
}

void PluginInterfaceTest::dispatchesByTypeWord_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("receives"); // what PluginExec or PlugKolExec got
    // The type word is compared in a fixed order, DATA, FORM, GRID1, GRID2, GRID3, KOLDATA, NIL,
    // and PluginType is asked again for each comparison. A word matching the nth entry therefore
    // gives n calls; GRID2, for example, gives 4.
    QTest::addColumn<int>("typeCalls"); // PluginType is asked before every comparison

    // Each row expects only its own receiver: the connection for DATA, a widget pointer for the
    // widget words, the connection string through PlugKolExec for KOLDATA, and a null pointer for
    // NIL.
    QTest::newRow("DATA") << "data"
                          << "connection" << 1;
    QTest::newRow("FORM") << "form"
                          << "form" << 2;
    QTest::newRow("GRID1") << "grid1"
                           << "grid1" << 3;
    QTest::newRow("GRID2") << "grid2"
                           << "grid2" << 4;
    QTest::newRow("GRID3") << "grid3"
                           << "grid3" << 5;
    QTest::newRow("KOLDATA") << "koldata"
                             << "kol" << 6;
    QTest::newRow("NIL") << "nil"
                         << "null" << 7;
    QTest::newRow("C++ DATA") << "cxx-data"
                              << "connection" << 1;
    QTest::newRow("C++ FORM") << "cxx-form"
                              << "form" << 2;
    QTest::newRow("C++ GRID2") << "cxx-grid2"
                               << "grid2" << 4;

    // Matching is exact and case-sensitive. Lower case, capitals, a trailing blank, a prefix, an
    // empty word and a null word all run through all seven comparisons and reach no entry point.
    QTest::newRow("lower case") << "lower"
                                << "nothing" << 7;
    QTest::newRow("capitalised") << "capital"
                                 << "nothing" << 7;
    QTest::newRow("trailing blank") << "trailing"
                                    << "nothing" << 7;
    QTest::newRow("prefix of a word") << "short"
                                      << "nothing" << 7;
    QTest::newRow("empty word") << "emptytype"
                                << "nothing" << 7;
    QTest::newRow("null word") << "nulltype"
                               << "nothing" << 7;
    // Without PluginType nothing is asked and nothing is called.
    QTest::newRow("no PluginType") << "notype"
                                   << "nothing" << 0;
    // DATA matches at the first comparison, but a missing PluginExec means nothing runs. Likewise
    // KOLDATA matches at the sixth comparison without PlugKolExec.
    QTest::newRow("DATA without PluginExec") << "noexec"
                                             << "nothing" << 1;
    QTest::newRow("KOLDATA without PlugKolExec") << "nokol"
                                                 << "nothing" << 6;
}

void PluginInterfaceTest::dispatchesByTypeWord()
{
    QFETCH(QString, probe);
    QFETCH(QString, receives);
    QFETCH(int, typeCalls);

    // A full path keeps the string distinct from the default, so the probe's copy can be compared
    // verbatim.
    const QString connectionString = QStringLiteral("Data Source=/srv/contacts/Tesmora.sdb");
    invokePlugin(m_fixture->install(probe), arguments(connectionString));

    // Each record under "type" is one PluginType call, so the list size counts the calls.
    QCOMPARE(m_fixture->values(probe, QStringLiteral("type")).size(), typeCalls);
    const QStringList exec = m_fixture->values(probe, QStringLiteral("exec"));
    const QStringList kol = m_fixture->values(probe, QStringLiteral("kol"));
    const QStringList widget = m_fixture->values(probe, QStringLiteral("widget"));
    // Probes named with the cxx- prefix are the C++ libraries. Only these report the widget's
    // name, and only the C probes report the struct size.
    const bool cxx = probe.startsWith(QLatin1String("cxx-"));

    const QMap<QString, QWidget*> widgets { { QStringLiteral("form"), m_form.get() },
                                            { QStringLiteral("grid1"), m_grid1 },
                                            { QStringLiteral("grid2"), m_grid2 },
                                            { QStringLiteral("grid3"), m_grid3 } };
    if (receives == QLatin1String("nothing")) {
        QCOMPARE(exec, QStringList());
        QCOMPARE(kol, QStringList());
    } else if (receives == QLatin1String("kol")) {
        QCOMPARE(exec, QStringList());
        QCOMPARE(kol, QStringList { connectionString });
    } else if (receives == QLatin1String("null")) {
        QCOMPARE(kol, QStringList());
        QCOMPARE(exec, QStringList { QStringLiteral("0") });
    } else if (receives == QLatin1String("connection")) {
        QCOMPARE(kol, QStringList());
        QCOMPARE(exec.size(), 1);
        QVERIFY(exec.first() != QLatin1String("0"));
        QCOMPARE(m_fixture->values(probe, QStringLiteral("connection")), QStringList { connectionString });
        if (!cxx) {
            QCOMPARE(m_fixture->values(probe, QStringLiteral("connection-size")),
                     QStringList { QString::number(sizeof(TesmoraConnection)) });
        }
    } else {
        // The receiver name picks the widget expected, and its address is compared as pointerText
        // renders it.
        QWidget* expected = widgets.value(receives);
        QVERIFY(expected);
        QCOMPARE(kol, QStringList());
        QCOMPARE(exec, QStringList { pointerText(expected) });
        // A C++ plug-in can use it as the program's own widget.
        if (cxx)
            QCOMPARE(widget, QStringList { expected->objectName() });
    }
    // No row, whether dispatched or passed over, may show a message.
    QCOMPARE(m_messages->texts(), QStringList());
}

void PluginInterfaceTest::connectionStringReachesDataAndKolData_data()
{
    QTest::addColumn<QString>("connectionString");

    QTest::newRow("plain") << "Data Source=/home/anna/Tesmora.sdb";
    QTest::newRow("non-ASCII path") << "Data Source=/home/Анна/Kontakte für Jörg/Tesmora.sdb";
    // 5000 characters, so any fixed-size copy would cut it and fail the comparison.
    QTest::newRow("longer than any fixed buffer") << QString(5000, u'p');
}

void PluginInterfaceTest::connectionStringReachesDataAndKolData()
{
    QFETCH(QString, connectionString);

    // The same string goes to a C DATA probe, a C KOLDATA probe and a C++ DATA probe. Each records
    // under its own name, so the order of calls does not matter.
    for (const char* probe : { "data", "koldata", "cxx-data" })
        invokePlugin(m_fixture->install(QString::fromLatin1(probe)), arguments(connectionString));

    // Exactly one record per probe, so the string was passed once and whole.
    const QStringList expected { connectionString };
    QCOMPARE(m_fixture->values(QStringLiteral("data"), QStringLiteral("connection")), expected);
    QCOMPARE(m_fixture->values(QStringLiteral("koldata"), QStringLiteral("kol")), expected);
    QCOMPARE(m_fixture->values(QStringLiteral("cxx-data"), QStringLiteral("connection")), expected);
    // The database path comes from arguments(), not from the connection string, which in these
    // rows holds no such path.
    QCOMPARE(m_fixture->values(QStringLiteral("data"), QStringLiteral("database")),
             QStringList { QStringLiteral("/home/Анна/a;b=c/Tesmora.sdb") });
}

void PluginInterfaceTest::databasePluginWithoutDatabaseIsRefused_data()
{
    QTest::addColumn<QString>("probe");
    // Names the record the plug-in would log if it were called, and it must stay empty.
    QTest::addColumn<QString>("event"); // what the plug-in would log when called
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("databasePath");
    QTest::newRow("DATA, no connection string") << "data"
                                                << "exec" << QString() << QString();
    // A connection string alone is not enough; without a database path the DATA probe is still
    // refused.
    QTest::newRow("DATA, no database file") << "data"
                                            << "exec"
                                            << "Data Source=Tesmora.sdb" << QString();
    QTest::newRow("C++ DATA, no connection string") << "cxx-data"
                                                    << "exec" << QString() << QString();
    // KOLDATA needs a database too, and so it is refused like DATA.
    QTest::newRow("KOLDATA, no connection string") << "koldata"
                                                   << "kol" << QString() << QString();
}

void PluginInterfaceTest::databasePluginWithoutDatabaseIsRefused()
{
    QFETCH(QString, probe);
    QFETCH(QString, event);
    QFETCH(QString, connectionString);
    QFETCH(QString, databasePath);
    // Starts from the usual arguments and then clears or sets the database path for this row.
    PluginArguments none = arguments(connectionString);
    none.databasePath = databasePath;

    // The refusal is reported as a result, and the plug-in's entry point never runs. Exactly one
    // kNoDatabaseForPlugin message is shown, and no library stays mapped.
    QCOMPARE(invokePlugin(m_fixture->install(probe), none), PluginRun::RefusedWithoutDatabase);
    QCOMPARE(m_fixture->values(probe, event), QStringList());
    QCOMPARE(m_messages->texts(), QStringList { kNoDatabaseForPlugin });
    QVERIFY(m_fixture->loadedLibraries().isEmpty());
}

void PluginInterfaceTest::examplePluginFindsTheDatabaseByItsPath()
{
    // A folder whose name would cut a connection string short.
    QTemporaryDir top;
    // A reader that split the connection string at ';' would stop at ".../Kontakte" and open or
    // create a database there instead.
    const QString folder = top.filePath(QStringLiteral("Kontakte; Jörg=1"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Tesmora.sdb");
    // Schema::createFile builds the database file with the Customers table the example plug-in
    // works on.
    Schema::createFile(path);
    sqlite3* db = nullptr;
    // The test opens the same file itself to seed rows before the run and read them back after it.
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // The guard closes the handle on every exit, including a failed QCOMPARE that returns early.
    const auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
    // Both values of the first row are padded with blanks, and the second row has none. The
    // expected result after the run is "Anna|555" and "Bob|1", so only the padding may change.
    QCOMPARE(sqlite3_exec(db,
                          "INSERT INTO Customers (Phone, Client) VALUES (' 555 ', '  Anna  '), ('1', 'Bob');",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);

    // The built example is copied into the fixture folder, so that folder's checks, such as
    // cleanup's, cover it too.
    const QString library = m_fixture->folder() + QStringLiteral("ExampleDataPlugin.so");
    QVERIFY(QFile::copy(QStringLiteral(EXAMPLE_PLUGIN_DIR "/ExampleDataPlugin.so"), library));
    // Identification with the version read must still yield the example's display name.
    const std::optional<PluginIdentity> identity = identifyPlugin(library, PluginVersionQuery::Read);
    QVERIFY(identity);
    QCOMPARE(identity->name, QStringLiteral("Tidy contact list"));

    // A realistic connection string, with the path appended after other keys. The path is also
    // passed on its own, which is what the plug-in must use.
    PluginArguments withDatabase
        = arguments(QStringLiteral("Provider=SQLite;Persist Security Info=False;Data Source=") + path);
    withDatabase.databasePath = path;
    // RanOnDatabase confirms the program treated this as a database plug-in and let it run.
    QCOMPARE(invokePlugin(library, withDatabase), PluginRun::RanOnDatabase);

    sqlite3_stmt* statement = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT Client, Phone FROM Customers ORDER BY IdClient;", -1, &statement,
                                nullptr),
             SQLITE_OK);
    QStringList rows;
    // The loop ends on SQLITE_DONE or on any error; sqlite3_column_text yields UTF-8 text.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        rows.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) + u'|'
                    + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))));
    }
    sqlite3_finalize(statement);
    // Blanks around both values are gone and the unpadded row is unchanged.
    QCOMPARE(rows, QStringList({ QStringLiteral("Anna|555"), QStringLiteral("Bob|1") }));
    // Nothing was made where a cut connection string would point.
    QCOMPARE(QDir(top.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList { QStringLiteral("Kontakte; Jörg=1") });
    // A successful run shows no message.
    QVERIFY(m_messages->texts().isEmpty());
}

void PluginInterfaceTest::connectionStringHelperReadsOnlyWhatTheStructHolds_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<quint32>("size");
    QTest::addColumn<bool>("withString");
    QTest::addColumn<QString>("expected");

    // The size a caller sets when it fills the whole struct.
    const auto full = quint32(sizeof(TesmoraConnection));
    QTest::newRow("whole struct") << true << full << true << "Data Source=x.sdb";
    QTest::newRow("no struct") << false << full << true << "";
    // A size covering only the size field itself, too short to include the string pointer, so the
    // helper must not read that pointer.
    QTest::newRow("struct too short for the field") << true << quint32(sizeof(quint32)) << true << "";
    // A size of zero counts as a struct holding nothing.
    QTest::newRow("size never set") << true << quint32(0) << true << "";
    // A null string pointer inside a full-size struct reads as empty too.
    QTest::newRow("null string") << true << full << false << "";
}

void PluginInterfaceTest::connectionStringHelperReadsOnlyWhatTheStructHolds()
{
    QFETCH(bool, present);
    QFETCH(quint32, size);
    QFETCH(bool, withString);
    QFETCH(QString, expected);

    // Zero-initialised, so the only content is the size and pointer set below.
    TesmoraConnection connection {};
    connection.size = size;
    connection.connectionString = withString ? "Data Source=x.sdb" : nullptr;
    const char* read = tesmoraConnectionString(present ? &connection : nullptr);
    // The helper returns a non-null pointer in every row, so an empty string, never null, stands
    // for "nothing to read".
    QVERIFY(read);
    QCOMPARE(QString::fromUtf8(read), expected);
}

void PluginInterfaceTest::everyRunStartsWithFreshState_data()
{
    QTest::addColumn<QString>("probe");

    // C static data, the KOLDATA path and a C++ static object each keep a run counter in
    // library-level state.
    QTest::newRow("C static") << "nil";
    QTest::newRow("C static, KOLDATA") << "koldata";
    QTest::newRow("C++ static object") << "cxx-form";
}

void PluginInterfaceTest::everyRunStartsWithFreshState()
{
    QFETCH(QString, probe);

    // Installed once and called twice at the same path.
    const QString path = m_fixture->install(probe);
    invokePlugin(path, arguments());
    invokePlugin(path, arguments());

    // Each run counts its runs since the library was loaded.
    QCOMPARE(m_fixture->values(probe, QStringLiteral("runs")),
             (QStringList { QStringLiteral("1"), QStringLiteral("1") }));
}

void PluginInterfaceTest::libraryIsMappedOnlyDuringItsCall()
{
    // The probe runs the event loop inside its call, so queued events fire while it is still
    // mapped.
    const QString path = m_fixture->install(QStringLiteral("cxx-events"));
    QStringList duringCall;
    // The probe runs the event loop inside its call, which fires this.
    QTimer::singleShot(0, this, [&] { duringCall = m_fixture->loadedLibraries(); });

    invokePlugin(path, arguments());

    // The probe confirms it processed events, so the capture above really ran during the call.
    QCOMPARE(m_fixture->values(QStringLiteral("cxx-events"), QStringLiteral("events")),
             QStringList { QStringLiteral("processed") });
    QVERIFY2(!duringCall.isEmpty(), "the library should be mapped while it runs");
    // Entries may hold more than the path itself, so containment is checked and not equality.
    QVERIFY(duringCall.first().contains(path));
    // Once the call returns the library is unmapped again.
    QCOMPARE(m_fixture->loadedLibraries(), QStringList());
}

void PluginInterfaceTest::identifies_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<bool>("readVersion");
    QTest::addColumn<bool>("identified");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("version");

    // With PluginVersionQuery::Skip the version stays empty even though the probe exports
    // PluginVersion.
    QTest::newRow("menu: version not asked") << "nil" << false << true << "nil plug-in"
                                             << "nil description"
                                             << "";
    QTest::newRow("listing: everything") << "nil" << true << true << "nil plug-in"
                                         << "nil description"
                                         << "Version: nil";
    // A missing PluginDescr or PluginVersion leaves that field empty but still identifies the
    // plug-in.
    QTest::newRow("no PluginDescr") << "nodescr" << true << true << "nodescr plug-in"
                                    << ""
                                    << "Version: nodescr";
    QTest::newRow("no PluginVersion") << "noversion" << true << true << "noversion plug-in"
                                      << "noversion description"
                                      << "";
    // A PluginName that returns null still identifies the plug-in, with an empty name.
    QTest::newRow("null name reads as empty") << "nullname" << true << true << ""
                                              << "nullname description"
                                              << "Version: nullname";
    // A 70000-character name must arrive whole, not cut to a buffer.
    QTest::newRow("long name copied whole")
        << "longname" << false << true << QString(70000, u'x') << "longname description"
        << "";
    // Names are decoded as UTF-8.
    QTest::newRow("UTF-8 name") << "utf8name" << false << true << "Fax & Mail — Отчёт"
                                << "utf8name description"
                                << "";
    QTest::newRow("C++") << "cxx-grid2" << true << true << "cxx-grid2 plug-in"
                         << "cxx-grid2 description"
                         << "Version: cxx-grid2";
    // Without a PluginName export the library is not identified at all, whatever else it exports.
    QTest::newRow("no PluginName") << "noname" << true << false << ""
                                   << ""
                                   << "";
    QTest::newRow("exports nothing") << "bare" << true << false << ""
                                     << ""
                                     << "";
}

void PluginInterfaceTest::identifies()
{
    QFETCH(QString, probe);
    QFETCH(bool, readVersion);
    QFETCH(bool, identified);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, version);

    const auto identity = identifyPlugin(m_fixture->install(probe),
                                         readVersion ? PluginVersionQuery::Read : PluginVersionQuery::Skip);

    // has_value distinguishes an identified plug-in from one given up on.
    QCOMPARE(identity.has_value(), identified);
    if (identified) {
        QCOMPARE(identity->name, name);
        QCOMPARE(identity->description, description);
        QCOMPARE(identity->version, version);
        QCOMPARE(m_messages->texts(), QStringList());
    } else {
        // Exactly one message of kind "message" is shown with the fixed text.
        QCOMPARE(m_messages->shown().size(), 1);
        QCOMPARE(m_messages->shown().first().kind, QStringLiteral("message"));
        QCOMPARE(m_messages->shown().first().text, QStringLiteral("dll is not identified."));
        // Given up at once: nothing else of the library is called.
        QCOMPARE(m_fixture->values(probe, QStringLiteral("descr")), QStringList());
    }
    // With Skip, PluginVersion must not even be called.
    if (!readVersion)
        QCOMPARE(m_fixture->values(probe, QStringLiteral("version")), QStringList());
    // Identification never runs the plug-in.
    QCOMPARE(m_fixture->values(probe, QStringLiteral("type")), QStringList());
    QCOMPARE(m_fixture->values(probe, QStringLiteral("exec")), QStringList());
}

void PluginInterfaceTest::passesOverFilesThatAreNotLibraries_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    // The header alone is sizeof(Elf64_Ehdr) bytes, so the program headers and everything after
    // them are missing.
    QTest::newRow("ELF header only") << "header";
    // Cuts relative to the loadable part of the intact probe. If that part ended at 0x2300, "half"
    // would keep 0x1180 bytes and "short" 0x22FF.
    QTest::newRow("cut in the middle of the loaded part") << "half";
    QTest::newRow("cut one byte short of the loaded part") << "short";
    QTest::newRow("another machine's library") << "machine";
    // Not regular files: a directory, a link to a file that does not exist, and a named pipe,
    // which could block a plain read.
    QTest::newRow("directory") << "directory";
    QTest::newRow("dangling symbolic link") << "link";
    QTest::newRow("named pipe") << "fifo";
}

void PluginInterfaceTest::passesOverFilesThatAreNotLibraries()
{
    QFETCH(QString, kind);

    // Built from a plug-in that has every entry point, PluginAbout included.
    const QString probe = QStringLiteral("about");
    const QString path = m_fixture->folder() + QStringLiteral("broken.so");
    // Measured on the intact probe's bytes, since the broken copy may not hold a readable header.
    const qint64 loadedEnd = loadedImageEnd(PluginFixture::probeBytes(probe));
    // A zero end would make the truncation rows meaningless, so it is checked first.
    QVERIFY(loadedEnd > 0);
    if (kind == QLatin1String("text"))
        m_fixture->installBytes(QStringLiteral("broken.so"), "This is not a plug-in.\n");
    else if (kind == QLatin1String("empty"))
        m_fixture->installBytes(QStringLiteral("broken.so"), {});
    else if (kind == QLatin1String("header"))
        m_fixture->installTruncated(probe, QStringLiteral("broken.so"), sizeof(Elf64_Ehdr));
    else if (kind == QLatin1String("half"))
        m_fixture->installTruncated(probe, QStringLiteral("broken.so"), loadedEnd / 2);
    else if (kind == QLatin1String("short"))
        m_fixture->installTruncated(probe, QStringLiteral("broken.so"), loadedEnd - 1);
    else if (kind == QLatin1String("machine"))
        m_fixture->installForeignMachine(probe, QStringLiteral("broken.so"));
    else if (kind == QLatin1String("directory"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(m_fixture->folder() + QStringLiteral("gone.so"), path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    // Identification, running and the about box must each pass over the file.
    QVERIFY(!identifyPlugin(path, PluginVersionQuery::Read));
    invokePlugin(path, arguments());
    QCOMPARE(showPluginAbout(path, m_form.get()), PluginAboutOutcome::NotLoaded);

    // Unlike a library without PluginName, a file that is not a library is skipped silently.
    QCOMPARE(m_messages->texts(), QStringList());
    // No probe code ran, so the fixture recorded no events.
    QCOMPARE(m_fixture->events().size(), 0);
}

void PluginInterfaceTest::pluginExceptionIsReportedAfterUnloading_data()
{
    QTest::addColumn<QString>("probe");
    // True: the exception comes from PluginExec during a run. False: it comes from PluginName
    // during identification.
    QTest::addColumn<bool>("whenRun"); // else when identified
    QTest::addColumn<QString>("text");

    // The expected text is the message the probe throws with, so it must reach the caller
    // unchanged.
    QTest::newRow("PluginExec throws") << "cxx-throw-exec" << true << "probe exec failure";
    QTest::newRow("PluginName throws") << "cxx-throw-name" << false << "probe name failure";
}

void PluginInterfaceTest::pluginExceptionIsReportedAfterUnloading()
{
    QFETCH(QString, probe);
    QFETCH(bool, whenRun);
    QFETCH(QString, text);

    const QString path = m_fixture->install(probe);
    // Either route must let the plug-in's exception out as a UserError.
    try {
        if (whenRun)
            invokePlugin(path, arguments());
        else
            identifyPlugin(path, PluginVersionQuery::Read);
        QFAIL("the plug-in's exception was swallowed");
    } catch (const UserError& error) {
        QCOMPARE(error.text(), text);
        QCOMPARE(m_fixture->loadedLibraries(), QStringList());
    }
}

// QTEST_MAIN supplies main and runs each private slot of the class as a test.
QTEST_MAIN(PluginInterfaceTest)
#include "PluginInterfaceTest.moc"
