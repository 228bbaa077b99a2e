/*
 * Runs Dataset against a TestDatabase seeded with three contacts, reached through a Connection
 * that init opens. Each test builds its own Dataset over that shared connection, gives it SQL or a
 * table name, and opens it. It then drives navigation, editing, posting, filtering and field
 * checks, and compares what the Dataset shows with rows read directly through m_db. QtTest calls
 * init before and cleanup after every test function, so each test starts from a newly made
 * TestDatabase holding the same three rows. UserError texts are compared exactly, so the wording
 * of those messages is part of what these tests hold fixed.
 */
#include "Connection.h"
#include "DataSource.h"
#include "Dataset.h"
#include "FakeMessages.h"
#include "TestDatabase.h"
#include "UserError.h"

#include <QSignalSpy>
#include <QTest>

// The dataset over real SQLite files: states, changes, refresh, filter and
// the join whose changes go to one table.
class TestDataset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensWholeResultOnFirstRow();
    void navigatesWithinRows();
    void insertPostKnowsKeyAtOnce();
    void editPostWritesOnlyChangedRow();
    void cancelRestoresRowAndDropsInsert();
    void removeDeletesRowAndKeepsPosition();
    void refreshSeesOtherConnectionAndKeepsRow();
    // QtTest runs filter once for each row that filter_data adds, with that row's columns fetched
    // through QFETCH.
    void filter_data();
    void filter();
    void filterSurvivesStatementChange();
    void filterPostsPendingEdit();
    void joinChangesGoToUniqueTableOnly();
    void joinInsertAndDeleteTouchClientParamOnly();
    void lookupShowsAndChoosesByName();
    void overLongValueRefusedRowKeptInEditing();
    void requiredAndIntegerChecks_data();
    void requiredAndIntegerChecks();
    void maskedField_data();
    void maskedField();
    void beforeDeleteRefusalKeepsRow();
    void dataChangeFiresForEveryCause();
    void postedNewRowStandsLastUntilReread_data();
    void postedNewRowStandsLastUntilReread();
    void writeOfRowChangedElsewhereIsRefused_data();
    void writeOfRowChangedElsewhereIsRefused();
    void controlCharactersRefused_data();
    void controlCharactersRefused();

private:
    // Collects the Client value of every row in the dataset's current order. Under a filter it
    // holds only the rows that pass, because recordCount counts only those.
    QStringList names(const Dataset& dataset) const;
    // Opens the contact's field values with their changes going to ClientParam.
    static void openFieldsOf(Dataset& fields, qint64 contact);
    // The database outlives the connection; cleanup releases them in the opposite order.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_connection;
    FakeMessages m_messages;
};

// Sorted by Client, so the dataset's first row is Abbot Anna even though Crab Cakes was added
// first.
static const QString kContacts
    = QStringLiteral("SELECT Customers.IdClient, Customers.Phone, Customers.Client "
                     "FROM Customers ORDER BY Customers.Client;");
// Each result row is one ClientParam value joined to its Parametrs description. The named
// :IdClient must be bound with setParameter before open, and the rows come out sorted by
// description.
static const QString kFields = QStringLiteral(
    "SELECT ClientParam.IdClient, ClientParam.ParamID, ClientParam.Value, Parametrs.ParamDescr, "
    "Parametrs.TypeID FROM Parametrs INNER JOIN ClientParam ON Parametrs.ParamID = ClientParam.ParamID "
    "WHERE (((ClientParam.IdClient)=:IdClient)) ORDER BY Parametrs.ParamDescr");

void TestDataset::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    // Insertion order matters: later tests assume Crab Cakes has key 1 and Abbot Anna key 2, which
    // is why controlCharactersRefused reads IdClient = 2 to find Abbot Anna.
    m_db->addContact(QStringLiteral("Crab Cakes"), QStringLiteral("5550001111"));
    m_db->addContact(QStringLiteral("Abbot Anna"), QStringLiteral("5550002222"));
    m_db->addContact(QStringLiteral("Zeta Zoe"), QStringLiteral("5550003333"));
    m_connection = std::make_unique<Connection>();
    m_connection->setConnectionString(m_db->connectionString());
    m_connection->open();
    // Clears the fake messages so nothing recorded by an earlier test carries over.
    m_messages.clear();
}

void TestDataset::cleanup()
{
    // The connection goes first, so it is closed before the database it points at is destroyed.
    m_connection.reset();
    m_db.reset();
}

QStringList TestDataset::names(const Dataset& dataset) const
{
    QStringList result;
    // The column index is looked up once and rows are then read by number, so the loop costs one
    // name lookup in all.
    const int client = dataset.fieldIndex(QStringLiteral("Client"));
    for (int row = 0; row < dataset.recordCount(); ++row)
        result.append(dataset.value(row, client).toString());
    return result;
}

void TestDataset::openFieldsOf(Dataset& fields, qint64 contact)
{
    fields.setSql(kFields);
    // The parameter is bound before open so the statement's :IdClient has a value when the rows
    // are read. The update table is named after open, the same order lookupShowsAndChoosesByName
    // uses.
    fields.setParameter(QStringLiteral("IdClient"), contact);
    fields.open();
    fields.setUpdateTable(QStringLiteral("ClientParam"));
}

void TestDataset::opensWholeResultOnFirstRow()
{
    Dataset contacts(*m_connection);
    // A new dataset starts Inactive, before any SQL is given.
    QCOMPARE(contacts.state(), Dataset::State::Inactive);
    contacts.setSql(kContacts);
    contacts.open();
    QCOMPARE(contacts.state(), Dataset::State::Browse);
    QCOMPARE(contacts.recordCount(), 3);
    QCOMPARE(contacts.currentRow(), 0);
    QCOMPARE(names(contacts), QStringList({ "Abbot Anna", "Crab Cakes", "Zeta Zoe" }));
    // Without field definitions every column is a field, typed from the table.
    QCOMPARE(contacts.fieldCount(), 3);
    // No addDataField calls were made, so the key's AutoIncrement type and the 50-character size
    // of Client both come from the table's own definition.
    QCOMPARE(contacts.fieldByName(QStringLiteral("IdClient")).type(), FieldType::AutoIncrement);
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).size(), 50);
    QVERIFY(contacts.canModify());
    contacts.close();
    // Closing drops all rows as well as the state, as the zero recordCount on the next line shows.
    QCOMPARE(contacts.state(), Dataset::State::Inactive);
    QCOMPARE(contacts.recordCount(), 0);
    // Moving on a closed dataset raises UserError rather than doing nothing.
    QVERIFY_THROWS_EXCEPTION(UserError, contacts.next());
}

void TestDataset::navigatesWithinRows()
{
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    contacts.open();
    QVERIFY(contacts.atFirst());
    QVERIFY(!contacts.atLast());
    // prior on the first row leaves it in place: no wrap to the end and no exception.
    contacts.prior();
    QCOMPARE(contacts.currentRow(), 0);
    contacts.last();
    QCOMPARE(contacts.currentRow(), 2);
    QVERIFY(contacts.atLast());
    // next on the last row likewise stays on row 2.
    contacts.next();
    QCOMPARE(contacts.currentRow(), 2);
    contacts.prior();
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Crab Cakes"));
    // A successful locate moves the current row. Zeta Zoe is at index 2 in the sorted order.
    QVERIFY(contacts.locate(QStringLiteral("Client"), QStringLiteral("Zeta Zoe")));
    QCOMPARE(contacts.currentRow(), 2);
    // A failed locate returns false. Where the current row ends up afterwards is not checked here.
    QVERIFY(!contacts.locate(QStringLiteral("Client"), QStringLiteral("Nobody")));
}

void TestDataset::insertPostKnowsKeyAtOnce()
{
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    contacts.open();
    contacts.next();
    // insert places the new row at the current index, pushing Crab Cakes from index 1 to 2. The
    // count becomes 4 before anything is written.
    contacts.insert();
    QCOMPARE(contacts.state(), Dataset::State::Insert);
    QCOMPARE(contacts.recordCount(), 4);
    QCOMPARE(contacts.currentRow(), 1); // before the row that was current
    QVERIFY(contacts.fieldByName(QStringLiteral("IdClient")).isNull());
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("New Person"));
    // Posting writes the row and at once fills IdClient with the key the table assigned, with no
    // refresh needed.
    contacts.post();
    QCOMPARE(contacts.state(), Dataset::State::Browse);
    const qint64 key = contacts.fieldByName(QStringLiteral("IdClient")).asInteger();
    QVERIFY(key > 0);
    QCOMPARE(
        m_db->scalar(QStringLiteral("SELECT Client FROM Customers WHERE IdClient = ?"), { key }).toString(),
        QStringLiteral("New Person"));

    // Keys are never reused, even after the last row is deleted.
    contacts.remove();
    // Unlike insert, append adds the new row at the end. After the remove above, the key just
    // assigned was the highest, so a new key greater than it shows it was not handed out again.
    contacts.append();
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("After"));
    contacts.post();
    QVERIFY(contacts.fieldByName(QStringLiteral("IdClient")).asInteger() > key);
}

void TestDataset::editPostWritesOnlyChangedRow()
{
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    contacts.open();
    Field& phone = contacts.fieldByName(QStringLiteral("Phone"));
    // Assigning a value while in Browse moves the dataset into Edit without a call to edit().
    phone.setValue(QStringLiteral("1234567890")); // starts editing by itself
    QCOMPARE(contacts.state(), Dataset::State::Edit);
    QVERIFY(contacts.isModified());
    QCOMPARE(phone.asString(), QStringLiteral("1234567890"));
    contacts.post();
    // Read by key, only Abbot Anna (key 2, yet row 0 in the dataset's sorted order) shows the new
    // phone. The other two rows keep their seeded numbers.
    QCOMPARE(m_db->rows(QStringLiteral("SELECT Client, Phone FROM Customers ORDER BY IdClient")),
             QList<QVariantList>({ { QStringLiteral("Crab Cakes"), QStringLiteral("5550001111") },
                                   { QStringLiteral("Abbot Anna"), QStringLiteral("1234567890") },
                                   { QStringLiteral("Zeta Zoe"), QStringLiteral("5550003333") } }));
}

void TestDataset::cancelRestoresRowAndDropsInsert()
{
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    contacts.open();
    contacts.edit();
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("Changed"));
    // Cancelling an edit puts back the values the row had when editing began.
    contacts.cancel();
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Abbot Anna"));
    contacts.last();
    contacts.insert();
    // Cancelling an insert removes the blank row again. The current row returns to Zeta Zoe, the
    // row that was current before insert, and the table still holds 3 rows.
    contacts.cancel();
    QCOMPARE(contacts.recordCount(), 3);
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Zeta Zoe"));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Customers")).toInt(), 3);
}

void TestDataset::removeDeletesRowAndKeepsPosition()
{
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    contacts.open();
    contacts.next();
    // Removing Crab Cakes at index 1 leaves the position at 1, which now holds Zeta Zoe.
    contacts.remove();
    QCOMPARE(names(contacts), QStringList({ "Abbot Anna", "Zeta Zoe" }));
    QCOMPARE(contacts.currentRow(), 1);
    // Removing the last row moves the position back one, to the new last row at 0.
    contacts.remove();
    QCOMPARE(contacts.currentRow(), 0);
    contacts.remove();
    // With no rows left the position is -1, and another remove raises UserError instead of
    // deleting anything.
    QVERIFY(contacts.isEmpty());
    QCOMPARE(contacts.currentRow(), -1);
    QVERIFY_THROWS_EXCEPTION(UserError, contacts.remove());
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Customers")).toInt(), 0);
}

void TestDataset::refreshSeesOtherConnectionAndKeepsRow()
{
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    contacts.open();
    contacts.locate(QStringLiteral("Client"), QStringLiteral("Crab Cakes"));
    // These changes go through m_db, not through the dataset's connection. Aaron First sorts
    // first, so after the refresh Crab Cakes moves from index 1 to 2.
    m_db->addContact(QStringLiteral("Aaron First"), QStringLiteral("1"));
    m_db->exec(QStringLiteral("UPDATE Customers SET Phone = '999' WHERE Client = 'Crab Cakes'"));
    // refresh rereads the rows and stays on the same record rather than the same index. It also
    // shows the phone that was written elsewhere.
    contacts.refresh();
    QCOMPARE(contacts.recordCount(), 4);
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Crab Cakes"));
    QCOMPARE(contacts.fieldByName(QStringLiteral("Phone")).asString(), QStringLiteral("999"));
    QCOMPARE(contacts.currentRow(), 2);
}

void TestDataset::filter_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("expected");
    // Matching ignores case. a_b corp does not match because the underscore is taken literally,
    // not as one wildcard character.
    QTest::newRow("contains any case")
        << "Client LIKE '*AB*'" << QStringList { "Abbot Anna", "Crab Cakes", "ÉLODIE ab" };
    // Case folding reaches beyond ASCII: the lower-case élo matches the capital É.
    QTest::newRow("unicode case") << "Client LIKE '*élo*'" << QStringList { "ÉLODIE ab" };
    QTest::newRow("no match") << "Client LIKE '*xyz*'" << QStringList {};
    // The inner quote is matched as a literal character, so the pattern finds o'brien.
    QTest::newRow("quote literal") << "Client LIKE '*O'BR*'" << QStringList { "o'brien" };
    QTest::newRow("percent literal") << "Client LIKE '*100%*'" << QStringList { "100% Pure" };
    QTest::newRow("underscore literal") << "Client LIKE '*a_b*'" << QStringList { "a_b corp" };
    // Only the outer asterisks act as wildcards. If the inner one did too, Crab Cakes (r followed
    // later by s) would match; only the literal text r*s in Star*s does.
    QTest::newRow("asterisk literal") << "Client LIKE '*r*s*'" << QStringList { "Star*s" };
    QTest::newRow("phone digits") << "Phone LIKE '*0002*'" << QStringList { "Abbot Anna" };
    // The expected order is that of kContacts' ORDER BY on this data: digits, then capitals, then
    // lower case, with É last.
    QTest::newRow("empty text matches all")
        << "Client LIKE '**'" << QStringList { "100% Pure", "Abbot Anna", "Crab Cakes", "Star*s",
                                               "Zeta Zoe",  "a_b corp",   "o'brien",    "ÉLODIE ab" };
}

void TestDataset::filter()
{
    QFETCH(QString, expression);
    QFETCH(QStringList, expected);
    // The names are stored as UTF-8 literals and converted with fromUtf8 so É survives.
    for (const char* name : { "ÉLODIE ab", "o'brien", "100% Pure", "a_b corp", "Star*s", "arbs" })
        m_db->addContact(QString::fromUtf8(name), QStringLiteral("1"));
    // arbs is deleted again before the dataset opens, so it is absent from every expected list.
    m_db->exec(QStringLiteral("DELETE FROM Customers WHERE Client = 'arbs'"));
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    contacts.open();
    // Filtering starts from the last row to show that turning the filter on resets the position.
    contacts.last();
    contacts.setFilter(expression);
    contacts.setFiltered(true);
    QCOMPARE(names(contacts), expected);
    // After filtering, the position is the first passing row, or -1 when nothing passes.
    QCOMPARE(contacts.currentRow(), expected.isEmpty() ? -1 : 0);
    contacts.setFiltered(false);
    // 3 seeded contacts plus the 5 added ones still in the table make 8. Turning the filter off
    // returns to row 0, not to the row that was last current.
    QCOMPARE(contacts.recordCount(), 8);
    QCOMPARE(contacts.currentRow(), 0);
}

void TestDataset::filterSurvivesStatementChange()
{
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    contacts.open();
    contacts.setFilter(QStringLiteral("Client LIKE '*a*'"));
    contacts.setFiltered(true);
    // The filter text and the filtered flag outlive close, setSql and a second open. On reopening,
    // '*a*' lets all three rows through in the new descending order.
    contacts.close();
    contacts.setSql(
        QStringLiteral("SELECT Customers.IdClient, Customers.Phone, Customers.Client FROM Customers "
                       "ORDER BY Customers.Client Desc"));
    contacts.open();
    QCOMPARE(names(contacts), QStringList({ "Zeta Zoe", "Crab Cakes", "Abbot Anna" }));
    // While the dataset is filtered, a new filter text takes effect at once, with no further
    // setFiltered call.
    contacts.setFilter(QStringLiteral("Client LIKE '*zo*'"));
    QCOMPARE(names(contacts), QStringList({ "Zeta Zoe" }));
}

void TestDataset::filterPostsPendingEdit()
{
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    contacts.open();
    // The dataset is now in Edit on Abbot Anna with an unposted name.
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("Abbot Changed"));
    contacts.setFilter(QStringLiteral("Client LIKE '*zoe*'"));
    // Turning the filter on posts the pending edit first. The dataset ends in Browse and the table
    // holds the changed name.
    contacts.setFiltered(true);
    QCOMPARE(contacts.state(), Dataset::State::Browse);
    QCOMPARE(
        m_db->scalar(QStringLiteral("SELECT count(*) FROM Customers WHERE Client = 'Abbot Changed'")).toInt(),
        1);
}

void TestDataset::joinChangesGoToUniqueTableOnly()
{
    const qint64 crab = 1;
    m_db->addValue(crab, QStringLiteral("E-mail"), QStringLiteral("crab@example.com"));
    m_db->addValue(crab, QStringLiteral("Fax"), QStringLiteral("5551234"));
    Dataset fields(*m_connection);
    openFieldsOf(fields, crab);
    QCOMPARE(fields.recordCount(), 2);
    // E-mail comes before Fax in the description order, so it is the current row.
    QCOMPARE(fields.fieldByName(QStringLiteral("ParamDescr")).asString(), QStringLiteral("E-mail"));
    fields.fieldByName(QStringLiteral("Value")).setValue(QStringLiteral("new@example.com"));
    // ParamDescr belongs to Parametrs, not the update table, so this change stays in the dataset
    // and is never written.
    fields.fieldByName(QStringLiteral("ParamDescr")).setValue(QStringLiteral("Changed name"));
    fields.post();
    // Rowid order is insertion order, so the first value is E-mail's, now changed, and Fax's stays
    // as it was.
    QCOMPARE(m_db->rows(QStringLiteral("SELECT Value FROM ClientParam ORDER BY rowid")),
             QList<QVariantList>({ { QStringLiteral("new@example.com") }, { QStringLiteral("5551234") } }));
    QCOMPARE(
        m_db->scalar(QStringLiteral("SELECT count(*) FROM Parametrs WHERE ParamDescr = 'E-mail'")).toInt(),
        1);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Parametrs WHERE ParamDescr = 'Changed name'"))
                 .toInt(),
             0);

    // Without a receiving table a join has no single table to change.
    Dataset unnamed(*m_connection);
    unnamed.setSql(kFields);
    unnamed.setParameter(QStringLiteral("IdClient"), crab);
    unnamed.open();
    // With no update table named, canModify is false and edit raises UserError.
    QVERIFY(!unnamed.canModify());
    QVERIFY_THROWS_EXCEPTION(UserError, unnamed.edit());
}

void TestDataset::joinInsertAndDeleteTouchClientParamOnly()
{
    const qint64 crab = 1;
    m_db->addValue(crab, QStringLiteral("Fax"), QStringLiteral("5551234"));
    Dataset fields(*m_connection);
    openFieldsOf(fields, crab);
    fields.append();
    // The appended row gets both ClientParam keys by hand: IdClient and the ParamID that m_db
    // reports for Web-site.
    fields.fieldByName(QStringLiteral("IdClient")).setValue(crab);
    fields.fieldByName(QStringLiteral("ParamID")).setValue(m_db->paramId(QStringLiteral("Web-site")));
    fields.fieldByName(QStringLiteral("Value")).setValue(QStringLiteral("example.org"));
    fields.post();
    // One seeded value plus the appended one make 2 ClientParam rows.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM ClientParam")).toInt(), 2);
    fields.first();
    // Deleting through the join removes the ClientParam row only; the Fax entry in Parametrs
    // stays.
    fields.remove();
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM ClientParam")).toInt(), 1);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Parametrs WHERE ParamDescr = 'Fax'")).toInt(),
             1);
}

void TestDataset::lookupShowsAndChoosesByName()
{
    m_db->addValue(1, QStringLiteral("Fax"), QStringLiteral("5551234"));
    Dataset types(*m_connection);
    // A table name in place of SQL reads the whole Parametrs table. This dataset serves as the
    // lookup source.
    types.setTableName(QStringLiteral("Parametrs"));
    types.open();
    Dataset fields(*m_connection);
    fields.setSql(kFields);
    // With fields defined, the dataset has only these fields. TypeID is read-only, so writing it
    // raises UserError below.
    fields.addDataField(QStringLiteral("TypeID"), FieldType::Integer).setReadOnly(true);
    fields.addDataField(QStringLiteral("IdClient"), FieldType::Integer);
    fields.addDataField(QStringLiteral("ParamID"), FieldType::Integer);
    // The lookup shows ParamDescr by matching this dataset's ParamID against ParamID in types; 50
    // is the field's size.
    Field& name = fields.addLookupField(
        QStringLiteral("ParamDescr"),
        { QStringLiteral("ParamID"), &types, QStringLiteral("ParamID"), QStringLiteral("ParamDescr") }, 50);
    fields.addDataField(QStringLiteral("Value"), FieldType::Text, 255);
    fields.setParameter(QStringLiteral("IdClient"), 1);
    fields.open();
    fields.setUpdateTable(QStringLiteral("ClientParam"));
    // The stored ParamID resolves to Fax, the only value seeded for contact 1.
    QCOMPARE(name.asString(), QStringLiteral("Fax"));
    QVERIFY(name.lookupChoices().contains(QStringLiteral("E-mail")));
    // Setting the lookup by name finds that name in types and writes its ParamID into this row's
    // ParamID field.
    name.setValue(QStringLiteral("Mobile"));
    QCOMPARE(fields.fieldByName(QStringLiteral("ParamID")).asInteger(),
             m_db->paramId(QStringLiteral("Mobile")));
    // A name with no row in types is refused.
    QVERIFY_THROWS_EXCEPTION(UserError, name.setValue(QStringLiteral("No such type")));
    QVERIFY_THROWS_EXCEPTION(UserError, fields.fieldByName(QStringLiteral("TypeID")).setValue(7));
    fields.post();
    // Only ClientParam, the update table, receives the chosen ParamID.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT ParamID FROM ClientParam")).toLongLong(),
             m_db->paramId(QStringLiteral("Mobile")));
}

void TestDataset::overLongValueRefusedRowKeptInEditing()
{
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    contacts.open();
    // 51 characters, one more than the Client size of 50 taken from the table.
    const QString tooLong(51, QLatin1Char('x'));
    contacts.fieldByName(QStringLiteral("Client")).setValue(tooLong);
    try {
        contacts.post();
        QFAIL("an over-long name was stored");
    } catch (const UserError& error) {
        // Only part of the text is checked, so other wording in the message may change freely.
        QVERIFY2(error.text().contains(QLatin1String("Name holds at most 50 characters")),
                 qPrintable(error.text()));
    }
    // A refused post leaves the row in Edit with the user's value intact.
    QCOMPARE(contacts.state(), Dataset::State::Edit);
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), tooLong);
    // The seeded names are 10, 10 and 8 characters long, so a maximum of 10 proves nothing was
    // written.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT max(length(Client)) FROM Customers")).toInt(), 10);
    // Exactly 50 characters is accepted: the limit includes the size itself.
    contacts.fieldByName(QStringLiteral("Client")).setValue(QString(50, QLatin1Char('y')));
    contacts.post();
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT max(length(Client)) FROM Customers")).toInt(), 50);
}

void TestDataset::requiredAndIntegerChecks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    // Empty text on a required field gives the required-value message. The label Order stands in
    // for the field name.
    QTest::newRow("missing") << ""
                             << "Field 'Order' must have a value";
    QTest::newRow("text") << "abc"
                          << "'abc' is not a valid integer value for field 'Order'";
    QTest::newRow("fraction") << "1.5"
                              << "'1.5' is not a valid integer value for field 'Order'";
    // The row's name says it: 4294967296 lies just past what 32 bits hold, so it is refused like
    // any non-integer text.
    QTest::newRow("beyond 32 bits") << "4294967296"
                                    << "'4294967296' is not a valid integer value for field 'Order'";
    // Surrounding spaces are accepted, and no error is expected.
    QTest::newRow("valid") << " 12 "
                           << "";
}

void TestDataset::requiredAndIntegerChecks()
{
    QFETCH(QString, typed);
    QFETCH(QString, error);
    Dataset types(*m_connection);
    types.setTableName(QStringLiteral("Parametrs"));
    types.addDataField(QStringLiteral("ParamID"), FieldType::AutoIncrement);
    // The labels set here, not the column names, appear in the error texts.
    types.addDataField(QStringLiteral("ParamDescr"), FieldType::Text, 50)
        .setLabel(QStringLiteral("Property"));
    types.addDataField(QStringLiteral("TypeID"), FieldType::Integer)
        .setLabel(QStringLiteral("Order"))
        .setRequired(true);
    types.open();
    const int before = m_db->scalar(QStringLiteral("SELECT count(*) FROM Parametrs")).toInt();
    types.append();
    types.fieldByName(QStringLiteral("ParamDescr")).setText(QStringLiteral("Pager"));
    QString shown;
    // The try covers both setText and post, so either one may be the step that refuses the input.
    try {
        types.fieldByName(QStringLiteral("TypeID")).setText(typed);
        types.post();
    } catch (const UserError& e) {
        shown = e.text();
    }
    QCOMPARE(shown, error);
    // On failure the row stays in Insert with the description kept, and no row is added to the
    // table.
    QCOMPARE(types.state(), error.isEmpty() ? Dataset::State::Browse : Dataset::State::Insert);
    QCOMPARE(types.fieldByName(QStringLiteral("ParamDescr")).asString(), QStringLiteral("Pager"));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Parametrs")).toInt(),
             before + (error.isEmpty() ? 1 : 0));
}

void TestDataset::maskedField_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("storedAfter");
    // Ten stored digits are shown with the mask's dashes. Dashes typed in are not stored.
    QTest::newRow("ten digits") << "5550001111"
                                << "555-000-1111"
                                << "123-456-7890"
                                << "1234567890";
    // Five stored digits are shown padded with spaces in the empty places. Ten digits typed
    // without dashes are accepted.
    QTest::newRow("fewer digits shown with blanks") << "55500"
                                                    << "555-00 -    "
                                                    << "9876543210"
                                                    << "9876543210";
    // Text with blank places left is refused; an empty storedAfter marks rows where the stored
    // phone must stay as it was.
    QTest::newRow("half filled refused") << "5550001111"
                                         << "555-000-1111"
                                         << "555-00_-____"
                                         << "";
}

void TestDataset::maskedField()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, storedAfter);
    // The phone is set before the dataset opens, so the first row, Abbot Anna, shows the stored
    // value.
    m_db->exec(QStringLiteral("UPDATE Customers SET Phone = ? WHERE Client = 'Abbot Anna'"), { stored });
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    contacts.open();
    Field& phone = contacts.fieldByName(QStringLiteral("Phone"));
    // The mask is given after open and applies to displayText and setText from then on.
    phone.setEditMask(QStringLiteral("000-000-0000;0;_"));
    QCOMPARE(phone.displayText(), shown);
    QString error;
    try {
        phone.setText(typed);
        contacts.post();
    } catch (const UserError& e) {
        error = e.text();
    }
    if (storedAfter.isEmpty()) {
        QCOMPARE(error, QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Phone FROM Customers WHERE Client = 'Abbot Anna'"))
                     .toString(),
                 stored);
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Phone FROM Customers WHERE Client = 'Abbot Anna'"))
                     .toString(),
                 storedAfter);
    }
}

void TestDataset::beforeDeleteRefusalKeepsRow()
{
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    // The handler is installed before open. Its exception comes out of remove unchanged, and both
    // the dataset and the table keep all 3 rows.
    contacts.events().beforeDelete = [](Dataset&) { throw OperationAborted(); };
    contacts.open();
    QVERIFY_THROWS_EXCEPTION(OperationAborted, contacts.remove());
    QCOMPARE(contacts.recordCount(), 3);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Customers")).toInt(), 3);
}

void TestDataset::dataChangeFiresForEveryCause()
{
    Dataset contacts(*m_connection);
    // The DataSource is attached before open so that the opening itself is seen.
    DataSource source(contacts);
    contacts.setSql(kContacts);
    QSignalSpy spy(&source, &DataSource::dataChange);
    // Reports whether any dataChange arrived since the last call and clears the spy, so each step
    // is judged on its own. Only presence is checked, not how many signals came.
    const auto fired = [&spy] {
        const bool any = !spy.isEmpty();
        spy.clear();
        return any;
    };
    contacts.open();
    QVERIFY(fired());
    contacts.next();
    QVERIFY(fired());
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("X"));
    QVERIFY(fired());
    contacts.post();
    QVERIFY(fired());
    contacts.insert();
    QVERIFY(fired());
    contacts.cancel();
    QVERIFY(fired());
    contacts.refresh();
    QVERIFY(fired());
    contacts.setFilter(QStringLiteral("Client LIKE '*a*'"));
    contacts.setFiltered(true);
    // The setFilter and setFiltered calls are checked together, so either one may raise the
    // signal.
    QVERIFY(fired());
    contacts.setFiltered(false);
    QVERIFY(fired());
}

void TestDataset::postedNewRowStandsLastUntilReread_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::newRow("all rows") << false;
    QTest::newRow("filtered") << true;
}

void TestDataset::postedNewRowStandsLastUntilReread()
{
    QFETCH(bool, filtered);
    Dataset contacts(*m_connection);
    DataSource source(contacts);
    contacts.setSql(kContacts);
    contacts.open();
    if (filtered) {
        // '*b*' lets through Abbot Anna and Crab Cakes, so rows is 2 when filtered and 3
        // otherwise.
        contacts.setFilter(QStringLiteral("Client LIKE '*b*'"));
        contacts.setFiltered(true);
    }
    const int rows = contacts.recordCount();
    contacts.first();
    contacts.insert(); // before the first row
    QCOMPARE(contacts.currentRow(), 0);
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("Mia New"));
    // The spy is created after the edits so it sees only what post itself raises.
    QSignalSpy changes(&source, &DataSource::dataChange);
    contacts.post();
    const qint64 key = m_db->scalar(QStringLiteral("SELECT IdClient FROM Customers WHERE Client = 'Mia New'"))
                           .toLongLong();
    // The new row stands after the last one and stays the current row, so
    // those who follow the current row see the new contact.
    QCOMPARE(contacts.recordCount(), rows + 1);
    // The new row moves from index 0 to index rows, past the last old row, e.g. index 2 when
    // filtered.
    QCOMPARE(contacts.currentRow(), rows);
    QVERIFY(contacts.atLast());
    QCOMPARE(contacts.fieldByName(QStringLiteral("IdClient")).asInteger(), key);
    QVERIFY(!changes.isEmpty());
    contacts.last();
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Mia New"));
    // The old rows keep their order ahead of it.
    QCOMPARE(names(contacts).mid(0, 2), QStringList({ "Abbot Anna", "Crab Cakes" }));

    // An edited row keeps its place.
    contacts.first();
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("Zz Abbot"));
    contacts.post();
    // After the post the edited row stays at index 0 even though its new name would sort last.
    QCOMPARE(contacts.currentRow(), 0);

    // Reading the rows again puts the new one in its sorted place.
    contacts.refresh();
    // refresh keeps the same record current, now Zz Abbot.
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Zz Abbot"));
    contacts.close();
    contacts.open();
    // A new row the filter does not let through stayed in sight until then.
    QCOMPARE(names(contacts).indexOf(QStringLiteral("Mia New")), filtered ? -1 : 1);
}

void TestDataset::writeOfRowChangedElsewhereIsRefused_data()
{
    QTest::addColumn<QString>("elsewhere");
    QTest::addColumn<QString>("action"); // "edit" or "delete"
    QTest::newRow("edit of a deleted row") << "DELETE FROM Customers WHERE Client = 'Abbot Anna'"
                                           << "edit";
    QTest::newRow("edit of a changed name")
        << "UPDATE Customers SET Client = 'Anna Other' WHERE Client = 'Abbot Anna'"
        << "edit";
    QTest::newRow("delete of a deleted row") << "DELETE FROM Customers WHERE Client = 'Abbot Anna'"
                                             << "delete";
}

void TestDataset::writeOfRowChangedElsewhereIsRefused()
{
    QFETCH(QString, elsewhere);
    QFETCH(QString, action);
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    contacts.open();
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Abbot Anna"));
    // The dataset still holds the Abbot Anna row as it was read before this change.
    m_db->exec(elsewhere); // another program, meanwhile
    const QList<QVariantList> before
        = m_db->rows(QStringLiteral("SELECT * FROM Customers ORDER BY IdClient"));
    QString shown;
    try {
        if (action == QLatin1String("edit")) {
            contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("Anna Mine"));
            contacts.post();
        } else {
            contacts.remove();
        }
    } catch (const UserError& e) {
        shown = e.text();
    }
    QCOMPARE(shown, QStringLiteral("The record was changed or deleted by another program."));
    QCOMPARE(m_db->rows(QStringLiteral("SELECT * FROM Customers ORDER BY IdClient")), before);
    // The dataset keeps all 3 rows even when the row was deleted elsewhere.
    QCOMPARE(contacts.recordCount(), 3);
    if (action == QLatin1String("edit")) {
        // The user's text is still there, in editing.
        QCOMPARE(contacts.state(), Dataset::State::Edit);
        QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Anna Mine"));
    }

    // A change of a column the other program did not touch still goes through.
    contacts.cancel();
    contacts.last();
    m_db->exec(QStringLiteral("UPDATE Customers SET Client = 'Zeta Zed' WHERE Client = 'Zeta Zoe'"));
    contacts.fieldByName(QStringLiteral("Phone")).setValue(QStringLiteral("42"));
    contacts.post();
    // The row keeps the outside Client value, so the post wrote only Phone and not the dataset's
    // older Zeta Zoe.
    QCOMPARE(m_db->rows(QStringLiteral("SELECT Client, Phone FROM Customers WHERE Phone = '42'")),
             QList<QVariantList>({ { QStringLiteral("Zeta Zed"), QStringLiteral("42") } }));
}

void TestDataset::controlCharactersRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Positions in the message count from 1: NUL is at index 3 in Ann, NUL, a, and is reported as
    // position 4.
    QTest::newRow("NUL") << QStringLiteral("Ann") + QChar(0) + QStringLiteral("a")
                         << "The text contains a control character (U+0000 at position 4) that cannot be "
                            "stored. Remove it or type the text again.";
    QTest::newRow("escape") << QStringLiteral("\x1b[1mAnna")
                            << "The text contains a control character (U+001B at position 1) that cannot be "
                               "stored. Remove it or type the text again.";
    // U+0085 follows the four letters of Anna, so it is reported at position 5.
    QTest::newRow("C1 control") << QStringLiteral("Anna") + QChar(0x85)
                                << "The text contains a control character (U+0085 at position 5) that cannot "
                                   "be stored. Remove it or type the text again.";
    // Tab, carriage return and line feed are kept as ordinary text.
    QTest::newRow("tab and line breaks are text") << QStringLiteral("An\tna\r\nB") << "";
}

void TestDataset::controlCharactersRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    Dataset contacts(*m_connection);
    contacts.setSql(kContacts);
    contacts.open();
    QString shown;
    try {
        contacts.fieldByName(QStringLiteral("Client")).setText(text);
        contacts.post();
    } catch (const UserError& e) {
        shown = e.text();
    }
    QCOMPARE(shown, error);
    // After a refusal the dataset is back in Browse, unlike the Edit state kept after an over-long
    // value.
    QCOMPARE(contacts.state(), Dataset::State::Browse);
    const QString stored
        = m_db->scalar(QStringLiteral("SELECT Client FROM Customers WHERE IdClient = 2")).toString();
    // Abbot Anna, key 2 and the first row, is stored only when no error was expected.
    QCOMPARE(stored, error.isEmpty() ? text : QStringLiteral("Abbot Anna"));
}

// Builds a main without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_Dataset.moc"
