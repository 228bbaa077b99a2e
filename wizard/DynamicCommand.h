#pragma once

#include <QSqlQuery>
#include <QString>
#include <unordered_map>

class QSqlDatabase;

// cmDynamic: runs one statement text at a time, without a result. Texts in
// the original engine's forms are translated first (JetSql), and the keys
// that translation lifts out of them are bound, never pasted into SQL. A
// translated statement is prepared once and reused, so a long run of
// single-key inserts parses only one statement. Belongs to one connection;
// UI thread only.
class DynamicCommand
{
public:
    explicit DynamicCommand(const QString& connectionName);

    // Throws WizardError with the engine's text when the statement fails.
    void execute(const QString& statement);
    // Drops the prepared statements (before the connection closes).
    void clear() { m_prepared.clear(); }

private:
    QSqlQuery& prepared(const QString& sql);

    QString m_connectionName;
    std::unordered_map<QString, QSqlQuery> m_prepared;
};
