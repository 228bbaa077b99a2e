#pragma once

#include <QString>

// Every statement the wizard runs, in the form the program's database has
// always been given them. The Jet-only forms among them are translated (and
// their keys bound) by translateStatement() when they run, in one place.
namespace WizardStatements {

// quCustomers1 and quFields.
inline const QString kContacts
    = QStringLiteral("SELECT Customers.IdClient, Customers.Phone, Customers.Client\n"
                     "FROM Customers\n"
                     "ORDER BY Customers.Client;");
inline const QString kFieldTypes = QStringLiteral("SELECT Parametrs.ParamID, Parametrs.ParamDescr\n"
                                                  "FROM Parametrs\n"
                                                  "ORDER BY Parametrs.ParamDescr;\n");

// The work tables, through cmDynamic.
inline const QString kEmptyClients = QStringLiteral("DELETE ReportClients.*  FROM ReportClients;");
inline const QString kEmptyParams = QStringLiteral("DELETE ReportParams.*  FROM ReportParams;");
inline const QString kAllClients
    = QStringLiteral("INSERT INTO ReportClients ( IdClient ) SELECT Customers.IdClient FROM Customers;");
inline const QString kAllParams
    = QStringLiteral("INSERT INTO ReportParams ( ParamID ) SELECT Parametrs.ParamID FROM Parametrs;");

// One picked key, written as the original engine took it: the decimal digits
// in double quotes.
inline QString pickedClient(qint64 key)
{
    return QStringLiteral("INSERT INTO ReportClients ( IdClient ) VALUES (\"") + QString::number(key)
        + QStringLiteral("\")");
}
inline QString pickedParam(qint64 key)
{
    return QStringLiteral("INSERT INTO ReportParams ( ParamID ) VALUES (\"") + QString::number(key)
        + QStringLiteral("\")");
}

// What the export reads: the column list and the rows, a contact's rows
// together and identified by its key.
inline const QString kExportColumns = QStringLiteral("SELECT ParamDescr FROM ExportParams");
inline const QString kExportRows
    = QStringLiteral("SELECT IdClient, Client, Phone, ParamDescr, Value FROM ClientParamReport");
inline const QString kExportContactCount
    = QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT IdClient FROM ReportClients)");

} // namespace WizardStatements
