// The field-type and phone-mask editors, driven as the user drives them on a
// real database file: their look, the delete question, the protected field
// types, the refresh after a Post, the help.
#include "DBGrid.h"
#include "DBNavigator.h"
#include "DialogFixture.h"
#include "GridTyping.h"
#include "TfrmAddMask.h"
#include "TfrmAddNew.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

using Button = DBNavigator::Button;

// Builds the editor a data row names: "fields" gives the field-type editor and any other text the
// phone-mask editor. Both are driven through the DictionaryEditor base, so one test body serves
// both.
std::unique_ptr<DictionaryEditor> makeEditor(const QString& which, TdbTesmora& module)
{
    if (which == QLatin1String("fields"))
        return std::make_unique<TfrmAddNew>(module);
    return std::make_unique<TfrmAddMask>(module);
}

// Clicks a navigator button as the user would. A hidden or disabled button fails the check first,
// named by its object name. QVERIFY2 here returns only from this helper, but the failure is still
// recorded for the running test.
void click(DBNavigator* navigator, Button button)
{
    QToolButton* b = navigator->button(button);
    QVERIFY2(b->isVisible() && b->isEnabled(), qPrintable(DBNavigator::buttonObjectName(button)));
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TestDictionaryEditors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test function, and each of its data rows, gets a fresh fixture with a new database
    // file, settings folder and message record, so no run sees another's changes.
    void init() { m_fx = std::make_unique<DialogFixture>(); }
    // The fixture is destroyed after each run, and with it the temporary configuration folder.
    void cleanup() { m_fx.reset(); }

    void look_data();
    void look();
    void deleteAsks_data();
    void deleteAsks();
    void protectedTypeRefusedAfterYes();
    void protectedTypeKeepsItsName();
    void postRefreshesTypesAndContactFields();
    void typeWithoutOrderIsRefused();
    void maskEditorOpensMasks();
    void closingLeavesTheRowInEditing();
    void f1OpensHelp_data();
    void f1OpensHelp();

private:
    std::unique_ptr<DialogFixture> m_fx;
};

// One row per editor: its caption, the grid's column titles in order, and the grid's hint. The
// mask editor's grid has an empty hint.
void TestDictionaryEditors::look_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("gridHint");
    QTest::newRow("field types") << "fields"
                                 << "Add new fields" << QStringList { "Property", "Order" }
                                 << "Add a new type";
    QTest::newRow("phone masks") << "masks"
                                 << "Add new phone masks" << QStringList { "Description", "Value" } << "";
}

void TestDictionaryEditors::look()
{
    QFETCH(QString, which);
    QFETCH(QString, caption);
    QFETCH(QStringList, titles);
    QFETCH(QString, gridHint);
    // The editor is made before runModal so the callback can reach it, and the checks run while it
    // is up and modal.
    std::unique_ptr<DictionaryEditor> editor = makeEditor(which, m_fx->module);
    // This is set inside the callback, so an editor that never appeared fails the test instead of
    // passing with no checks run.
    bool looked = false;
    DialogFixture::runModal(*editor, [&] {
        looked = true;
        QCOMPARE(editor->windowTitle(), caption);
        QVERIFY(editor->isModal());
        QVERIFY(editor->isSizeGripEnabled());
        QVERIFY(editor->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(editor->windowFlags() & Qt::WindowMaximizeButtonHint));
        QStringList shown;
        for (int column = 0; column < editor->dbgAddNew->dataColumnCount(); ++column)
            shown.append(editor->dbgAddNew->fieldAtDataColumn(column)->label());
        QCOMPARE(shown, titles);
        QVERIFY(editor->dbgAddNew->horizontalHeader()->font().bold());
        QCOMPARE(editor->dbgAddNew->hint(), gridHint);

        QStringList hints;
        // Hidden buttons are skipped, so the list names exactly the buttons the user sees, in
        // kButtons order, and each of them must carry an icon.
        for (const Button b : DBNavigator::kButtons) {
            QToolButton* button = editor->dbnAddNew->button(b);
            if (!button->isVisible())
                continue;
            hints.append(button->toolTip());
            QVERIFY(!button->icon().isNull());
        }
        QCOMPARE(hints,
                 (QStringList { "First record", "Last record", "Insert record", "Delete record",
                                "Edit record", "Post edit", "Cancel edit" }));
        QCOMPARE(editor->bbClose->text(), QStringLiteral("Close"));
        QCOMPARE(editor->bbClose->toolTip(), QStringLiteral("Close window"));
        // Close must hide the editor, and hiding it also ends the exec() that runModal started.
        QTest::mouseClick(editor->bbClose, Qt::LeftButton);
        QVERIFY(!editor->isVisible());
    });
    QVERIFY(looked);
}

// Both answers for both editors: No must leave the row in the dataset and the table, and Yes must
// remove it from both.
void TestDictionaryEditors::deleteAsks_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("yes");
    QTest::newRow("field type, No keeps it") << "fields" << false;
    QTest::newRow("field type, Yes deletes it") << "fields" << true;
    QTest::newRow("mask, No keeps it") << "masks" << false;
    QTest::newRow("mask, Yes deletes it") << "masks" << true;
}

void TestDictionaryEditors::deleteAsks()
{
    QFETCH(QString, which);
    QFETCH(bool, yes);
    // The table, the description field and the row to delete for each editor. The row named must
    // be one of the standard rows in the fixture's database.
    const bool fields = which == QLatin1String("fields");
    const QString table = fields ? QStringLiteral("Parametrs") : QStringLiteral("PhoneMasks");
    const QString field = fields ? QStringLiteral("ParamDescr") : QStringLiteral("Descr");
    const QString victim = fields ? QStringLiteral("Company") : QStringLiteral("Local 7 digits");
    // The rows are counted straight from the database file before the editor opens, to compare
    // with the count after it closes.
    const int before = m_fx->db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();

    std::unique_ptr<DictionaryEditor> editor = makeEditor(which, m_fx->module);
    DialogFixture::runModal(*editor, [&] {
        Dataset& data = editor->dbgAddNew->dataSource()->dataset();
        const int row = rowOf(data, field, victim);
        QVERIFY(row >= 0);
        // Column 0 of the chosen row is clicked to make it the current row, which Delete acts on.
        const QRect cell = editor->dbgAddNew->dataCellRect(0, row);
        QTest::mouseClick(editor->dbgAddNew->viewport(), Qt::LeftButton, {},
                          editor->dbgAddNew->viewport()->mapFrom(editor->dbgAddNew, cell.center()));
        QCOMPARE(data.currentRow(), row);
        // The next question gets this row's answer. The recorded texts then show that exactly one
        // question was asked, and that it was the delete question.
        m_fx->messages.setNextAnswers({ yes });
        click(editor->dbnAddNew, Button::Delete);
        QCOMPARE(m_fx->messages.texts(), QStringList { DictionaryEditor::kDeleteQuestion });
        QCOMPARE(rowOf(data, field, victim) >= 0, !yes);
    });
    // This is checked in the file after the editor closed, so the deletion, or its absence,
    // reached the table and not only the dataset.
    QCOMPARE(m_fx->db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(),
             yes ? before - 1 : before);
    QCOMPARE(
        m_fx->db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, field), { victim })
            .toInt(),
        yes ? 0 : 1);
}

// Fax is a protected type. The user answers Yes, then the data module refuses with its own text,
// shown as a plain message rather than an error, and the row stays in both the dataset and the
// table.
void TestDictionaryEditors::protectedTypeRefusedAfterYes()
{
    TfrmAddNew editor(m_fx->module);
    DialogFixture::runModal(editor, [&] {
        Dataset& types = m_fx->module.taParams;
        const int row = rowOf(types, QStringLiteral("ParamDescr"), QStringLiteral("Fax"));
        const QRect cell = editor.dbgAddNew->dataCellRect(0, row);
        QTest::mouseClick(editor.dbgAddNew->viewport(), Qt::LeftButton, {},
                          editor.dbgAddNew->viewport()->mapFrom(editor.dbgAddNew, cell.center()));
        m_fx->messages.setNextAnswers({ true });
        click(editor.dbnAddNew, Button::Delete);
        QCOMPARE(m_fx->messages.texts(),
                 (QStringList { DictionaryEditor::kDeleteQuestion, TdbTesmora::kProtectedFieldMessage }));
        QCOMPARE(m_fx->messages.shown().at(1).kind, QStringLiteral("message"));
        QVERIFY(rowOf(types, QStringLiteral("ParamDescr"), QStringLiteral("Fax")) >= 0);
    });
    QCOMPARE(
        m_fx->db.scalar(QStringLiteral("SELECT count(*) FROM Parametrs WHERE ParamDescr = 'Fax'")).toInt(),
        1);
}

// Renaming a protected type is refused on Post with the same message. The table still holds the
// old name once the editor has closed.
void TestDictionaryEditors::protectedTypeKeepsItsName()
{
    TfrmAddNew editor(m_fx->module);
    DialogFixture::runModal(editor, [&] {
        Dataset& types = m_fx->module.taParams;
        const int row = rowOf(types, QStringLiteral("ParamDescr"), QStringLiteral("E-mail"));
        QVERIFY(typeInCell(editor.dbgAddNew, QStringLiteral("ParamDescr"), row, QStringLiteral("Mail")));
        click(editor.dbnAddNew, Button::Post);
        QCOMPARE(m_fx->messages.texts(), QStringList { TdbTesmora::kProtectedFieldMessage });
    });
    QCOMPARE(
        m_fx->db.scalar(QStringLiteral("SELECT count(*) FROM Parametrs WHERE ParamDescr = 'E-mail'")).toInt(),
        1);
}

// A contact with a Company value is set up first, so the contact-fields query has a row whose type
// name and order can be seen to change.
void TestDictionaryEditors::postRefreshesTypesAndContactFields()
{
    const qint64 anna = m_fx->db.addContact(QStringLiteral("Anna"), QStringLiteral("5550001111"));
    m_fx->db.addValue(anna, QStringLiteral("Company"), QStringLiteral("Acme"));
    // The customers table and the contact fields are refreshed so the module sees the rows added
    // straight to the file.
    m_fx->module.taCustomers.refresh();
    m_fx->module.RequeryContactFields();
    Dataset& fields = m_fx->module.quClientParams;
    QCOMPARE(fields.fieldByName(QStringLiteral("ParamDescr")).asString(), QStringLiteral("Company"));
    // Another program renames a second type meanwhile: the refresh brings it in.
    m_fx->db.exec(QStringLiteral("UPDATE Parametrs SET ParamDescr = 'Job' WHERE ParamDescr = 'Position'"));

    TfrmAddNew editor(m_fx->module);
    DialogFixture::runModal(editor, [&] {
        Dataset& types = m_fx->module.taParams;
        const int row = rowOf(types, QStringLiteral("ParamDescr"), QStringLiteral("Company"));
        // Both the name and the order of the type are changed in the same row before one Post.
        QVERIFY(typeInCell(editor.dbgAddNew, QStringLiteral("ParamDescr"), row, QStringLiteral("Firm")));
        QVERIFY(typeInCell(editor.dbgAddNew, QStringLiteral("TypeID"), row, QStringLiteral("42")));
        click(editor.dbnAddNew, Button::Post);
        // After the Post no message was shown. The types dataset holds the rename made behind its
        // back, and the contact fields show the new name and order, so both were requeried.
        QVERIFY(m_fx->messages.texts().isEmpty());
        QVERIFY(rowOf(types, QStringLiteral("ParamDescr"), QStringLiteral("Job")) >= 0);
        QCOMPARE(fields.fieldByName(QStringLiteral("ParamDescr")).asString(), QStringLiteral("Firm"));
        QCOMPARE(fields.fieldByName(QStringLiteral("TypeID")).asInteger(), 42);
    });
}

// A new type with no order is refused: Post shows one error and keeps the row in Insert state, so
// the user can fill in the order and post again.
void TestDictionaryEditors::typeWithoutOrderIsRefused()
{
    TfrmAddNew editor(m_fx->module);
    DialogFixture::runModal(editor, [&] {
        Dataset& types = m_fx->module.taParams;
        click(editor.dbnAddNew, Button::Insert);
        QCOMPARE(types.state(), Dataset::State::Insert);
        QVERIFY(typeInCell(editor.dbgAddNew, QStringLiteral("ParamDescr"), types.currentRow(),
                           QStringLiteral("Hobby")));
        click(editor.dbnAddNew, Button::Post);
        QCOMPARE(m_fx->messages.errors().size(), 1);
        QCOMPARE(types.state(), Dataset::State::Insert);
        QVERIFY(
            typeInCell(editor.dbgAddNew, QStringLiteral("TypeID"), types.currentRow(), QStringLiteral("12")));
        click(editor.dbnAddNew, Button::Post);
        QCOMPARE(types.state(), Dataset::State::Browse);
    });
    // The stored order is the one typed on the second try.
    QCOMPARE(
        m_fx->db.scalar(QStringLiteral("SELECT TypeID FROM Parametrs WHERE ParamDescr = 'Hobby'")).toInt(),
        12);
}

// The mask dataset is closed before the editor is made. Opening the editor must open it again,
// show its five standard rows and allow Insert.
void TestDictionaryEditors::maskEditorOpensMasks()
{
    m_fx->module.quMasks.close();
    TfrmAddMask editor(m_fx->module);
    DialogFixture::runModal(editor, [&] {
        QVERIFY(m_fx->module.quMasks.isOpen());
        QCOMPARE(editor.dbgAddNew->model()->rowCount(), 5);
        QVERIFY(editor.dbnAddNew->button(Button::Insert)->isEnabled());
    });
}

// Close neither posts nor cancels the edit, so the mask dataset is still in Edit state after the
// editor has gone.
void TestDictionaryEditors::closingLeavesTheRowInEditing()
{
    TfrmAddMask editor(m_fx->module);
    DialogFixture::runModal(editor, [&] {
        click(editor.dbnAddNew, Button::Edit);
        QTest::mouseClick(editor.bbClose, Qt::LeftButton);
    });
    QCOMPARE(m_fx->module.quMasks.state(), Dataset::State::Edit);
}

// Each editor sends its own help context, given here as the number it must pass to help.
void TestDictionaryEditors::f1OpensHelp_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("context");
    QTest::newRow("field types") << "fields" << 135;
    QTest::newRow("phone masks") << "masks" << 160;
}

void TestDictionaryEditors::f1OpensHelp()
{
    QFETCH(QString, which);
    QFETCH(int, context);
    std::unique_ptr<DictionaryEditor> editor = makeEditor(which, m_fx->module);
    DialogFixture::runModal(*editor, [&] {
        // F1 goes to the grid inside the editor, and exactly one request must be recorded while
        // the editor is open.
        QTest::keyClick(editor->dbgAddNew, Qt::Key_F1);
        QCOMPARE(m_fx->help.requests, QList<int> { context });
    });
    // This is checked again after close, so closing adds no further request.
    QCOMPARE(m_fx->help.requests, QList<int> { context });
}

// QTEST_MAIN builds the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(TestDictionaryEditors)
#include "tst_DictionaryEditors.moc"
