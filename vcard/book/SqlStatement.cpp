/*
 * Wraps one sqlite3 prepared statement: it binds parameters, steps the statement and reads
 * columns, and any result other than OK becomes a vcard::Error carrying the connection's message.
 */
#include "SqlStatement.h"

#include "VCardError.h"

namespace vcard {

SqlStatement::SqlStatement(sqlite3* db, const char* sql)
    : m_db(db)
{
    // When preparing fails, m_statement stays null and fail() skips the reset.
    if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
        fail();
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_statement);
}

void SqlStatement::bind(int position, const QString& text)
{
    int rc = SQLITE_OK;
    if (text.isNull()) {
        rc = sqlite3_bind_null(m_statement, position);
    } else {
        const QByteArray bytes = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since the UTF-8 buffer dies at the end of
        // this block.
        rc = sqlite3_bind_text(m_statement, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        fail();
}

void SqlStatement::bind(int position, qint64 value)
{
    if (sqlite3_bind_int64(m_statement, position, value) != SQLITE_OK)
        fail();
}

bool SqlStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other result, such as busy or a constraint failure, throws.
    fail();
}

void SqlStatement::run()
{
    step();
    reset();
}

void SqlStatement::reset()
{
    sqlite3_reset(m_statement);
    // After bindings are cleared, a reused statement binds NULL for any parameter that is not set
    // again.
    sqlite3_clear_bindings(m_statement);
}

QString SqlStatement::text(int column) const
{
    if (isNull(column))
        return {};
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    // An empty value that is not NULL stays an empty, non-null QString, which keeps NULL and ""
    // apart.
    return size == 0 ? QStringLiteral("") : QString::fromUtf8(bytes, size);
}

void SqlStatement::fail() const
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (m_statement)
        sqlite3_reset(m_statement);
    throw Error(message);
}

} // namespace vcard
