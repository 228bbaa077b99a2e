#include "WizardData.h"

#include "DynamicCommand.h"
#include "WizardError.h"
#include "WizardStatements.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace {

// Counts up for each object and never goes down, so each connection name gets its own suffix (the
// second object gets 2) and a name is never reused while another is still open.
int g_connections = 0;

// The relations the wizard reads and writes; a file without them is not a
// database of this program.
const char* const kRequiredObjects[]
    = { "Customers", "Parametrs", "ReportClients", "ReportParams", "ClientParamReport", "ExportParams" };

// The constructor's catch looks for this prefix, so that a text built here is not wrapped a second
// time.
QString cannotOpen(const QString& path, const QString& reason)
{
    return QStringLiteral("The database could not be opened: %1\n%2").arg(path, reason);
}

void runPragma(QSqlDatabase& db, const QString& pragma)
{
    QSqlQuery query(db);
    if (!query.exec(pragma))
        throw WizardError(query.lastError().text());
}

// Stops at the first name with no match in sqlite_master, compared without case, and reports that
// name to the user.
void checkSchema(QSqlDatabase& db, const QString& path)
{
    for (const char* name : kRequiredObjects) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ? COLLATE NOCASE"));
        query.addBindValue(QString::fromLatin1(name));
        if (!query.exec())
            throw WizardError(cannotOpen(path, query.lastError().text()));
        if (!query.next())
            throw WizardError(cannotOpen(
                path,
                QStringLiteral("It is not a contact database: %1 is missing.").arg(QLatin1String(name))));
    }
}

// With withDetail the columns are read as key, detail, name; without it as key, name.
std::vector<ListEntry> readEntries(const QSqlDatabase& db, const QString& sql, bool withDetail)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw WizardError(query.lastError().text());
    std::vector<ListEntry> entries;
    while (query.next()) {
        ListEntry entry;
        entry.key = query.value(0).toLongLong();
        if (withDetail) {
            entry.detail = query.value(1).toString();
            entry.name = query.value(2).toString();
        } else {
            entry.name = query.value(1).toString();
        }
        entries.push_back(std::move(entry));
    }
    // next() also returns false when a step fails, so the error is checked to tell a failure from
    // the end of the rows.
    if (query.lastError().isValid())
        throw WizardError(query.lastError().text());
    return entries;
}

} // namespace

WizardData::WizardData(const QString& databasePath)
    : m_name(QStringLiteral("Lumbrex.cnData.%1").arg(++g_connections))
{
    if (databasePath.isEmpty())
        throw WizardError(
            cannotOpen(QString(), QStringLiteral("The program did not say where its database is.")));
    const QFileInfo file(databasePath);
    if (!file.isFile())
        throw WizardError(cannotOpen(databasePath, QStringLiteral("The file does not exist.")));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // "mode=rw": an existing file only, so a wrong path never leaves an
    // empty database behind.
    db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)
                       + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    try {
        if (!db.open())
            throw WizardError(cannotOpen(databasePath, db.lastError().text()));
        runPragma(db, QStringLiteral("PRAGMA foreign_keys = ON"));
        runPragma(db, QStringLiteral("PRAGMA busy_timeout = 5000"));
        checkSchema(db, databasePath);
        runPragma(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    } catch (const WizardError& error) {
        db.close();
        // Drops this handle to the connection before removeDatabase, which Qt expects to be the
        // last user of the name.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        if (error.text().startsWith(QStringLiteral("The database could not be opened")))
            throw;
        throw WizardError(cannotOpen(databasePath, error.text()));
    }
    m_cmDynamic = std::make_unique<DynamicCommand>(m_name);
}

WizardData::~WizardData()
{
    // The command was made with this connection's name, so it is released before the connection is
    // closed.
    m_cmDynamic.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase WizardData::database() const
{
    // Passing false returns the registered connection without opening it again.
    return QSqlDatabase::database(m_name, false);
}

sqlite3* WizardData::handle() const
{
    // Gives null unless the driver hands back a raw sqlite3 pointer, for example when the driver
    // is not Qt's SQLite one.
    const QVariant handle = database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

std::vector<ListEntry> WizardData::readContacts() const
{
    return readEntries(database(), WizardStatements::kContacts, true);
}

std::vector<ListEntry> WizardData::readFieldTypes() const
{
    return readEntries(database(), WizardStatements::kFieldTypes, false);
}

void WizardData::fillWorkTables(const WorkTablePicks& picks)
{
    runInTransaction([&] {
        m_cmDynamic->execute(WizardStatements::kEmptyClients);
        m_cmDynamic->execute(WizardStatements::kEmptyParams);
        // nullopt copies all rows; an empty vector copies none, so that table stays empty.
        if (!picks.clients) {
            m_cmDynamic->execute(WizardStatements::kAllClients);
        } else {
            for (const qint64 key : *picks.clients)
                m_cmDynamic->execute(WizardStatements::pickedClient(key));
        }
        if (!picks.params) {
            m_cmDynamic->execute(WizardStatements::kAllParams);
        } else {
            for (const qint64 key : *picks.params)
                m_cmDynamic->execute(WizardStatements::pickedParam(key));
        }
    });
}

void WizardData::emptyWorkTables()
{
    runInTransaction([&] {
        m_cmDynamic->execute(WizardStatements::kEmptyClients);
        m_cmDynamic->execute(WizardStatements::kEmptyParams);
    });
}

void WizardData::runInTransaction(const std::function<void()>& work)
{
    QSqlDatabase db = database();
    if (!db.transaction())
        throw WizardError(db.lastError().text());
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // The text is taken before rollback, which could replace the last error.
        const QString text = db.lastError().text();
        db.rollback();
        throw WizardError(text);
    }
}
