/*
 * Tests opening a contacts database through Connection and Dataset: files that are not databases
 * or that lack a named row source, read-only files and folders, and a second connection writing
 * while the program's is open. They also cover the report views, the new-database tool run as a
 * separate process, and the integrity triggers under a plain sqlite3 connection with foreign keys
 * off. Each test builds its own file in a temporary folder or a TestDatabase. digest shows whether
 * a file changed at all. openPlain and triggerNames work below Connection, so nothing the program
 * does on opening gets in the way.
 */
#include "Connection.h"
#include "Dataset.h"
#include "JetSql.h"
#include "Schema.h"
#include "Statement.h"
#include "TestDatabase.h"
#include "UserError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

// The database file: what opens and what does not, the named row sources,
// a second connection beside the program's, and the new-database tool.
class TestDatabaseFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void translatesOriginalStatements_data();
    void translatesOriginalStatements();
    void refusesFilesThatAreNotDatabases_data();
    void refusesFilesThatAreNotDatabases();
    void readOnlyFileOpensAndRefusesPosts();
    void secondConnectionWritesWorkTablesWhileFirstIsOpen();
    void reportViewsFollowPickOrder();
    void newdbCreatesFileWithStandardRows();
    void newdbRefusesToOverwrite();
    void newdbDemoIsDeterministic();
    void readOnlyFolderOpensWithoutWritingThere();
    void fileKeepsIntegrityWithoutForeignKeys_data();
    void fileKeepsIntegrityWithoutForeignKeys();
    void olderFileGetsTriggersOnce();

private:
    static QByteArray digest(const QString& path);
    static int runNewdb(const QStringList& arguments, QString* errorOutput = nullptr);
    // A plain connection as the sqlite3 shell or a plug-in makes one: foreign
    // keys off, as SQLite starts.
    static sqlite3* openPlain(const QString& path);
    static QStringList triggerNames(const QString& path);
};

// SHA-256 of the whole file. An unreadable file gives an empty array, which never equals a real
// digest.
QByteArray TestDatabaseFile::digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs the tool at the path given by TESMORA_NEWDB. It returns -1 when the tool does not finish
// within two minutes or does not exit normally, so a hang or crash never passes as exit code 0 or
// 1.
int TestDatabaseFile::runNewdb(const QStringList& arguments, QString* errorOutput)
{
    QProcess process;
    process.start(QStringLiteral(TESMORA_NEWDB), arguments);
    if (!process.waitForFinished(120000))
        return -1;
    if (errorOutput)
        *errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// There is no SQLITE_OPEN_CREATE flag, so this opens only an existing file and never makes one at
// the path.
sqlite3* TestDatabaseFile::openPlain(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    return db;
}

// Sorted by name, so two lists can be compared for the same set of triggers.
QStringList TestDatabaseFile::triggerNames(const QString& path)
{
    sqlite3* db = openPlain(path);
    QStringList names;
    {
        // The statement lives in its own block so it is finalized before sqlite3_close, which
        // refuses to close a connection that still has unfinalized statements.
        Statement statement(
            db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name"));
        while (statement.step())
            names.append(statement.columnValue(0).toString());
    }
    sqlite3_close(db);
    return names;
}

// The pairs show the rules. A "table.*" delete becomes a plain delete only when it names the table
// it deletes from. A double-quoted number becomes a bound integer parameter. A double-quoted name,
// or digits inside a single-quoted literal, stay as written.
void TestDatabaseFile::translatesOriginalStatements_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("delete all") << "DELETE ReportClients.*  FROM ReportClients;"
                                << "DELETE FROM ReportClients;" << QVariantList {};
    QTest::newRow("delete other table kept") << "DELETE A.* FROM B;"
                                             << "DELETE A.* FROM B;" << QVariantList {};
    QTest::newRow("quoted key") << "INSERT INTO ReportClients ( IdClient ) VALUES (\"17\")"
                                << "INSERT INTO ReportClients ( IdClient ) VALUES (?)"
                                << QVariantList { qint64(17) };
    QTest::newRow("quoted identifier kept") << "SELECT \"Client\" FROM Customers"
                                            << "SELECT \"Client\" FROM Customers" << QVariantList {};
    QTest::newRow("digits inside a literal kept") << "SELECT '\"5\"' FROM Customers"
                                                  << "SELECT '\"5\"' FROM Customers" << QVariantList {};
    QTest::newRow("plain select") << "SELECT * FROM Parametrs"
                                  << "SELECT * FROM Parametrs" << QVariantList {};
}

void TestDatabaseFile::translatesOriginalStatements()
{
    QFETCH(QString, original);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    const TranslatedStatement translated = translateStatement(original);
    QCOMPARE(translated.sql, sql);
    QCOMPARE(translated.values, values);
}

void TestDatabaseFile::refusesFilesThatAreNotDatabases_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("text") << QByteArray("Name;Phone\nAnna;123\n") << "file is not a database";
    QTest::newRow("empty file") << QByteArray() << "no such table: Customers";
}

// The digest and size checks show that a refused open does not write the file. The empty file
// matters most here, since SQLite takes an empty file as an empty database, and only the missing
// Customers table gets it refused.
void TestDatabaseFile::refusesFilesThatAreNotDatabases()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tesmora.sdb"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QByteArray before = digest(path);
    Connection connection;
    connection.setConnectionString(Connection::connectionStringFor(path));
    QString shown;
    try {
        connection.open();
    } catch (const UserError& e) {
        shown = e.text();
    }
    QCOMPARE(shown, error);
    QVERIFY(!connection.isOpen());
    QCOMPARE(digest(path), before);
    QCOMPARE(QFileInfo(path).size(), qint64(content.size()));

    // A file that is a database but lacks a table is refused the same way.
    QTemporaryDir other;
    const QString partial = other.filePath(QStringLiteral("Tesmora.sdb"));
    // The view is dropped through a connection that opened the complete file. Only the second
    // opening meets the missing source, which shows that views are checked as well as tables.
    Schema::createFile(partial);
    Connection drop;
    drop.setConnectionString(Connection::connectionStringFor(partial));
    drop.open();
    drop.execute(QStringLiteral("DROP VIEW ExportParams"));
    drop.close();
    try {
        drop.open();
        QFAIL("a file without ExportParams opened");
    } catch (const UserError& e) {
        QCOMPARE(e.text(), QStringLiteral("no such table: ExportParams"));
    }
}

// A refused post leaves the row in Edit with the typed value kept, so the user can still cancel.
// The refused append keeps Insert, and the refused remove keeps the row. The last query shows the
// file still holds the original name.
void TestDatabaseFile::readOnlyFileOpensAndRefusesPosts()
{
    TestDatabase db;
    db.addContact(QStringLiteral("Anna"), QStringLiteral("111"));
    QFile::setPermissions(db.path(),
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    Connection connection;
    connection.setConnectionString(db.connectionString());
    connection.open();
    QVERIFY(connection.isReadOnly());
    Dataset contacts(connection);
    contacts.setTableName(QStringLiteral("Customers"));
    contacts.open();
    QCOMPARE(contacts.recordCount(), 1);
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("Changed"));
    QVERIFY_THROWS_EXCEPTION(UserError, contacts.post());
    QCOMPARE(contacts.state(), Dataset::State::Edit);
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Changed"));
    contacts.cancel();
    contacts.append();
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("New"));
    QVERIFY_THROWS_EXCEPTION(UserError, contacts.post());
    QCOMPARE(contacts.state(), Dataset::State::Insert);
    contacts.cancel();
    contacts.first();
    QVERIFY_THROWS_EXCEPTION(UserError, contacts.remove());
    QCOMPARE(contacts.recordCount(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Client FROM Customers")).toString(), QStringLiteral("Anna"));
    // Write permission is given back before the test ends.
    QFile::setPermissions(db.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The program's connection has an edit posted and its dataset open when the second connection
// starts, then goes on posting after it. This shows neither connection blocks the other.
void TestDatabaseFile::secondConnectionWritesWorkTablesWhileFirstIsOpen()
{
    TestDatabase db;
    const qint64 anna = db.addContact(QStringLiteral("Anna"), QStringLiteral("111"));
    db.addContact(QStringLiteral("Bob"), QStringLiteral("222"));
    Connection program;
    program.setConnectionString(db.connectionString());
    program.open();
    Dataset contacts(program);
    contacts.setTableName(QStringLiteral("Customers"));
    contacts.open();
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("Anna B"));
    contacts.post();

    // The plug-in's connection, opened from the program's connection string.
    Connection plugin;
    plugin.setConnectionString(program.connectionString());
    plugin.open();
    // Written in the original statement form, so this exercises the same translation a plug-in's
    // statements go through.
    plugin.execute(QStringLiteral("DELETE ReportClients.*  FROM ReportClients;"));
    plugin.execute(
        QStringLiteral("INSERT INTO ReportClients ( IdClient ) SELECT Customers.IdClient FROM Customers;"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ReportClients")).toInt(), 2);
    plugin.execute(QStringLiteral("DELETE ReportClients.*  FROM ReportClients;"));
    // The quoted number arrives as a bound integer. typeof confirms the stored key is an integer,
    // not the text "17"-style string.
    plugin.execute(QStringLiteral("INSERT INTO ReportClients ( IdClient ) VALUES (\"%1\")").arg(anna));
    plugin.execute(
        QStringLiteral("INSERT INTO ReportParams ( ParamID ) SELECT Parametrs.ParamID FROM Parametrs;"));
    QCOMPARE(db.rows(QStringLiteral("SELECT IdClient, typeof(IdClient) FROM ReportClients")),
             QList<QVariantList>({ { anna, QStringLiteral("integer") } }));

    // Meanwhile the program goes on writing through its own connection.
    contacts.append();
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("Carl"));
    contacts.post();
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Customers")).toInt(), 3);
    // A value that should never become statement text is refused as a key.
    QVERIFY_THROWS_EXCEPTION(
        UserError,
        plugin.execute(QStringLiteral("INSERT INTO ReportClients ( IdClient ) VALUES (\"1); DROP TABLE "
                                      "Customers; --\")")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Customers")).toInt(), 3);
}

// Contacts are picked in the order Zed, second Anna, first Anna, Nobody. The report lists them as
// first Anna, second Anna, Zed, so contacts are ordered by name, not by pick. Within each contact
// the field types follow the pick order, Fax then E-mail. The repeated Fax pick appears once,
// unpicked Mobile is left out, and Nobody, who holds no values, gives no rows.
void TestDatabaseFile::reportViewsFollowPickOrder()
{
    TestDatabase db;
    const qint64 zed = db.addContact(QStringLiteral("Zed"), QStringLiteral("3"));
    const qint64 anna1 = db.addContact(QStringLiteral("Anna"), QStringLiteral("1"));
    const qint64 anna2 = db.addContact(QStringLiteral("Anna"), QStringLiteral("2"));
    const qint64 none = db.addContact(QStringLiteral("Nobody"), QStringLiteral("4"));
    for (const qint64 id : { zed, anna1, anna2 }) {
        db.addValue(id, QStringLiteral("E-mail"), QStringLiteral("mail%1").arg(id));
        db.addValue(id, QStringLiteral("Fax"), QStringLiteral("fax%1").arg(id));
        db.addValue(id, QStringLiteral("Mobile"), QStringLiteral("mob%1").arg(id));
    }
    for (const qint64 id : { zed, anna2, anna1, none })
        db.exec(QStringLiteral("INSERT INTO ReportClients (IdClient) VALUES (?)"), { id });
    // Picked in the order Fax, E-mail; picked twice stays once.
    for (const char* type : { "Fax", "E-mail", "Fax" })
        db.exec(QStringLiteral("INSERT INTO ReportParams (ParamID) VALUES (?)"),
                { db.paramId(QString::fromUtf8(type)) });

    QCOMPARE(db.rows(QStringLiteral("SELECT ParamDescr FROM ExportParams")),
             QList<QVariantList>({ { QStringLiteral("Fax") }, { QStringLiteral("E-mail") } }));
    const QList<QVariantList> report = db.rows(QStringLiteral("SELECT * FROM ClientParamReport"));
    QList<QVariantList> expected;
    for (const qint64 id : { anna1, anna2, zed }) {
        const QString name = id == zed ? QStringLiteral("Zed") : QStringLiteral("Anna");
        const QString phone = id == zed ? QStringLiteral("3")
            : id == anna1               ? QStringLiteral("1")
                                        : QStringLiteral("2");
        // Each report row is name, phone, field type, value and contact key.
        expected.append({ name, phone, QStringLiteral("Fax"), QStringLiteral("fax%1").arg(id), id });
        expected.append({ name, phone, QStringLiteral("E-mail"), QStringLiteral("mail%1").arg(id), id });
    }
    QCOMPARE(report, expected);
}

// The standard field types come first in TypeID order: E-mail, Web-site, then Fax with TypeID 3,
// followed by at least one more. The new file holds no contacts.
void TestDatabaseFile::newdbCreatesFileWithStandardRows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tesmora.sdb"));
    QCOMPARE(runNewdb({ path }), 0);
    Connection connection;
    connection.setConnectionString(Connection::connectionStringFor(path));
    connection.open();
    Dataset types(connection);
    types.setSql(QStringLiteral("SELECT ParamDescr, TypeID FROM Parametrs ORDER BY TypeID"));
    types.open();
    QVERIFY(types.recordCount() > 3);
    QCOMPARE(types.value(0, 0).toString(), QStringLiteral("E-mail"));
    QCOMPARE(types.value(1, 0).toString(), QStringLiteral("Web-site"));
    QCOMPARE(types.value(2, 0).toString(), QStringLiteral("Fax"));
    QCOMPARE(types.value(2, 1).toInt(), 3);
    Dataset masks(connection);
    masks.setSql(QStringLiteral("SELECT Value FROM PhoneMasks WHERE Value = '000-000-0000;0;_'"));
    masks.open();
    QCOMPARE(masks.recordCount(), 1);
    Dataset contacts(connection);
    contacts.setTableName(QStringLiteral("Customers"));
    contacts.open();
    QCOMPARE(contacts.recordCount(), 0);
}

void TestDatabaseFile::newdbRefusesToOverwrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tesmora.sdb"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    QString error;
    // Exit code 1 with "already exists" on standard error, and the existing file is left byte for
    // byte as it was, even though --demo asked for rows.
    QCOMPARE(runNewdb({ path, QStringLiteral("--demo") }, &error), 1);
    QVERIFY2(error.contains(QLatin1String("already exists")), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("precious"));
    // A non-numeric contact count fails, and no file is left behind at the path.
    QCOMPARE(runNewdb({ dir.filePath(QStringLiteral("x.sdb")), QStringLiteral("--contacts"),
                        QStringLiteral("many") },
                      &error),
             1);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.sdb"))));
}

void TestDatabaseFile::newdbDemoIsDeterministic()
{
    QTemporaryDir dir;
    // Each table is turned into one text line per row, with cells joined by '|', so two files can
    // be compared as lists. SELECT * includes the call dates, so they too must come out the same
    // for the same seed.
    const auto dump = [](const QString& path) {
        Connection connection;
        connection.setConnectionString(Connection::connectionStringFor(path));
        connection.open();
        QStringList lines;
        for (const char* sql :
             { "SELECT * FROM Customers", "SELECT * FROM ClientParam", "SELECT * FROM CallHistory" }) {
            Dataset rows(connection);
            rows.setSql(QString::fromUtf8(sql));
            rows.open();
            for (int r = 0; r < rows.recordCount(); ++r) {
                QStringList cells;
                for (int f = 0; f < rows.fieldCount(); ++f)
                    cells.append(rows.value(r, f).toString());
                lines.append(cells.join(QLatin1Char('|')));
            }
        }
        return lines;
    };
    const QString a = dir.filePath(QStringLiteral("a.sdb"));
    const QString b = dir.filePath(QStringLiteral("b.sdb"));
    const QString c = dir.filePath(QStringLiteral("c.sdb"));
    QCOMPARE(runNewdb({ a, QStringLiteral("--demo"), QStringLiteral("--seed"), QStringLiteral("7") }), 0);
    QCOMPARE(runNewdb({ b, QStringLiteral("--demo"), QStringLiteral("--seed"), QStringLiteral("7") }), 0);
    QCOMPARE(runNewdb({ c, QStringLiteral("--contacts"), QStringLiteral("120"), QStringLiteral("--seed"),
                        QStringLiteral("8") }),
             0);
    const QStringList first = dump(a);
    QCOMPARE(dump(b), first);
    // More than 50 lines guards against both dumps being equal only because both are empty.
    QVERIFY(first.size() > 50);
    QVERIFY(dump(c) != first);
    Connection connection;
    connection.setConnectionString(Connection::connectionStringFor(c));
    connection.open();
    Dataset count(connection);
    count.setSql(QStringLiteral("SELECT count(*) AS n FROM Customers"));
    count.open();
    QCOMPARE(count.value(0, 0).toInt(), 120);
}

void TestDatabaseFile::readOnlyFolderOpensWithoutWritingThere()
{
    // A file on a medium the user may not write: its folder has no write bit
    // (which holds for an administrator too, as for a read-only file).
    QTemporaryDir dir;
    // The file is made and written while the folder is still writable. The writer is closed at the
    // end of its block, and the listing then shows only the database file beside it.
    const QString folder = dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/Tesmora.sdb");
    Schema::createFile(path);
    {
        Connection writer;
        writer.setConnectionString(Connection::connectionStringFor(path));
        writer.open();
        writer.execute(QStringLiteral("INSERT INTO Customers (Client, Phone) VALUES ('Anna', '111')"));
    }
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files);
    QCOMPARE(filesBefore, QStringList { QStringLiteral("Tesmora.sdb") });
    const QByteArray before = digest(path);
    // Read and search bits stay, write goes. SQLite can still open and read the file, but it
    // cannot create journal files in the folder.
    QVERIFY(QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ExeGroup));
    // Write is restored however the test ends, since QTemporaryDir cannot delete files in a folder
    // it may not write.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });

    Connection connection;
    connection.setConnectionString(Connection::connectionStringFor(path));
    connection.open();
    QVERIFY(connection.isReadOnly());
    Dataset contacts(connection);
    contacts.setTableName(QStringLiteral("Customers"));
    contacts.open();
    QCOMPARE(contacts.recordCount(), 1);
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Anna"));
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("Changed"));
    QString shown;
    try {
        contacts.post();
    } catch (const UserError& e) {
        shown = e.text();
    }
    QCOMPARE(shown,
             QStringLiteral("The database file is open read-only (the file or its folder cannot be "
                            "written), so the change cannot be saved."));
    QCOMPARE(contacts.state(), Dataset::State::Edit);
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Changed"));
    contacts.cancel();
    QVERIFY_THROWS_EXCEPTION(UserError, contacts.remove());
    QCOMPARE(contacts.recordCount(), 1);
    connection.close();
    // Nothing was written: no journal files beside it, the file as it was.
    QCOMPARE(QDir(folder).entryList(QDir::Files), filesBefore);
    QCOMPARE(digest(path), before);
}

void TestDatabaseFile::fileKeepsIntegrityWithoutForeignKeys_data()
{
    QTest::addColumn<QString>("statement");
    // An empty string means the statement must succeed with no error.
    QTest::addColumn<QString>("error"); // empty: allowed
    QTest::newRow("contact deleted") << "DELETE FROM Customers WHERE Client = 'Anna'"
                                     << "";
    QTest::newRow("field type deleted") << "DELETE FROM Parametrs WHERE ParamDescr = 'Fax'"
                                        << "";
    QTest::newRow("value for no contact")
        << "INSERT INTO ClientParam (IdClient, ParamID, Value) VALUES (999, 1, 'x')"
        << "The contact does not exist (another program may have deleted it).";
    QTest::newRow("note for no contact")
        << "INSERT INTO CallHistory (IdClient, CallDescr) VALUES (999, 'x')"
        << "The contact does not exist (another program may have deleted it).";
    QTest::newRow("value moved to no field type") << "UPDATE ClientParam SET ParamID = 999"
                                                  << "The field type does not exist (another program may "
                                                     "have deleted it).";
    QTest::newRow("pick of no contact")
        << "INSERT INTO ReportClients (IdClient) VALUES (999)"
        << "The contact does not exist (another program may have deleted it).";
    QTest::newRow("contact key changed") << "UPDATE Customers SET IdClient = 999 WHERE Client = 'Anna'"
                                         << "A key cannot change while other rows name it.";
}

// The seed rows give Anna and Bob two values each (Fax and Mobile, with values such as "AnnaFax"),
// so ClientParam holds 4 rows. There is also one note per contact and two picks of each kind. The
// final count traces the outcome. Deleting Anna removes her 2 values, and deleting Fax removes
// Anna's and Bob's Fax values, so both leave 2. Every refused statement leaves 4, including the
// UPDATE of all rows, which changes none when it fails.
void TestDatabaseFile::fileKeepsIntegrityWithoutForeignKeys()
{
    QFETCH(QString, statement);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tesmora.sdb"));
    QCOMPARE(runNewdb({ path }), 0);
    sqlite3* db = openPlain(path);
    const auto close = qScopeGuard([&] { sqlite3_close(db); });
    const auto scalar = [&](const char* sql) {
        Statement query(db, QString::fromUtf8(sql));
        return query.step() ? query.columnValue(0).toInt() : -1;
    };
    // This confirms the triggers alone keep the rules, with foreign keys off as a plain connection
    // starts.
    QCOMPARE(scalar("PRAGMA foreign_keys"), 0);
    // The ClientParam insert relies on that table's column order being contact key, field type
    // key, value.
    for (const char* sql :
         { "INSERT INTO Customers (Client) VALUES ('Anna')", "INSERT INTO Customers (Client) VALUES ('Bob')",
           "INSERT INTO ClientParam SELECT IdClient, ParamID, Client || ParamDescr FROM Customers, Parametrs "
           "WHERE ParamDescr IN ('Fax', 'Mobile')",
           "INSERT INTO CallHistory (IdClient, CallDescr) SELECT IdClient, 'call' FROM Customers",
           "INSERT INTO ReportClients SELECT IdClient FROM Customers",
           "INSERT INTO ReportParams SELECT ParamID FROM Parametrs WHERE ParamDescr IN ('Fax', 'Mobile')" })
        Statement(db, QString::fromUtf8(sql)).run();

    QString shown;
    try {
        Statement(db, statement).run();
    } catch (const UserError& e) {
        shown = e.text();
    }
    QCOMPARE(shown, error);
    // No row names a contact or a field type that is not there.
    QCOMPARE(scalar("SELECT count(*) FROM ClientParam WHERE IdClient NOT IN (SELECT IdClient FROM Customers) "
                    "OR ParamID NOT IN (SELECT ParamID FROM Parametrs)"),
             0);
    QCOMPARE(
        scalar("SELECT count(*) FROM CallHistory WHERE IdClient NOT IN (SELECT IdClient FROM Customers)"), 0);
    QCOMPARE(
        scalar("SELECT count(*) FROM ReportClients WHERE IdClient NOT IN (SELECT IdClient FROM Customers)"),
        0);
    QCOMPARE(scalar("SELECT count(*) FROM ReportParams WHERE ParamID NOT IN (SELECT ParamID FROM Parametrs)"),
             0);
    // What was refused changed nothing; what was allowed kept the other rows.
    QCOMPARE(scalar("SELECT count(*) FROM ClientParam"),
             statement.startsWith(QLatin1String("DELETE")) ? 2 : 4);
}

// The triggers are made by createFile and then all dropped, so the file matches one made before
// them. At least 10 must exist, so the dropped set is real.
void TestDatabaseFile::olderFileGetsTriggersOnce()
{
    // A file of ours made before the triggers.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tesmora.sdb"));
    Schema::createFile(path);
    const QStringList all = triggerNames(path);
    QVERIFY(all.size() >= 10);
    {
        sqlite3* db = openPlain(path);
        for (const QString& name : all)
            Statement(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(name)).run();
        sqlite3_close(db);
    }
    QCOMPARE(triggerNames(path), QStringList());

    // Read-only, it is opened as it is and not written.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    {
        Connection connection;
        connection.setConnectionString(Connection::connectionStringFor(path));
        connection.open();
        QVERIFY(connection.isReadOnly());
    }
    QCOMPARE(triggerNames(path), QStringList());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Writable, the first opening adds them, and the next one has nothing to add.
    {
        Connection connection;
        connection.setConnectionString(Connection::connectionStringFor(path));
        connection.open();
    }
    // The first writable opening restores exactly the set createFile made.
    QCOMPARE(triggerNames(path), all);
    const QByteArray once = digest(path);
    {
        Connection connection;
        connection.setConnectionString(Connection::connectionStringFor(path));
        connection.open();
    }
    QCOMPARE(triggerNames(path), all);
    // The second opening leaves the file byte-identical, so finding the triggers already there
    // means nothing is written.
    QCOMPARE(digest(path), once);

    // And they work: a plain connection's delete leaves no orphan.
    sqlite3* db = openPlain(path);
    Statement(db, QStringLiteral("INSERT INTO Customers (Client) VALUES ('Anna')")).run();
    // Key 1 is the contact just inserted into the emptied table.
    Statement(db, QStringLiteral("INSERT INTO CallHistory (IdClient, CallDescr) VALUES (1, 'call')")).run();
    Statement(db, QStringLiteral("DELETE FROM Customers")).run();
    Statement count(db, QStringLiteral("SELECT count(*) FROM CallHistory"));
    QVERIFY(count.step());
    QCOMPARE(count.columnValue(0).toInt(), 0);
    // Replacing the statement with an empty one finalizes it before sqlite3_close.
    count = Statement();
    sqlite3_close(db);
}

QTEST_GUILESS_MAIN(TestDatabaseFile)
#include "tst_Database.moc"
