/*
 * Reads every row of ClientParamReport on a named Qt SQL connection that is already open, giving
 * ReportRow values or an error text. Whenever the error is set, whether the query could not run or
 * stopped part way, the rows are empty.
 */
#include "ReportRows.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString errorText(const QSqlError& error)
{
    // Prefers the driver's own words, then Qt's text, then a fixed sentence, so a failed read
    // never leaves the error empty, which ok() would take for success.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? QStringLiteral("The report's rows could not be read.") : text;
}

} // namespace

ReportRows readReportRows(const QString& connectionName)
{
    ReportRows result;
    // false: the connection is looked up but never opened here, so an unknown or closed name is
    // reported instead.
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isValid() || !db.isOpen()) {
        result.error = QStringLiteral("The report's database connection is not open.");
        return result;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT IdClient, Client, Phone, ParamDescr, Value FROM ClientParamReport"))) {
        result.error = errorText(query.lastError());
        return result;
    }
    while (query.next()) {
        // The column indices follow the SELECT: 0 is IdClient as a 64-bit key, and the rest are
        // text.
        result.rows.push_back({ query.value(0).toLongLong(), query.value(1).toString(),
                                query.value(2).toString(), query.value(3).toString(),
                                query.value(4).toString() });
    }
    // A read that stops part way is a failure too, not a shorter report.
    if (query.lastError().isValid()) {
        result.rows.clear();
        result.error = errorText(query.lastError());
    }
    return result;
}
