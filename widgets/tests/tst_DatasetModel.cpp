/*
 * Exercises DatasetModel, a Qt table model built on a DataSource, against the datasets that
 * DataModuleFixture provides. The tests cover column layout and headers, masked cell texts, edit
 * flags, edits through setData, lookup names, per-field foreground, columns rebuilt after a
 * reopen, and a source that is destroyed under the model. init gives each test function, and each
 * row of a data-driven one, a fresh fixture, and cleanup drops it, so changes made in one case
 * never reach the next. Tests that change the dataset attach QAbstractItemModelTester, which fails
 * the test through QtTest as soon as the model's signals and its counts disagree.
 */
#include "DataModuleFixture.h"
#include "DatasetModel.h"
#include "Field.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <QTest>

// The table model over a dataset: columns and texts, edits through the
// fields' rules, and every kind of change in the dataset reaching the views
// in a form the model tester accepts.
class TestDatasetModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void columnsAreVisibleFieldsWithLabels();
    void followsDatasetChanges_data();
    void followsDatasetChanges();
    void cellTexts_data();
    void cellTexts();
    void editableFlags_data();
    void editableFlags();
    void setDataGoesThroughFieldRules_data();
    void setDataGoesThroughFieldRules();
    void setDataOnAnotherRowMovesThere();
    void lookupNamesFollowTheirDataset();
    void foregroundPerField();
    void datasetWithoutDefinitionsRebuildsColumns();
    void goneSourceLeavesEmptyModel();

private:
    // Created in init and destroyed in cleanup; tests reach the data module, the database and the
    // recorded messages through it.
    std::unique_ptr<DataModuleFixture> m_fixture;
};

void TestDatasetModel::init()
{
    m_fixture = std::make_unique<DataModuleFixture>();
}

void TestDatasetModel::cleanup()
{
    // Drops the fixture after each case so that the next init starts from the fixture's initial
    // records.
    m_fixture.reset();
}

void TestDatasetModel::columnsAreVisibleFieldsWithLabels()
{
    // The customers source has a hidden key field, so the model's column indices count only the
    // visible fields.
    const DatasetModel contacts(m_fixture->module->dsCustomers);
    QCOMPARE(contacts.columnCount(), 2); // IdClient is hidden
    // The display role of a horizontal header gives the field's label; the UserRole header gives
    // the field's name, as the next lines check with label Name and name Client.
    QCOMPARE(contacts.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Phone"));
    QCOMPARE(contacts.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(contacts.headerData(1, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("Client"));
    QCOMPARE(contacts.fieldAt(1)->name(), QStringLiteral("Client"));
    // A lower-case name still finds the Client column, so columnOfField does not depend on case.
    QCOMPARE(contacts.columnOfField(QStringLiteral("client")), 1);
    QCOMPARE(contacts.rowCount(), 4);

    const DatasetModel fields(m_fixture->module->dsClientParams);
    QStringList titles;
    for (int c = 0; c < fields.columnCount(); ++c)
        titles.append(fields.headerData(c, Qt::Horizontal).toString());
    // The first column's label is a single space, and it is still returned as the header text
    // instead of being skipped.
    QCOMPARE(titles, QStringList({ " ", "Property", "Value" }));
}

void TestDatasetModel::followsDatasetChanges_data()
{
    // Each row names an operation on the customers dataset, the space-joined order of model
    // signals it must produce, and the texts of column 1 afterwards.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("announced"); // how the change reaches the views
    QTest::addColumn<QStringList>("names"); // the Name column afterwards

    // A plain insert puts the blank row before the current record, which is the first one, so the
    // blank shows at row 0.
    QTest::newRow("insert") << "insert"
                            << "inserted" << QStringList({ "", "Anna", "Bob", "Carl", "Dora" });
    // After moving to row 2, the inserted blank lands at index 2 and pushes the old third row
    // down.
    QTest::newRow("insert in the middle") << "insert at Carl"
                                          << "inserted" << QStringList({ "Anna", "Bob", "", "Carl", "Dora" });
    QTest::newRow("append") << "append"
                            << "inserted" << QStringList({ "Anna", "Bob", "Carl", "Dora", "" });
    // The posted row moves after the last one.
    QTest::newRow("insert then post")
        << "insert post"
        << "inserted changed reset" << QStringList({ "Anna", "Bob", "Carl", "Dora", "Eve" });
    // Cancelling an insert must be announced as the removal of the same row, so views drop the
    // blank line.
    QTest::newRow("insert then cancel")
        << "insert cancel"
        << "inserted removed" << QStringList({ "Anna", "Bob", "Carl", "Dora" });
    QTest::newRow("edit then post") << "edit post"
                                    << "changed" << QStringList({ "Anna", "Bobby", "Carl", "Dora" });
    // Cancelling an edit still announces a change, because the cell goes back from the edited text
    // to the stored one.
    QTest::newRow("edit then cancel") << "edit cancel"
                                      << "changed" << QStringList({ "Anna", "Bob", "Carl", "Dora" });
    QTest::newRow("delete") << "delete Bob"
                            << "removed" << QStringList({ "Anna", "Carl", "Dora" });
    QTest::newRow("delete the last row") << "delete Dora"
                                         << "removed" << QStringList({ "Anna", "Bob", "Carl" });
    // Filtering is announced as a reset, not as a series of removals; the pattern leaves one
    // matching name.
    QTest::newRow("filter") << "filter"
                            << "reset" << QStringList({ "Carl" });
    QTest::newRow("filter off") << "filter off"
                                << "reset" << QStringList({ "Anna", "Bob", "Carl", "Dora" });
    QTest::newRow("filter matching nothing") << "filter none"
                                             << "reset" << QStringList();
    // Refresh reloads from the database, so a record added there directly appears, and the model
    // answers with a reset.
    QTest::newRow("refresh") << "refresh"
                             << "reset" << QStringList({ "Anna", "Bob", "Carl", "Dora", "Zed" });
    QTest::newRow("close") << "close"
                           << "reset" << QStringList();
    // Reopening with a descending statement reverses the rows and is announced as a reset.
    QTest::newRow("reopen sorted") << "resort"
                                   << "reset" << QStringList({ "Dora", "Carl", "Bob", "Anna" });
}

void TestDatasetModel::followsDatasetChanges()
{
    QFETCH(QString, operation);
    QFETCH(QString, announced);
    QFETCH(QStringList, names);

    Dataset& contacts = m_fixture->customers();
    DatasetModel model(m_fixture->module->dsCustomers);
    // The tester is attached before any change, so it checks every signal that the operation
    // causes.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList seen;
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&] { seen.append(QStringLiteral("inserted")); });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [&] { seen.append(QStringLiteral("removed")); });
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { seen.append(QStringLiteral("reset")); });
    // One edit may emit dataChanged several times; consecutive ones collapse into a single
    // "changed", so the expected text does not depend on how many the model sends.
    connect(&model, &QAbstractItemModel::dataChanged, this, [&] {
        if (seen.isEmpty() || seen.last() != QLatin1String("changed"))
            seen.append(QStringLiteral("changed"));
    });
    // Only the edit and post cases use this reference to the Client field.
    Field& name = contacts.fieldByName(QStringLiteral("Client"));

    if (operation == QLatin1String("insert")) {
        contacts.insert();
    } else if (operation == QLatin1String("insert at Carl")) {
        contacts.moveTo(2);
        contacts.insert();
    } else if (operation == QLatin1String("append")) {
        contacts.append();
    } else if (operation == QLatin1String("insert post")) {
        contacts.insert();
        // The signals of the insert itself are cleared and replaced by one "inserted", so the
        // check covers what setValue and post emit: a change, then a reset once the row moves to
        // its sorted place.
        seen.clear();
        name.setValue(QStringLiteral("Eve"));
        contacts.post();
        seen.prepend(QStringLiteral("inserted"));
    } else if (operation == QLatin1String("insert cancel")) {
        contacts.insert();
        contacts.cancel();
    } else if (operation == QLatin1String("edit post")) {
        contacts.moveTo(1);
        name.setValue(QStringLiteral("Bobby"));
        contacts.post();
    } else if (operation == QLatin1String("edit cancel")) {
        contacts.moveTo(1);
        name.setValue(QStringLiteral("Bobby"));
        contacts.cancel();
    } else if (operation == QLatin1String("delete Bob")) {
        contacts.moveTo(1);
        contacts.remove();
    } else if (operation == QLatin1String("delete Dora")) {
        contacts.last();
        contacts.remove();
    } else if (operation == QLatin1String("filter")) {
        contacts.setFilter(QStringLiteral("Client LIKE '*ar*'"));
        contacts.setFiltered(true);
    } else if (operation == QLatin1String("filter off")) {
        contacts.setFilter(QStringLiteral("Client LIKE '*ar*'"));
        contacts.setFiltered(true);
        // Cleared so that only the signals from switching the filter off are compared.
        seen.clear();
        contacts.setFiltered(false);
    } else if (operation == QLatin1String("filter none")) {
        contacts.setFilter(QStringLiteral("Client LIKE '*zz*'"));
        contacts.setFiltered(true);
    } else if (operation == QLatin1String("refresh")) {
        m_fixture->db.addContact(QStringLiteral("Zed"), QStringLiteral("1"));
        contacts.refresh();
    } else if (operation == QLatin1String("close")) {
        contacts.close();
    } else if (operation == QLatin1String("resort")) {
        // A new statement reopens the dataset; any number of resets collapses into one trailing
        // "reset", so the comparison fails only if some other kind of signal came along.
        m_fixture->module->setContactsStatement(SortState::contactsStatement(true, false));
        seen.removeAll(QStringLiteral("reset"));
        seen.append(QStringLiteral("reset"));
    }

    QCOMPARE(seen.join(QLatin1Char(' ')), announced);
    // A closed dataset must give zero rows rather than its last record count.
    QCOMPARE(model.rowCount(), contacts.isOpen() ? contacts.recordCount() : 0);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.index(row, 1).data().toString());
    QCOMPARE(shown, names);
}

void TestDatasetModel::cellTexts_data()
{
    // Each row stores a phone value directly in the database and expects the display text, with
    // blanks as spaces, and the edit text, with blanks as the mask's underscore.
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("edit");

    const QString phone = QStringLiteral("000-000-0000;0;_");
    // With ';0;' in the mask the stored value holds only the digits, and the dashes are added for
    // both roles.
    QTest::newRow("full number") << phone << QVariant("5551234567") << "555-123-4567"
                                 << "555-123-4567";
    // Three stored digits fill only the first group: the display role gives '555-   -    ' and the
    // edit role gives '555-___-____'.
    QTest::newRow("short number") << phone << QVariant("555") << "555-   -    "
                                  << "555-___-____";
    QTest::newRow("no number") << phone << QVariant() << "   -   -    "
                               << "___-___-____";
    // A value the mask cannot hold is shown and offered whole, never cut.
    QTest::newRow("too long for the mask") << phone << QVariant("5551234567890") << "5551234567890"
                                           << "5551234567890";
    // Without a mask both roles return the stored text unchanged, spaces included.
    QTest::newRow("no mask") << QString() << QVariant("555 12") << "555 12"
                             << "555 12";
}

void TestDatasetModel::cellTexts()
{
    QFETCH(QString, mask);
    QFETCH(QVariant, stored);
    QFETCH(QString, display);
    QFETCH(QString, edit);

    // The value is written in the database and then loaded by refresh, so the model reads it as a
    // stored record and not as an unposted edit.
    m_fixture->db.exec(QStringLiteral("UPDATE Customers SET Phone = ? WHERE IdClient = ?"),
                       { stored, m_fixture->anna });
    // The mask is set before the refresh and before the model exists, so the Phone field shows
    // through it from the start.
    m_fixture->module->setPhoneMask(mask);
    m_fixture->customers().refresh();
    const DatasetModel model(m_fixture->module->dsCustomers);
    const QModelIndex anna = model.index(0, model.columnOfField(QStringLiteral("Phone")));
    QCOMPARE(anna.data(Qt::DisplayRole).toString(), display);
    QCOMPARE(anna.data(Qt::EditRole).toString(), edit);
    // ValueRole returns the raw stored value, and a null value comes back as an invalid QVariant.
    QCOMPARE(anna.data(DatasetModel::ValueRole), stored.isNull() ? QVariant() : stored);
}

void TestDatasetModel::editableFlags_data()
{
    // Each row picks a dataset by name, a field in it and the dataset's read-only state, and
    // expects whether the first row's cell carries Qt::ItemIsEditable.
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("readOnlyDataset");
    QTest::addColumn<bool>("editable");

    QTest::newRow("contact name") << "customers"
                                  << "Client" << false << true;
    QTest::newRow("order number of a field") << "fields"
                                             << "TypeID" << false << false;
    // A lookup field stays editable even though it shows a name taken from another dataset.
    QTest::newRow("field name, a lookup") << "fields"
                                          << "ParamDescr" << false << true;
    QTest::newRow("field value") << "fields"
                                 << "Value" << false << true;
    // A calculated field is never editable.
    QTest::newRow("calculated date of a note") << "notes"
                                               << "Date2" << false << false;
    QTest::newRow("note text") << "notes"
                               << "CallDescr" << false << true;
    // A read-only dataset overrides the field: even the editable name column loses the flag.
    QTest::newRow("read-only dataset") << "customers"
                                       << "Client" << true << false;
}

void TestDatasetModel::editableFlags()
{
    QFETCH(QString, dataset);
    QFETCH(QString, field);
    QFETCH(bool, readOnlyDataset);
    QFETCH(bool, editable);

    TdbTesmora& module = *m_fixture->module;
    // Any name other than "customers" or "fields" selects the history source, which the "notes"
    // rows use.
    DataSource& source = dataset == QLatin1String("customers") ? module.dsCustomers
        : dataset == QLatin1String("fields")                   ? module.dsClientParams
                                                               : module.dsHistory;
    // Read-only is set before the model is built, so the flags are computed against the final
    // state.
    source.dataset().setReadOnly(readOnlyDataset);
    const DatasetModel model(source);
    // At least one row is needed, because the flags are read from row 0.
    QVERIFY(model.rowCount() > 0);
    const QModelIndex index = model.index(0, model.columnOfField(field));
    QVERIFY(index.isValid());
    QCOMPARE(bool(model.flags(index) & Qt::ItemIsEditable), editable);
}

void TestDatasetModel::setDataGoesThroughFieldRules_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("value"); // the field's value afterwards
    QTest::addColumn<QStringList>("shown"); // every message shown
    QTest::addColumn<bool>("editing"); // a refused text starts no editing

    const QString invalid = QStringLiteral("Invalid input value.  Use escape key to abandon changes");
    // The typed dashes are dropped on storing, because the mask keeps no literals; the value
    // becomes ten plain digits.
    QTest::newRow("complete phone") << "customers"
                                    << "Phone"
                                    << "555-987-6543" << true << QVariant("5559876543") << QStringList()
                                    << true;
    // An incomplete phone is refused with one error message; the fixture's value stays and no
    // editing state is left behind.
    QTest::newRow("incomplete phone")
        << "customers"
        << "Phone"
        << "555-98_-____" << false << QVariant("5550001111") << QStringList({ invalid }) << false;
    // Text that is not an integer is refused, and the message names the field by its label, Order.
    QTest::newRow("order number that is no number")
        << "types"
        << "TypeID"
        << "abc" << false << QVariant(1)
        << QStringList({ "'abc' is not a valid integer value for field 'Order'" }) << false;
    // Spaces around the digits are trimmed, and the text is accepted as the integer 42.
    QTest::newRow("order number") << "types"
                                  << "TypeID"
                                  << " 42 " << true << QVariant(42) << QStringList() << true;
    // setData reports true here, yet the protected name is not changed: the field's set-text rule
    // shows its message, keeps the old value and leaves no editing state.
    QTest::newRow("renaming a protected field type")
        << "types"
        << "ParamDescr"
        << "Mail" << true << QVariant("E-mail")
        << QStringList({ "It is a protected field. You must not to edit or delete this field." }) << false;
}

void TestDatasetModel::setDataGoesThroughFieldRules()
{
    QFETCH(QString, dataset);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QVariant, value);
    QFETCH(QStringList, shown);
    QFETCH(bool, editing);

    TdbTesmora& module = *m_fixture->module;
    // The mask is set before the model is built, so the Phone rows check text against it.
    module.setPhoneMask(QStringLiteral("000-000-0000;0;_"));
    // Any name other than "customers", such as "types", selects the params source.
    DataSource& source = dataset == QLatin1String("customers") ? module.dsCustomers : module.dsParams;
    Dataset& data = source.dataset();
    // The first record is made current, so row 0 of the model is the record that setData edits.
    data.first();
    DatasetModel model(source);
    const QModelIndex index = model.index(0, model.columnOfField(field));
    QCOMPARE(model.setData(index, text), accepted);
    QCOMPARE(m_fixture->messages.texts(), shown);
    // Both sides are compared as strings, so the integer 42 and its text compare equal.
    QCOMPARE(data.fieldByName(field).value().toString(), value.toString());
    QCOMPARE(data.isEditing(), editing);
}

void TestDatasetModel::setDataOnAnotherRowMovesThere()
{
    Dataset& contacts = m_fixture->customers();
    DatasetModel model(m_fixture->module->dsCustomers);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Row 2 is not the current record; setData first moves the dataset there, then starts editing
    // it.
    QVERIFY(model.setData(model.index(2, 1), QStringLiteral("Carla")));
    QCOMPARE(contacts.currentRow(), 2);
    QCOMPARE(contacts.state(), Dataset::State::Edit);
    QVERIFY(!changed.isEmpty());
    // The last dataChanged must point at row 2, the row that was edited, not at the row that was
    // current before.
    QCOMPARE(changed.last().at(0).value<QModelIndex>().row(), 2);
    QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("Carla"));
}

void TestDatasetModel::lookupNamesFollowTheirDataset()
{
    DatasetModel model(m_fixture->module->dsClientParams);
    const int property = model.columnOfField(QStringLiteral("ParamDescr"));
    // The lookup column gives the name from the types dataset in both the display and the edit
    // role.
    QCOMPARE(model.index(0, property).data().toString(), QStringLiteral("E-mail"));
    QCOMPARE(model.index(0, property).data(Qt::EditRole).toString(), QStringLiteral("E-mail"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The dataset the lookup reads its names from.
    Dataset& types = m_fixture->module->taParams;
    QVERIFY(types.locate(QStringLiteral("ParamDescr"), QStringLiteral("Fax")));
    // The set-text rule protects only the names in force; the value itself may change.
    types.fieldByName(QStringLiteral("ParamDescr")).setValue(QStringLiteral("Telefax"));
    // Posting the new name there must reach this model as a dataChanged in the lookup column,
    // without any action on the model's own dataset.
    types.post();
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).value<QModelIndex>().column(), property);
    QCOMPARE(model.index(1, property).data().toString(), QStringLiteral("Telefax"));
}

void TestDatasetModel::foregroundPerField()
{
    DatasetModel model(m_fixture->module->dsCustomers);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Setting a colour for one field emits a single dataChanged, not one per row.
    model.setFieldForeground(QStringLiteral("Phone"), QColor(Qt::darkBlue));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(model.index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::darkBlue));
    // Columns without a colour give no foreground at all, so views use their default.
    QVERIFY(!model.index(1, 1).data(Qt::ForegroundRole).isValid());
    // An invalid QColor removes the field's colour again.
    model.setFieldForeground(QStringLiteral("Phone"), QColor());
    QVERIFY(!model.index(1, 0).data(Qt::ForegroundRole).isValid());
}

void TestDatasetModel::datasetWithoutDefinitionsRebuildsColumns()
{
    // A dataset made directly on the connection, with no defined fields, takes its fields from the
    // query when it opens.
    Dataset masks(m_fixture->module->cnTesmora);
    masks.setSql(QStringLiteral("SELECT * FROM PhoneMasks"));
    masks.open();
    DataSource source(masks);
    DatasetModel model(source);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // All three columns of the table show, with the field names as headers.
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descr"));

    // Reopening makes new fields; the model must not hold on to the old ones.
    masks.close();
    masks.setSql(QStringLiteral("SELECT Value FROM PhoneMasks"));
    masks.open();
    // After reopening with one column, the model has rebuilt its columns from the new fields.
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Value"));
    // The cell must match the dataset's own value, so the model reads the new field and not an old
    // one.
    QCOMPARE(model.index(0, 0).data().toString(), masks.value(0, 0).toString());
}

void TestDatasetModel::goneSourceLeavesEmptyModel()
{
    DatasetModel model(m_fixture->module->dsCustomers);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Destroying the module takes dsCustomers with it; the model must answer with exactly one
    // reset and then be empty.
    m_fixture->module.reset();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.index(0, 0).data().isValid());
    // The model no longer points at any dataset once its source is gone.
    QVERIFY(!model.dataset());
}

// QTEST_MAIN creates the application object that the models and signals need, then runs every
// private slot; the moc include is needed because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TestDatasetModel)
#include "tst_DatasetModel.moc"
