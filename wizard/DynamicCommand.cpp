/*
 * Runs one statement text at a time: translateStatement yields SQL plus values, prepared() returns
 * a cached query for that SQL, and the values are bound by position before exec.
 */
#include "DynamicCommand.h"

#include "JetSql.h"
#include "WizardError.h"

#include <QSqlDatabase>
#include <QSqlError>

DynamicCommand::DynamicCommand(const QString& connectionName)
    : m_connectionName(connectionName)
{ }

void DynamicCommand::execute(const QString& statement)
{
    const TranslatedStatement translated = translateStatement(statement);
    QSqlQuery& query = prepared(translated.sql);
    for (qsizetype i = 0; i < translated.values.size(); ++i)
        query.bindValue(int(i), translated.values.at(i));
    if (!query.exec())
        throw WizardError(query.lastError().text());
    // finish releases the executed query's result, so the cached query sits idle until its next
    // exec.
    query.finish();
}

QSqlQuery& DynamicCommand::prepared(const QString& sql)
{
    const auto found = m_prepared.find(sql);
    if (found != m_prepared.end())
        return found->second;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.prepare(sql))
        throw WizardError(query.lastError().text());
    return m_prepared.emplace(sql, std::move(query)).first->second;
}
