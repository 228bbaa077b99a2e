/*
 * Builds contact-book files and vCard files inside one temporary folder that the fixture owns, and
 * turns a book's tables into lines of text so that two books can be compared as plain string
 * lists. newBook and writeFile build their paths through path(), so the files they make sit in
 * that folder and go when the fixture is destroyed. rows and tables are static: they open any book
 * by its path and need no fixture.
 */
#include "BookFixture.h"

#include "Schema.h"

#include <QFile>
#include <sqlite3.h>

BookFixture::BookFixture() = default;

QString BookFixture::newBook(const QString& name)
{
    const QString file = path(name);
    Schema::createFile(file);
    return file;
}

QString BookFixture::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString file = path(name);
    QFile out(file);
    // An empty path tells the caller the write failed. That happens when the file cannot be
    // opened, and also when fewer bytes were written than given, so a short write never passes as
    // a written file.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    return file;
}

QStringList BookFixture::rows(const QString& bookPath, const QString& sql)
{
    QStringList result;
    sqlite3* db = nullptr;
    // The book is opened read-only, so reading its tables for a comparison cannot change the book
    // under test.
    sqlite3_open_v2(QFile::encodeName(bookPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    // A query that does not prepare becomes an "error: ..." line in the result rather than a
    // failure, so a comparison of two books still shows it. The statement stays null then, and the
    // loop below never steps.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        result += QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            // NULL is written bare and every other value is quoted, so a missing value and the
            // text NULL give different cells (NULL against 'NULL'). Numbers are read as text too,
            // so 11 becomes '11'.
            if (sqlite3_column_type(statement, c) == SQLITE_NULL)
                cells += QStringLiteral("NULL");
            else
                cells += QLatin1Char('\'')
                    + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                        sqlite3_column_bytes(statement, c))
                    + QLatin1Char('\'');
        }
        // Each row becomes one line with its cells joined by '|': a row with 2 and Anna becomes
        // '2'|'Anna'.
        result += cells.join(QLatin1Char('|'));
    }
    // Both calls accept a null handle, so this cleanup also runs when prepare failed.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

QStringList BookFixture::tables(const QString& bookPath)
{
    QStringList all;
    // Each query puts the table's name first, so rows from different tables can never equal each
    // other. The ORDER BY clauses fix the row order, so equal books give equal lists.
    const char* const queries[] = {
        "SELECT 'Customers', IdClient, Client, Phone FROM Customers ORDER BY IdClient",
        "SELECT 'Parametrs', ParamID, ParamDescr, TypeID FROM Parametrs ORDER BY ParamID",
        "SELECT 'ClientParam', IdClient, ParamID, Value FROM ClientParam ORDER BY IdClient, rowid",
        "SELECT 'CallHistory', IdClient, Date, CallDescr FROM CallHistory ORDER BY IdClient, CallID",
        "SELECT 'PhoneMasks', KodMask, Descr, Value FROM PhoneMasks ORDER BY KodMask",
        "SELECT 'ReportClients', * FROM ReportClients",
        "SELECT 'ReportParams', * FROM ReportParams",
        // Anything another part of the program adds later is compared too.
        "SELECT 'tables', name FROM sqlite_master WHERE type = 'table' ORDER BY name",
    };
    for (const char* sql : queries)
        all += rows(bookPath, QString::fromUtf8(sql));
    return all;
}
