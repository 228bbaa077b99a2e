#pragma once

#include <QString>
#include <sqlite3.h>

namespace vcard {

// One prepared statement on a connection the caller owns, finalized with the
// object; values bound by position. Failures throw vcard::Error with the
// engine's text. The contact book's own small wrapper, so that the plug-in
// needs nothing of the program's store.
class SqlStatement
{
public:
    SqlStatement(sqlite3* db, const char* sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    void bind(int position, const QString& text); // a null QString binds NULL
    void bind(int position, qint64 value);
    bool step(); // true while a row is there
    void run(); // steps a statement without rows and resets it
    void reset();

    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    QString text(int column) const; // NULL gives a null QString
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

private:
    [[noreturn]] void fail() const;

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace vcard
