/*
 * Creates and equips a SQLite file for the contact store. The table, index and view statements
 * carry CHECK constraints whose names are the refusal texts, and the views serve the report
 * export. Triggers are generated from a list of references to give cascading deletes and existence
 * checks that do not depend on the foreign-key setting. The schema and triggers go in as one
 * transaction. createFile claims a new path exclusively, fills it with the schema and standard
 * rows, and deletes it again if any step fails.
 */
#include "Schema.h"

#include "Statement.h"
#include "UserError.h"

#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Sizes and required columns are checked by the engine itself, so a value
// that does not fit is refused with a named constraint and never cut.
const char* const kSchema[] = {
    R"(CREATE TABLE Customers (
        IdClient INTEGER PRIMARY KEY AUTOINCREMENT,
        Phone VARCHAR(20) CONSTRAINT "Phone holds at most 20 characters" CHECK (length(Phone) <= 20),
        Client VARCHAR(50) CONSTRAINT "Name holds at most 50 characters" CHECK (length(Client) <= 50)
    ))",
    R"(CREATE TABLE Parametrs (
        ParamID INTEGER PRIMARY KEY AUTOINCREMENT,
        ParamDescr VARCHAR(50) CONSTRAINT "Property holds at most 50 characters" CHECK (length(ParamDescr) <= 50),
        TypeID INTEGER CONSTRAINT "Order must have a value" CHECK (TypeID IS NOT NULL)
                       CONSTRAINT "Order is a whole number" CHECK (typeof(TypeID) = 'integer')
    ))",
    R"(CREATE TABLE ClientParam (
        IdClient INTEGER REFERENCES Customers (IdClient) ON DELETE CASCADE,
        ParamID INTEGER REFERENCES Parametrs (ParamID) ON DELETE CASCADE,
        Value VARCHAR(255) CONSTRAINT "Value holds at most 255 characters" CHECK (length(Value) <= 255)
    ))",
    R"(CREATE TABLE CallHistory (
        CallID INTEGER PRIMARY KEY AUTOINCREMENT,
        IdClient INTEGER REFERENCES Customers (IdClient) ON DELETE CASCADE,
        Date DATETIME,
        CallDescr VARCHAR(255) CONSTRAINT "Note holds at most 255 characters" CHECK (length(CallDescr) <= 255)
    ))",
    R"(CREATE TABLE PhoneMasks (
        KodMask INTEGER PRIMARY KEY AUTOINCREMENT,
        Descr VARCHAR(20) CONSTRAINT "Description holds at most 20 characters" CHECK (length(Descr) <= 20),
        Value VARCHAR(25) CONSTRAINT "Mask holds at most 25 characters" CHECK (length(Value) <= 25)
    ))",
    R"(CREATE TABLE ReportClients (
        IdClient INTEGER REFERENCES Customers (IdClient) ON DELETE CASCADE
    ))",
    R"(CREATE TABLE ReportParams (
        ParamID INTEGER REFERENCES Parametrs (ParamID) ON DELETE CASCADE
    ))",
    "CREATE INDEX ClientParamByClient ON ClientParam (IdClient)",
    "CREATE INDEX CallHistoryByClientDate ON CallHistory (IdClient, Date)",
    "CREATE INDEX ClientParamByParam ON ClientParam (ParamID)",
    // The picked field types, each once, in the order they were picked.
    R"(CREATE VIEW ExportParams AS
        SELECT Parametrs.ParamDescr AS ParamDescr, Parametrs.ParamID AS ParamID
        FROM (SELECT ParamID, min(rowid) AS Position FROM ReportParams GROUP BY ParamID) AS Picked
        JOIN Parametrs ON Parametrs.ParamID = Picked.ParamID
        ORDER BY Picked.Position)",
    // One row per value a picked contact holds for a picked field type; a
    // contact's rows stand together, in the order of ExportParams.
    R"(CREATE VIEW ClientParamReport AS
        SELECT Customers.Client AS Client, Customers.Phone AS Phone, Parametrs.ParamDescr AS ParamDescr,
               ClientParam.Value AS Value, Customers.IdClient AS IdClient
        FROM (SELECT DISTINCT IdClient FROM ReportClients) AS PickedClients
        JOIN Customers ON Customers.IdClient = PickedClients.IdClient
        JOIN ClientParam ON ClientParam.IdClient = Customers.IdClient
        JOIN (SELECT ParamID, min(rowid) AS Position FROM ReportParams GROUP BY ParamID) AS PickedParams
             ON PickedParams.ParamID = ClientParam.ParamID
        JOIN Parametrs ON Parametrs.ParamID = ClientParam.ParamID
        ORDER BY Customers.Client, Customers.IdClient, PickedParams.Position, ClientParam.rowid)",
};

// Prepares a fresh Statement for each call, for statements that run only once.
void run(sqlite3* db, const QString& sql)
{
    Statement(db, sql).run();
}

// A column that names a row of another table.
struct Reference
{
    // table.column names a row of parent by parentKey; missingParent becomes the trigger's abort
    // message, so it must survive quoting.
    const char* table;
    const char* column;
    const char* parent;
    const char* parentKey;
    const char* missingParent; // the refusal's text
};

// Each entry yields four triggers, named by table and column (for example
// ClientParam_ParamID_Insert). The table-column pairs differ, so the names never collide.
const Reference kReferences[] = {
    { "ClientParam", "IdClient", "Customers", "IdClient",
      "The contact does not exist (another program may have deleted it)." },
    { "CallHistory", "IdClient", "Customers", "IdClient",
      "The contact does not exist (another program may have deleted it)." },
    { "ReportClients", "IdClient", "Customers", "IdClient",
      "The contact does not exist (another program may have deleted it)." },
    { "ClientParam", "ParamID", "Parametrs", "ParamID",
      "The field type does not exist (another program may have deleted it)." },
    { "ReportParams", "ParamID", "Parametrs", "ParamID",
      "The field type does not exist (another program may have deleted it)." },
};

// Makes an SQL string literal by doubling inner quotes: it's becomes 'it''s'. RAISE accepts only a
// literal message, not a bound parameter.
QString quoted(const char* text)
{
    return QLatin1Char('\'') + QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1String("''"))
        + QLatin1Char('\'');
}

// The foreign keys hold only on connections that switch them on; these
// triggers make the file keep the same rules for any program that opens it:
// deleting a contact or a field type deletes the rows that name it, and no
// row may name one that does not exist.
QStringList integrityTriggers()
{
    QStringList triggers;
    for (const Reference& r : kReferences) {
        const QString prefix = QStringLiteral("%1_%2").arg(QLatin1String(r.table), QLatin1String(r.column));
        // For the ClientParam/ParamID entry this reads NOT EXISTS (SELECT 1 FROM Parametrs WHERE
        // ParamID = NEW.ParamID).
        const QString missing
            = QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = NEW.%3)")
                  .arg(QLatin1String(r.parent), QLatin1String(r.parentKey), QLatin1String(r.column));
        // Fires on the parent. Deleting Customers row 7 deletes every ClientParam row whose
        // IdClient = 7.
        triggers.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_Cascade AFTER DELETE ON %2 "
                                       "BEGIN DELETE FROM %3 WHERE %4 = OLD.%5; END")
                            .arg(prefix, QLatin1String(r.parent), QLatin1String(r.table),
                                 QLatin1String(r.column), QLatin1String(r.parentKey)));
        // A NULL reference is allowed. RAISE(ABORT) undoes the whole statement, and its text is
        // what the engine reports to the caller.
        triggers.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_Insert BEFORE INSERT ON %2 "
                                       "WHEN NEW.%3 IS NOT NULL AND %4 "
                                       "BEGIN SELECT RAISE(ABORT, %5); END")
                            .arg(prefix, QLatin1String(r.table), QLatin1String(r.column), missing,
                                 quoted(r.missingParent)));
        // Same check when the child's column is changed. Both uses of %3 are filled with the
        // column name.
        triggers.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_Update BEFORE UPDATE OF %3 ON %2 "
                                       "WHEN NEW.%3 IS NOT NULL AND %4 "
                                       "BEGIN SELECT RAISE(ABORT, %5); END")
                            .arg(prefix, QLatin1String(r.table), QLatin1String(r.column), missing,
                                 quoted(r.missingParent)));
        // Fires on the parent. It refuses to change a key that child rows still name. IS NOT
        // compares NULLs too, so a change from or to NULL counts as a change.
        triggers.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_KeyChange BEFORE UPDATE OF %3 ON %2 "
                                       "WHEN OLD.%3 IS NOT NEW.%3 AND EXISTS (SELECT 1 FROM %4 WHERE %5 = "
                                       "OLD.%3) BEGIN SELECT RAISE(ABORT, %6); END")
                            .arg(prefix, QLatin1String(r.parent), QLatin1String(r.parentKey),
                                 QLatin1String(r.table), QLatin1String(r.column),
                                 quoted("A key cannot change while other rows name it.")));
    }
    return triggers;
}

// BEGIN IMMEDIATE takes the write lock before the first statement, so another connection cannot
// start writing halfway through. The statements land all together or not at all.
void runInTransaction(sqlite3* db, const QStringList& statements)
{
    run(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const QString& sql : statements)
            run(db, sql);
        run(db, QStringLiteral("COMMIT"));
    } catch (...) {
        // The rollback's own result is ignored, so the exception that caused it is the one
        // rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace

namespace Schema {

void create(sqlite3* db)
{
    // Set before the transaction, because SQLite cannot switch into WAL inside one. The mode is
    // stored in the file, so later connections use it too.
    run(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    QStringList statements;
    for (const char* sql : kSchema)
        statements.append(QString::fromUtf8(sql));
    // One transaction, so a file never holds the tables without their triggers.
    runInTransaction(db, statements + integrityTriggers());
}

// Compares names only. A trigger of the same name with a different body counts as present.
bool hasIntegrityTriggers(sqlite3* db)
{
    QStringList present;
    Statement names(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'"));
    while (names.step())
        present.append(names.columnValue(0).toString());
    const QStringList triggers = integrityTriggers();
    // Split at spaces, token 5 of "CREATE TRIGGER IF NOT EXISTS name ..." is the trigger's name.
    return std::all_of(triggers.begin(), triggers.end(), [&](const QString& sql) {
        // "CREATE TRIGGER IF NOT EXISTS name ..."
        return present.contains(sql.section(QLatin1Char(' '), 5, 5));
    });
}

// IF NOT EXISTS keeps the triggers already in the file and adds only the missing ones.
void addIntegrityTriggers(sqlite3* db)
{
    runInTransaction(db, integrityTriggers());
}

// Runs outside any transaction of its own, so each insert is committed by itself.
void addStandardRows(sqlite3* db)
{
    // The first three drive the e-mail, web and fax actions and are protected.
    static const char* const fieldTypes[]
        = { "E-mail", "Web-site", "Fax", "Mobile", "Company", "Address", "Birthday", "Position", "Comment" };
    static const std::pair<const char*, const char*> masks[] = {
        { "USA/Canada", "000-000-0000;0;_" },        { "With area code", "(000) 000-0000;0;_" },
        { "International", "+99 999 999 9999;0;_" }, { "Local 7 digits", "000-0000;0;_" },
        { "Digits only", "0000000000;0;_" },
    };
    Statement type(db, QStringLiteral("INSERT INTO Parametrs (ParamDescr, TypeID) VALUES (?, ?)"));
    // Orders follow list position, 1 to 9, so E-mail gets 1 and Comment gets 9. Each one is a
    // whole number, as the TypeID checks require.
    int order = 1;
    for (const char* name : fieldTypes) {
        type.bind(1, QString::fromUtf8(name));
        type.bind(2, order++);
        type.run();
    }
    Statement mask(db, QStringLiteral("INSERT INTO PhoneMasks (Descr, Value) VALUES (?, ?)"));
    for (const auto& [descr, value] : masks) {
        mask.bind(1, QString::fromUtf8(descr));
        mask.bind(2, QString::fromUtf8(value));
        mask.run();
    }
}

void createFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Claiming the name with O_EXCL means an existing file is never touched,
    // even one that appears between a check and the creation.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // The open fails when the name is taken, when the folder is missing or when writing is not
    // permitted. EEXIST gets its own message.
    if (fd < 0) {
        if (errno == EEXIST)
            throw UserError(QStringLiteral("The file already exists: %1").arg(path));
        throw UserError(
            QStringLiteral("Cannot create %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    }
    ::close(fd);

    sqlite3* db = nullptr;
    // No SQLITE_OPEN_CREATE, so only the file just claimed is opened. An empty file is a valid
    // empty database.
    const int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    try {
        // A failed open can still leave a handle whose error text is read here. It is closed in
        // the catch block, and closing a null handle does nothing.
        if (rc != SQLITE_OK)
            throw UserError(sqliteErrorText(db));
        create(db);
        addStandardRows(db);
    } catch (...) {
        sqlite3_close(db);
        // The -wal and -shm companions appear once WAL mode is on. They are removed with the file,
        // so a later attempt starts from nothing.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
    // Closing the last connection normally folds the WAL back into the file.
    sqlite3_close(db);
}

} // namespace Schema
