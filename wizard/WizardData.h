#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
class DynamicCommand;

// One line the wizard can pick: a contact (key IdClient, name Client, detail
// Phone) or a field type (key ParamID, name ParamDescr, no detail).
struct ListEntry
{
    qint64 key = 0;
    QString name;
    QString detail;
};

// What goes into the work tables: all rows (nullopt) or exactly these keys,
// in this order.
struct WorkTablePicks
{
    std::optional<std::vector<qint64>> clients;
    std::optional<std::vector<qint64>> params;
};

// The wizard's own connection cnData to the program's database file, never
// the program's, and everything the wizard reads and writes through it: the
// contact and field-type lists, the work tables ReportClients and
// ReportParams (through cmDynamic). The connection is a Qt SQL connection
// under a name of its own, opened when the object is made and removed when it
// goes. UI thread only.
class WizardData
{
public:
    // Opens an existing database file (never creates one), with foreign keys
    // on and a busy timeout so the program's writes are waited for. Throws
    // WizardError with a text for the user when the file cannot be used.
    explicit WizardData(const QString& databasePath);
    ~WizardData();
    WizardData(const WizardData&) = delete;
    WizardData& operator=(const WizardData&) = delete;

    const QString& connectionName() const { return m_name; }
    QSqlDatabase database() const;
    // The SQLite connection under cnData, for the export's bulk reads.
    sqlite3* handle() const;

    // quCustomers1 and quFields, in their query order. Throw WizardError.
    std::vector<ListEntry> readContacts() const;
    std::vector<ListEntry> readFieldTypes() const;

    // Empties both work tables and puts the picks in, as one transaction:
    // on failure (WizardError) the tables are as they were before.
    void fillWorkTables(const WorkTablePicks& picks);
    // Empties both work tables. Throws WizardError.
    void emptyWorkTables();

private:
    void runInTransaction(const std::function<void()>& work);

    QString m_name;
    std::unique_ptr<DynamicCommand> m_cmDynamic;
};
