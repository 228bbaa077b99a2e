/*
 * Sets up the program's data module: one connection and five datasets, each wrapped in a
 * DataSource, with their statements, field definitions and event hooks. connectTo opens the
 * connection and openDatasets then opens the datasets through it. Each data change on the contact
 * list re-queries the current contact's field list by its IdClient, and call notes are tied to the
 * contact list through IdClient. Delete and rename hooks guard the protected field types.
 * refreshDatasets re-reads everything and finds the current field value again.
 */
#include "TdbTesmora.h"

#include "Clock.h"
#include "Guard.h"
#include "Messages.h"

// Shown both when deleting a protected field type and when renaming one.
const QString TdbTesmora::kProtectedFieldMessage
    = QStringLiteral("It is a protected field. You must not to edit or delete this field.");

// The order matters here: statements and fields are defined before the hooks are attached. The
// ParamDescr handler at the end needs that field to exist already, and defineFields is what adds
// it.
TdbTesmora::TdbTesmora(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dbTesmora"));
    cnTesmora.setObjectName(QStringLiteral("cnTesmora"));
    taCustomers.setObjectName(QStringLiteral("taCustomers"));
    quClientParams.setObjectName(QStringLiteral("quClientParams"));
    taParams.setObjectName(QStringLiteral("taParams"));
    quHistory.setObjectName(QStringLiteral("quHistory"));
    quMasks.setObjectName(QStringLiteral("quMasks"));
    dsCustomers.setObjectName(QStringLiteral("dsCustomers"));
    dsClientParams.setObjectName(QStringLiteral("dsClientParams"));
    dsParams.setObjectName(QStringLiteral("dsParams"));
    dsHistory.setObjectName(QStringLiteral("dsHistory"));
    dsMasks.setObjectName(QStringLiteral("dsMasks"));

    taCustomers.setSql(QStringLiteral("SELECT Customers.IdClient, Customers.Phone, Customers.Client\n"
                                      "FROM Customers\n"
                                      "ORDER BY Customers.Client;"));
    // :IdClient is bound in RequeryContactFields. openDatasets replaces this statement with the
    // sort state's statement.
    quClientParams.setSql(QStringLiteral(
        "SELECT ClientParam.IdClient, ClientParam.ParamID, ClientParam.Value, Parametrs.ParamDescr, "
        "Parametrs.TypeID\n"
        "FROM Parametrs INNER JOIN ClientParam ON Parametrs.ParamID = ClientParam.ParamID\n"
        "WHERE (((ClientParam.IdClient)=:IdClient))\n"
        "ORDER BY Parametrs.ParamDescr;"));
    taParams.setTableName(QStringLiteral("Parametrs"));
    quHistory.setSql(QStringLiteral("SELECT *\n"
                                    "FROM CallHistory\n"
                                    "WHERE (((CallHistory.IdClient)=:IdClient))\n"
                                    "ORDER BY CallHistory.Date DESC;"));
    // Call notes follow the contact list through IdClient. The contact's fields do not: they are
    // re-queried by hand in dsCustomersDataChange.
    quHistory.setMasterSource(&dsCustomers, QStringLiteral("IdClient"), QStringLiteral("IdClient"));
    quMasks.setSql(QStringLiteral("SELECT *\n"
                                  "FROM PhoneMasks;"));
    defineFields();

    // Each dataChange from the contact list re-queries the field list for the contact now current.
    connect(&dsCustomers, &DataSource::dataChange, this, &TdbTesmora::dsCustomersDataChange);
    quHistory.events().afterInsert = [this](Dataset& dataset) { quHistoryAfterInsert(dataset); };
    quHistory.events().calcFields = [this](Dataset::CalcRow& row) { quHistoryCalcFields(row); };
    taParams.events().beforeDelete = [this](Dataset& dataset) { taParamsBeforeDelete(dataset); };
    taParams.fieldByName(QStringLiteral("ParamDescr"))
        .setSetTextHandler(
            [this](Field& field, const QString& text) { taParamsParamDescrSetText(field, text); });
}

TdbTesmora::~TdbTesmora()
{
    // The datasets go before the connection they read through.
    disconnect(&dsCustomers, nullptr, this, nullptr);
}

// The ParamDescr lookup resolves ParamID through taParams rows, so the property names in the field
// list are only as complete as taParams is when it is read.
void TdbTesmora::defineFields()
{
    taCustomers.addDataField(QStringLiteral("IdClient"), FieldType::AutoIncrement).setVisible(false);
    taCustomers.addDataField(QStringLiteral("Phone"), FieldType::Text, 20);
    taCustomers.addDataField(QStringLiteral("Client"), FieldType::Text, 50)
        .setLabel(QStringLiteral("Name"))
        .setDisplayWidth(32);

    // TypeID is read-only in the field list because it comes from the joined Parametrs row, not
    // from ClientParam.
    quClientParams.addDataField(QStringLiteral("TypeID"), FieldType::Integer)
        .setLabel(QStringLiteral(" "))
        .setDisplayWidth(3)
        .setReadOnly(true);
    quClientParams.addDataField(QStringLiteral("IdClient"), FieldType::Integer).setVisible(false);
    quClientParams.addDataField(QStringLiteral("ParamID"), FieldType::Integer).setVisible(false);
    quClientParams
        .addLookupField(
            QStringLiteral("ParamDescr"),
            { QStringLiteral("ParamID"), &taParams, QStringLiteral("ParamID"), QStringLiteral("ParamDescr") },
            50)
        .setLabel(QStringLiteral("Property"))
        .setDisplayWidth(14);
    quClientParams.addDataField(QStringLiteral("Value"), FieldType::Text, 255).setDisplayWidth(27);

    taParams.addDataField(QStringLiteral("ParamID"), FieldType::AutoIncrement).setVisible(false);
    taParams.addDataField(QStringLiteral("ParamDescr"), FieldType::Text, 50)
        .setLabel(QStringLiteral("Property"))
        .setDisplayWidth(30);
    taParams.addDataField(QStringLiteral("TypeID"), FieldType::Integer)
        .setLabel(QStringLiteral("Order"))
        .setDisplayWidth(6)
        .setRequired(true);

    quHistory.addDataField(QStringLiteral("CallID"), FieldType::AutoIncrement);
    quHistory.addDataField(QStringLiteral("IdClient"), FieldType::Integer);
    quHistory.addDataField(QStringLiteral("Date"), FieldType::DateTime);
    quHistory.addDataField(QStringLiteral("CallDescr"), FieldType::Text, 255);
    // These two have no column in CallHistory; quHistoryCalcFields fills them from Date for each
    // row.
    quHistory.addCalculatedField(QStringLiteral("Time"), FieldType::Time);
    quHistory.addCalculatedField(QStringLiteral("Date2"), FieldType::Date);

    quMasks.addDataField(QStringLiteral("KodMask"), FieldType::AutoIncrement).setVisible(false);
    quMasks.addDataField(QStringLiteral("Descr"), FieldType::Text, 20)
        .setLabel(QStringLiteral("Description"));
    quMasks.addDataField(QStringLiteral("Value"), FieldType::Text, 25).setDisplayWidth(20);
}

// Case counts: "fax" or "E-Mail" is not protected and can be renamed or deleted.
bool TdbTesmora::isProtectedFieldName(const QString& name)
{
    return name == QLatin1String("E-mail") || name == QLatin1String("Web-site")
        || name == QLatin1String("Fax");
}

// When already connected, every dataset is closed before the connection, so none is left reading
// through a connection that has gone away.
void TdbTesmora::connectTo(const QString& connectionString)
{
    if (cnTesmora.isOpen()) {
        for (Dataset* dataset : { &taCustomers, &quClientParams, &taParams, &quHistory, &quMasks })
            dataset->close();
        cnTesmora.close();
    }
    cnTesmora.setConnectionString(connectionString);
    cnTesmora.open();
}

// Masks, field types and notes are opened only when closed. The contact list and field list are
// always reopened, because their statements come from the sort state. taParams opens before the
// field list so the ParamDescr lookup has rows.
void TdbTesmora::openDatasets(const SortState& sort)
{
    if (!quMasks.isOpen())
        quMasks.open();
    if (!taParams.isOpen())
        taParams.open();
    if (!quHistory.isOpen())
        quHistory.open();
    setContactsStatement(sort.contactsStatement());
    setContactInfoStatement(sort.contactInfoStatement());
}

void TdbTesmora::setContactsStatement(const QString& sql)
{
    taCustomers.close();
    taCustomers.setSql(sql);
    taCustomers.open();
}

void TdbTesmora::setContactInfoStatement(const QString& sql)
{
    quClientParams.close();
    quClientParams.setSql(sql);
    RequeryContactFields();
}

// The key is read from the current contact row. An empty or closed contact list yields a null key,
// which is bound as 0.
void TdbTesmora::RequeryContactFields()
{
    quClientParams.close();
    const QVariant key = taCustomers.isOpen() && !taCustomers.isEmpty()
        ? taCustomers.fieldByName(QStringLiteral("IdClient")).value()
        : QVariant();
    // No key (a contact being inserted, or no contact) matches no field value.
    quClientParams.setParameter(QStringLiteral("IdClient"), key.isNull() ? 0 : key.toLongLong());
    quClientParams.open();
    // Set after every opening, so edits made in the joined field list go to ClientParam.
    quClientParams.setUpdateTable(QStringLiteral("ClientParam"));
}

void TdbTesmora::refreshDatasets()
{
    // A refreshed contact list reopens the contact's fields on their first
    // row (rule 1), so the current field value is found again afterwards by
    // its field type and value (a contact may hold a type more than once).
    const int typeColumn = quClientParams.fieldIndex(QStringLiteral("ParamID"));
    const int valueColumn = quClientParams.fieldIndex(QStringLiteral("Value"));
    const bool onField = quClientParams.isOpen() && !quClientParams.isEmpty();
    const QVariant fieldType
        = onField ? quClientParams.value(quClientParams.currentRow(), typeColumn) : QVariant();
    const QVariant fieldValue
        = onField ? quClientParams.value(quClientParams.currentRow(), valueColumn) : QVariant();

    // Refreshing taCustomers raises the contact list's data change, which reopens the field list
    // on its first row. That is why the position is restored by searching below rather than kept.
    for (Dataset* dataset : { &quMasks, &taParams, &taCustomers, &quHistory }) {
        if (dataset->isOpen())
            dataset->refresh();
    }
    // There is nothing to restore when no field value was current.
    if (!quClientParams.isOpen() || !onField)
        return;
    // With no contact list open, nothing has reopened the field list, so it is re-read here
    // directly.
    if (!taCustomers.isOpen())
        quClientParams.refresh();
    // An exact match of type and value wins. Failing that, the first row of the same type is used,
    // and failing both the list stays on its first row. Example: rows Mobile "111" and Mobile
    // "222", with "222" current; if another connection changed it to "333", the cursor lands on
    // Mobile "111".
    int sameType = -1;
    for (int row = 0; row < quClientParams.recordCount(); ++row) {
        if (quClientParams.value(row, typeColumn) != fieldType)
            continue;
        if (quClientParams.value(row, valueColumn) == fieldValue) {
            quClientParams.moveTo(row);
            return;
        }
        if (sameType < 0)
            sameType = row;
    }
    if (sameType >= 0)
        quClientParams.moveTo(sameType);
}

void TdbTesmora::setPhoneMask(const QString& mask)
{
    taCustomers.fieldByName(QStringLiteral("Phone")).setEditMask(mask);
}

void TdbTesmora::dsCustomersDataChange(int)
{
    // A failure is the user's to see; the field list then stays closed until
    // the next successful reopening.
    guarded([this] { RequeryContactFields(); });
}

void TdbTesmora::quHistoryAfterInsert(Dataset& dataset)
{
    // Only new notes get the stamp; editing a note leaves its Date as it was.
    dataset.fieldByName(QStringLiteral("Date")).setValue(appClock().now());
}

// Runs for each row read, so a note with a null or unreadable Date still shows a time and a date.
void TdbTesmora::quHistoryCalcFields(Dataset::CalcRow& row)
{
    const QDateTime stamp = row.value(QStringLiteral("Date")).toDateTime();
    if (stamp.isValid()) {
        row.setValue(QStringLiteral("Time"), stamp.time());
        row.setValue(QStringLiteral("Date2"), stamp.date());
    } else {
        // The zero point of the date and time scale.
        row.setValue(QStringLiteral("Time"), QTime(0, 0));
        row.setValue(QStringLiteral("Date2"), QDate(1899, 12, 30));
    }
}

// The message is shown before the throw because OperationAborted ends the delete and leaves the
// row in place.
void TdbTesmora::taParamsBeforeDelete(Dataset& dataset)
{
    if (isProtectedFieldName(dataset.fieldByName(QStringLiteral("ParamDescr")).asString())) {
        messages().showMessage(kProtectedFieldMessage);
        throw OperationAborted();
    }
}

// A refused rename keeps the old text. Renaming "Fax" to anything is refused, while renaming
// another type to "Fax" is accepted.
void TdbTesmora::taParamsParamDescrSetText(Field& field, const QString& text)
{
    // The name being replaced decides, never the new one.
    if (isProtectedFieldName(field.asString())) {
        messages().showMessage(kProtectedFieldMessage);
        return;
    }
    field.setValue(text);
}
