/*
 * Drives the main window's contacts, contact info and call history panes and the shared navigator
 * the way a user does: mouse clicks on cells, keys, context menus and the clipboard. Each test
 * gets a fresh fixture from init. The fixture holds four contacts, four field values for Anna, one
 * e-mail for the crab shack and one note for Anna, with a modem probe that reports no modem.
 * cleanup destroys the fixture so the next test starts over. The helpers map field names to grid
 * columns and rows, click through the grid's viewport and type into cell editors. Assertions read
 * the data module's datasets, query the fixture database directly and check the messages and shell
 * requests the fixture records.
 */
#include "AppFixture.h"
#include "DBCtrlGrid.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "DatasetModel.h"
#include "DialRequest.h"
#include "FakeModemProbe.h"
#include "MaskEdit.h"
#include "TfrmDialer.h"
#include "UpperCaseEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// The three panes and the navigator, driven as the user drives them.
class TestPanes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test. Contacts come up sorted by name ascending with upper case before
    // lower case: row 0 "Anna Abbot", 1 "O'Brien*", 2 "Zed" and 3 "crab shack". Anna is current at
    // start, so the contact info pane holds her four field values.
    void init();
    void cleanup();

    void contactsTitleClickSorts_data();
    void contactsTitleClickSorts();
    void fieldsTitleClickSorts_data();
    void fieldsTitleClickSorts();
    void sortGlyphGoesByPosition();
    void contactsHints_data();
    void contactsHints();
    void fieldsHints_data();
    void fieldsHints();
    void fastSearchByName_data();
    void fastSearchByName();
    void fastSearchFieldsAndButtons();
    void fastSearchOnEmptyTable();
    void clickIntoEmptyPhoneSearchTypesFromTheStart();
    void refusedPhoneSearchLeaveKeepsTheContact();
    void doubleClickDials_data();
    void doubleClickDials();
    void popupArming_data();
    void popupArming();
    void popupActions();
    void browserAddsSchemeOnlyWhenMissing_data();
    void browserAddsSchemeOnlyWhenMissing();
    void propertyPickedFromTheList();
    void navigatorDeleteAsks_data();
    void navigatorDeleteAsks();
    void deleteInAnEmptyPaneAsksNothing();
    void enteringAPanePostsAndBinds();
    void insertInContactInfoBelongsToContact();
    void insertKeyAddsRowsThroughTheNavigator();
    void insertButtonFromOutsideKeepsTheNewRow();
    void insertedNoteTakesTyping();
    void postingNoteRefreshesContacts();
    void postingContactMovesToLast();
    void keyTable_data();
    void keyTable();
    void deleteWhileEditingCellDeletesCharacters();
    void noteKeepsItsStartTime();
    void noteLengthWarning();
    void noteLengthWarningIsPaintedAndCountsCharacters_data();
    void noteLengthWarningIsPaintedAndCountsCharacters();
    void newContactTakesItsFieldsAndNotes();
    void editOfContactDeletedElsewhereKeepsText();
    void pastedControlCharacterIsRefused();

private:
    QStringList names() const;
    void clickCell(DBGrid* grid, int dataColumn, int row);
    void chooseFromPopup(const QString& property, QAction* item);
    static void typeIntoCell(DBGrid* grid, const QString& text);
    int rowOfProperty(const QString& property) const;
    // Opens the cell's editor with F2, types the text over the old one and
    // presses Enter.
    void retypeCellOfField(DBGrid* grid, const QString& fieldName, const QString& text);
    void clickNavigator(DBNavigator::Button button);
    // Recreated for each test by init and destroyed by cleanup. m_window points into it and is
    // invalid once it is reset.
    std::unique_ptr<AppFixture> m_app;
    TfrmTesmora* m_window = nullptr;
    // Database ids of two seeded contacts, used in SQL checks and to tell which contact a new row
    // belongs to.
    qint64 m_anna = 0;
    qint64 m_crab = 0;
};

void TestPanes::init()
{
    m_app = std::make_unique<AppFixture>();
    TestDatabase& db = m_app->db;
    m_anna = db.addContact(QStringLiteral("Anna Abbot"), QStringLiteral("5550002222"));
    m_crab = db.addContact(QStringLiteral("crab shack"), QStringLiteral("5550001111"));
    // Zed has an empty phone and no field values, which the empty-phone and empty-pane tests rely
    // on.
    db.addContact(QStringLiteral("Zed"), QStringLiteral(""));
    // The quote and the asterisk test that fast search treats both as plain characters.
    db.addContact(QStringLiteral("O'Brien*"), QStringLiteral("5559990000"));
    db.addValue(m_anna, QStringLiteral("E-mail"), QStringLiteral("anna@example.com"));
    db.addValue(m_anna, QStringLiteral("Web-site"), QStringLiteral("example.org"));
    // The blanks and dash in this fax number are expected to be dropped when it is dialled:
    // popupActions expects "5550100".
    db.addValue(m_anna, QStringLiteral("Fax"), QStringLiteral(" 555-0100 "));
    // A value that reads "Fax" under a property other than Fax; popupArming checks that clicking
    // it arms nothing.
    db.addValue(m_anna, QStringLiteral("Company"), QStringLiteral("Fax"));
    db.addValue(m_crab, QStringLiteral("E-mail"), QStringLiteral("crab@example.com"));
    db.addNote(m_anna, QDateTime(QDate(2026, 1, 5), QTime(9, 30)), QStringLiteral("first call"));
    m_window = &m_app->start();
    // A modem that is never there: every dial request stops at the port.
    auto modem = std::make_unique<FakeModemProbe>();
    modem->status = FakeModemProbe::absent();
    m_window->setModemProbe(std::move(modem));
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Start-up must produce no message, or later message checks would see leftovers.
    QVERIFY(m_app->messages.texts().isEmpty());
}

// Destroys the window and database together, so no dataset state carries over into the next test.
void TestPanes::cleanup()
{
    m_app.reset();
}

// Reads the Client value of every row in the dataset's current order. The list therefore reflects
// the sort order and any fast-search filter.
QStringList TestPanes::names() const
{
    QStringList result;
    const Dataset& contacts = m_app->module->taCustomers;
    for (int row = 0; row < contacts.recordCount(); ++row)
        result.append(contacts.value(row, contacts.fieldIndex(QStringLiteral("Client"))).toString());
    return result;
}

// dataCellRect is in grid coordinates, while mouse events go to the viewport, so the cell centre
// is mapped into the viewport first.
void TestPanes::clickCell(DBGrid* grid, int dataColumn, int row)
{
    const QRect rect = grid->dataCellRect(dataColumn, row);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, rect.center()));
}

// Typing into the current cell: the first key opens the cell's editor, which
// has the focus for the rest.
void TestPanes::typeIntoCell(DBGrid* grid, const QString& text)
{
    // The QTRY checks wait until the editor is open and has the focus; keys sent before then would
    // reach the grid instead.
    QTest::keyClicks(grid, text.left(1));
    QTRY_VERIFY(grid->isEditorOpen());
    QTRY_VERIFY(grid->editorWidget()->hasFocus());
    QTest::keyClicks(grid->editorWidget(), text.mid(1));
}

// Returns the first row whose property name matches, or -1 when the current contact has no such
// property.
int TestPanes::rowOfProperty(const QString& property) const
{
    const Dataset& fields = m_app->module->quClientParams;
    for (int r = 0; r < fields.recordCount(); ++r) {
        if (fields.displayText(r, fields.fieldIndex(QStringLiteral("ParamDescr"))) == property)
            return r;
    }
    return -1;
}

// A left click on the field's name cell, then a right click and the item of
// the pop-up menu, as the user chooses it.
void TestPanes::chooseFromPopup(const QString& property, QAction* item)
{
    // The left click selects the row and arms the menu item for that property; item->isEnabled()
    // below fails if the wrong row was clicked.
    DBGrid* grid = m_window->dbgParams;
    const int row = rowOfProperty(property);
    QVERIFY(row >= 0);
    clickCell(grid, grid->dataColumnOfField(QStringLiteral("ParamDescr")), row);
    const QPoint at = grid->viewport()->mapFrom(
        grid, grid->dataCellRect(grid->dataColumnOfField(QStringLiteral("ParamDescr")), row).center());
    // A right click, and the context menu request the platform makes of it.
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, at);
    // The menu is expected to open from this context-menu event.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &request);
    QMenu* menu = m_window->popParams;
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(item->isEnabled());
    // Clicks the item's own rectangle, then waits for the menu to close, so the action has run
    // before the caller checks its results.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QTRY_VERIFY(!menu->isVisible());
}

// The data column is selected first, so F2 opens the editor of that field's cell. Ctrl+A selects
// the old text, so the typed text replaces it rather than being added to it.
void TestPanes::retypeCellOfField(DBGrid* grid, const QString& fieldName, const QString& text)
{
    grid->setSelectedDataColumn(grid->dataColumnOfField(fieldName));
    QTest::keyClick(grid, Qt::Key_F2);
    QTRY_VERIFY(grid->isEditorOpen());
    QWidget* editor = grid->editorWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

void TestPanes::clickNavigator(DBNavigator::Button button)
{
    // Clicks the button widget itself, so the navigator's own click handling and after-steps run,
    // not only doAction.
    QTest::mouseClick(m_window->dbnCall->button(button), Qt::LeftButton);
}

// The window starts sorted by name ascending. One click on Client flips the order to descending, a
// second flips it back, and a click on Phone switches to phone descending. The expected phone
// order is 5559990000, 5550002222, 5550001111, then Zed's empty phone last.
void TestPanes::contactsTitleClickSorts_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("byName");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("name flips to descending")
        << QStringList { "Client" } << true << false
        << QStringList { "crab shack", "Zed", "O'Brien*", "Anna Abbot" };
    QTest::newRow("name twice is ascending again")
        << QStringList { "Client", "Client" } << true << true
        << QStringList { "Anna Abbot", "O'Brien*", "Zed", "crab shack" };
    QTest::newRow("phone from name ascending is descending")
        << QStringList { "Phone" } << false << false
        << QStringList { "O'Brien*", "Anna Abbot", "crab shack", "Zed" };
}

void TestPanes::contactsTitleClickSorts()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, byName);
    QFETCH(bool, ascending);
    QFETCH(QStringList, order);
    Dataset& contacts = m_app->module->taCustomers;
    // Calls the title-click handler directly with a pointer to the clicked field.
    for (const QString& field : clicks)
        m_window->dbgClientsTitleClick(&contacts.fieldByName(field));
    QCOMPARE(m_window->sort.bSortByName, byName);
    QCOMPARE(m_window->sort.bAsc, ascending);
    // The dataset's SQL must be exactly the statement SortState builds for those flags.
    QCOMPARE(contacts.sql(), SortState::contactsStatement(byName, ascending));
    QCOMPARE(names(), order);
    // After each re-sort the first row is current.
    QCOMPARE(contacts.currentRow(), 0);
    // The contact info follows the new current contact.
    QCOMPARE(m_app->module->quClientParams.parameter(QStringLiteral("IdClient")),
             contacts.fieldByName(QStringLiteral("IdClient")).value());
}

// The fields pane starts by property ascending, as the "value" row shows: a click on Value changes
// neither flag. Clicking the property title flips it to descending. A following click on the order
// title switches to order sorting, with ascending set.
void TestPanes::fieldsTitleClickSorts_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("byOrder");
    QTest::addColumn<bool>("ascending");
    QTest::newRow("property flips to descending") << QStringList { "ParamDescr" } << false << false;
    QTest::newRow("then order flips again") << QStringList { "ParamDescr", "TypeID" } << true << true;
    QTest::newRow("value changes nothing") << QStringList { "Value" } << false << true;
}

void TestPanes::fieldsTitleClickSorts()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, byOrder);
    QFETCH(bool, ascending);
    Dataset& fields = m_app->module->quClientParams;
    for (const QString& field : clicks)
        m_window->dbgParamsTitleClick(&fields.fieldByName(field));
    QCOMPARE(m_window->sort.bSortById, byOrder);
    QCOMPARE(m_window->sort.bAscField, ascending);
    QCOMPARE(fields.sql(), SortState::contactInfoStatement(byOrder, ascending));
    // The re-sorted query must still post to ClientParam, and Anna's four values must still be
    // there.
    QCOMPARE(fields.updateTable(), QStringLiteral("ClientParam"));
    QCOMPARE(fields.recordCount(), 4);
}

void TestPanes::sortGlyphGoesByPosition()
{
    // Draws one title cell, 100 px wide, into a transparent image and reports whether anything was
    // painted in the rightmost 16 px of its top 16 rows. For data column 1 the cell spans x 100 to
    // 199, so x 184 to 199 is checked.
    const auto glyphAt = [this](int dataColumn, bool contacts) {
        QImage image(400, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const QRect title(dataColumn * 100, 0, 100, 20);
        if (contacts)
            m_window->dbgClientsDrawColumnCell(&painter, title, dataColumn);
        else
            m_window->dbgParamsDrawColumnCell(&painter, title, dataColumn);
        painter.end();
        // Something drawn at the right end of that title, nothing at its left.
        bool right = false;
        for (int x = title.right() - 15; x <= title.right(); ++x)
            for (int y = 0; y < 16; ++y)
                right = right || qAlpha(image.pixel(x, y)) > 0;
        return right;
    };
    // Contacts are sorted by name, and Client is data column 0, so the glyph is on that title
    // only.
    QVERIFY(glyphAt(0, true));
    QVERIFY(!glyphAt(1, true));
    // Fields by name: the glyph on the second data column; by order, the first.
    QVERIFY(glyphAt(1, false));
    QVERIFY(!glyphAt(0, false));
    m_window->dbgParamsTitleClick(&m_app->module->quClientParams.fieldByName(QStringLiteral("TypeID")));
    QVERIFY(glyphAt(0, false));
    QVERIFY(!glyphAt(1, false));
    m_window->dbgClientsTitleClick(&m_app->module->taCustomers.fieldByName(QStringLiteral("Phone")));
    QVERIFY(!glyphAt(0, true));
    QVERIFY(glyphAt(1, true));
    // A contact without fields shows no glyph there.
    QVERIFY(m_app->module->taCustomers.locate(QStringLiteral("Client"), QStringLiteral("Zed")));
    QVERIFY(!glyphAt(0, false));
    QVERIFY(!glyphAt(1, false));

    // After the user moves "Phone" before "Name", the first data column is
    // "Phone": sorting by name keeps the glyph on that first position.
    m_window->dbgClients->horizontalHeader()->moveSection(1, 0);
    QCOMPARE(m_window->dbgClients->fieldAtDataColumn(0)->name(), QStringLiteral("Phone"));
    m_window->dbgClientsTitleClick(&m_app->module->taCustomers.fieldByName(QStringLiteral("Client")));
    QVERIFY(glyphAt(0, true));

    // No rows, no glyph.
    m_app->db.exec(QStringLiteral("DELETE FROM Customers"));
    m_app->module->taCustomers.refresh();
    QVERIFY(!glyphAt(0, true));
    QVERIFY(!glyphAt(1, true));
}

// Column and row are grid cells, with 0 as the indicator column and the title row; data cells
// start at 1 in both. "(kept)" means the hint set before the move must stay unchanged.
void TestPanes::contactsHints_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("hint");
    const QString kept = QStringLiteral("(kept)");
    QTest::newRow("name title") << 1 << 0 << false << "Click to sort by names";
    QTest::newRow("phone title") << 2 << 0 << false << "Click to sort by phones";
    QTest::newRow("phone cell") << 2 << 1 << false << "Double click to dial the phone number";
    QTest::newRow("name cell") << 1 << 1 << false << "";
    QTest::newRow("indicator cell") << 0 << 2 << false << "";
    QTest::newRow("indicator title keeps hint") << 0 << 0 << false << kept;
    QTest::newRow("title while editing keeps hint") << 1 << 0 << true << kept;
    QTest::newRow("phone cell while editing") << 2 << 1 << true << "";
}

void TestPanes::contactsHints()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(bool, editing);
    QFETCH(QString, hint);
    DBGrid* grid = m_window->dbgClients;
    // Putting the contacts into edit state keeps title hints and clears the phone-cell hint, as
    // the last two rows expect.
    if (editing)
        m_app->module->taCustomers.edit();
    grid->setHint(QStringLiteral("(kept)"));
    // Grid cell (c, r) is data cell (c - 1, r - 1); row 0 uses the title rectangle of data column
    // c - 1.
    const QRect rect = row == 0 ? grid->titleCellRect(column - 1) : grid->dataCellRect(column - 1, row - 1);
    QPoint at = rect.center();
    // The indicator column has no data cell, so the point lies at the middle of the vertical
    // header, at the header's height or at the row's centre.
    if (column == 0) {
        at = QPoint(grid->verticalHeader()->width() / 2,
                    row == 0 ? grid->horizontalHeader()->height() / 2
                             : grid->dataCellRect(0, row - 1).center().y());
    }
    // First checks that the point maps back to the wanted cell, so a wrong hint is not a wrong
    // point.
    QCOMPARE(grid->cellAt(at.x(), at.y()), (DBGrid::Cell { column, row }));
    // Calls the mouse-move handler directly with no modifiers.
    m_window->dbgClientsMouseMove({}, at.x(), at.y());
    QCOMPARE(grid->hint(), hint);
}

// Column 1 is the order, 2 the property and 3 the value. Only the property cells point to the
// pop-up menu.
void TestPanes::fieldsHints_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("hint");
    QTest::newRow("order title") << 1 << 0 << "Click to sort in order";
    QTest::newRow("property title") << 2 << 0 << "Click to sort by property";
    QTest::newRow("value title") << 3 << 0 << "";
    QTest::newRow("property cell") << 2 << 1 << "Click the right mouse button for pop-up menu";
    QTest::newRow("value cell") << 3 << 2 << "";
}

void TestPanes::fieldsHints()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, hint);
    DBGrid* grid = m_window->dbgParams;
    grid->setHint(QStringLiteral("(kept)"));
    const QRect rect = row == 0 ? grid->titleCellRect(column - 1) : grid->dataCellRect(column - 1, row - 1);
    QCOMPARE(grid->cellAt(rect.center().x(), rect.center().y()), (DBGrid::Cell { column, row }));
    m_window->dbgParamsMouseMove({}, rect.center().x(), rect.center().y());
    QCOMPARE(grid->hint(), hint);
}

// Matching ignores case, strips blanks and takes quotes and asterisks literally. "ab" finds "Anna
// Abbot" and "crab shack". "n*" finds only "O'Brien*", because "Anna Abbot" has an n but no
// asterisk.
void TestPanes::fastSearchByName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("any case") << "ab" << QStringList { "Anna Abbot", "crab shack" };
    QTest::newRow("blanks stripped") << "  zed " << QStringList { "Zed" };
    QTest::newRow("quote") << "o'b" << QStringList { "O'Brien*" };
    QTest::newRow("asterisk literal") << "n*" << QStringList { "O'Brien*" };
    QTest::newRow("nothing") << "xyz" << QStringList {};
}

void TestPanes::fastSearchByName()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    m_window->meName->setFocus();
    QTest::keyClicks(m_window->meName, typed);
    // The edit shows typed text in upper case, while the filter still matches "crab shack" in
    // lower case.
    QCOMPARE(m_window->meName->text(), typed.toUpper());
    QCOMPARE(names(), shown);
    // Row 0 is current when anything matches; with no match there is no current row (-1).
    QCOMPARE(m_app->module->taCustomers.currentRow(), shown.isEmpty() ? -1 : 0);
    // Escape empties the field and brings back all four contacts.
    QTest::keyClick(m_window->meName, Qt::Key_Escape);
    QCOMPARE(m_window->meName->text(), QString());
    QCOMPARE(names().size(), 4);
}

void TestPanes::fastSearchFieldsAndButtons()
{
    UpperCaseEdit* name = m_window->meName;
    MaskEdit* phone = m_window->mePhone;
    QVERIFY(m_window->NameBtn->isChecked());
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("crab"));
    QCOMPARE(names(), QStringList { "crab shack" });

    // Into the phone field: the name is emptied, the whole list is back.
    phone->setFocus();
    // Focus in the phone field checks its button and clears the name search.
    QVERIFY(m_window->PhoneBtn->isChecked());
    QCOMPARE(name->text(), QString());
    QCOMPARE(names().size(), 4);
    QTest::keyClicks(phone, QStringLiteral("0001"));
    QCOMPARE(names(), QStringList { "crab shack" });
    // The filter keeps the typed digits as a substring between asterisks.
    QCOMPARE(m_app->module->taCustomers.filter(), QStringLiteral("Phone LIKE '*0001*'"));

    // Leaving a half-filled phone field is refused with the exact message.
    m_app->messages.clear();
    QVERIFY(phone->hasFocus());
    name->setFocus();
    // The refused leave puts the focus back after the move, so the check waits for it.
    QTRY_VERIFY(phone->hasFocus());
    // The refused leave did not enter the name field: the phone text stays.
    QCOMPARE(phone->value(), QStringLiteral("0001"));
    QVERIFY(m_app->messages.texts().contains(
        QStringLiteral("Invalid input value.  Use escape key to abandon changes")));
    // Esc empties it, and then it can be left.
    QTest::keyClick(phone, Qt::Key_Escape);
    QCOMPARE(phone->value(), QString());
    QCOMPARE(names().size(), 4);
    // Once the phone field is empty, the name button can move the focus into the name field.
    m_window->NameBtnClick();
    QTRY_VERIFY(name->hasFocus());

    // A title click while searching re-sorts only the matching rows.
    QTest::keyClicks(name, QStringLiteral("a"));
    const QStringList matching = names();
    // The matching rows come up by name ascending, so one title click gives the same rows in
    // reverse.
    m_window->dbgClientsTitleClick(&m_app->module->taCustomers.fieldByName(QStringLiteral("Client")));
    QStringList reversed = matching;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(names(), reversed);

    // "Remove filter" empties both fields.
    m_window->FilterBtnClick();
    QCOMPARE(name->text(), QString());
    QCOMPARE(names().size(), 4);
    QVERIFY(!m_app->module->taCustomers.isFiltered());
}

// An empty table with a quote, an asterisk and a percent sign in the search must raise no message,
// and with no current contact the contact info parameter is 0.
void TestPanes::fastSearchOnEmptyTable()
{
    m_app->db.exec(QStringLiteral("DELETE FROM Customers"));
    m_app->module->taCustomers.refresh();
    m_window->meName->setFocus();
    QTest::keyClicks(m_window->meName, QStringLiteral("a'*%"));
    QVERIFY(names().isEmpty());
    QVERIFY(m_app->messages.texts().isEmpty());
    QCOMPARE(m_app->module->quClientParams.parameter(QStringLiteral("IdClient")).toLongLong(), 0);
}

// The focus starts in the name field, so the click enters the phone field from outside.
void TestPanes::clickIntoEmptyPhoneSearchTypesFromTheStart()
{
    MaskEdit* phone = m_window->mePhone;
    m_window->meName->setFocus();
    QTRY_VERIFY(m_window->meName->hasFocus());
    // A click at the right end of the empty field, past its ten positions.
    QTest::mouseClick(phone, Qt::LeftButton, {}, QPoint(phone->width() - 4, phone->height() / 2));
    QTRY_VERIFY(phone->hasFocus());
    QTest::keyClicks(phone, QStringLiteral("0001"));
    // Typing starts at the first of the ten positions even though the click landed past them;
    // unfilled positions show as underscores.
    QCOMPARE(phone->text(), QStringLiteral("0001______"));
    // No beep means no typed digit was refused.
    QCOMPARE(m_app->messages.beeps(), 0);
    QCOMPARE(names(), QStringList { "crab shack" });
}

// "555" matches three contacts; Zed's empty phone does not match. The first match is current.
void TestPanes::refusedPhoneSearchLeaveKeepsTheContact()
{
    MaskEdit* phone = m_window->mePhone;
    DBGrid* grid = m_window->dbgClients;
    Dataset& contacts = m_app->module->taCustomers;
    QTest::mouseClick(phone, Qt::LeftButton, {}, QPoint(4, phone->height() / 2));
    QTRY_VERIFY(phone->hasFocus());
    QTest::keyClicks(phone, QStringLiteral("555"));
    const QStringList shown = names();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(contacts.currentRow(), 0);
    // The current id and the navigator's data source are saved, to prove the refused click changed
    // neither.
    const QVariant current = contacts.fieldByName(QStringLiteral("IdClient")).value();
    const DataSource* bound = m_window->dbnCall->dataSource();

    // A click on another contact tries to leave the half-filled search.
    clickCell(grid, grid->dataColumnOfField(QStringLiteral("Client")), 2);
    QTRY_VERIFY(phone->hasFocus());
    // The short wait lets events that follow the refused leave run, so a second message or a late
    // row change would show up below.
    QTest::qWait(20);
    // Exactly one error: the attempted leave was reported once.
    QCOMPARE(m_app->messages.errors(),
             QStringList { QStringLiteral("Invalid input value.  Use escape key to abandon changes") });
    QVERIFY(phone->hasFocus());
    QCOMPARE(contacts.currentRow(), 0);
    QCOMPARE(contacts.fieldByName(QStringLiteral("IdClient")).value(), current);
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(m_app->module->quClientParams.parameter(QStringLiteral("IdClient")), current);
    QCOMPARE(names(), shown);
    QCOMPARE(phone->text(), QStringLiteral("555_______"));
    QCOMPARE(m_window->dbnCall->dataSource(), bound);
}

// The phone cell of the crab shack records its number and then fails at the absent modem. The name
// cell does nothing. Zed's empty phone reports "Field is empty!". A contact in edit state dials
// nothing.
void TestPanes::doubleClickDials_data()
{
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("number");
    QTest::newRow("phone dials") << "crab shack"
                                 << "Phone" << false << "Unable to open COM1"
                                 << "5550001111";
    QTest::newRow("name does nothing") << "crab shack"
                                       << "Client" << false << ""
                                       << "";
    QTest::newRow("empty phone") << "Zed"
                                 << "Phone" << false << "Field is empty!"
                                 << "";
    QTest::newRow("while editing nothing") << "crab shack"
                                           << "Phone" << true << ""
                                           << "";
}

void TestPanes::doubleClickDials()
{
    QFETCH(QString, contact);
    QFETCH(QString, field);
    QFETCH(bool, editing);
    QFETCH(QString, message);
    QFETCH(QString, number);
    Dataset& contacts = m_app->module->taCustomers;
    QVERIFY(contacts.locate(QStringLiteral("Client"), contact));
    // The selected data column decides which field the double click acts on.
    m_window->dbgClients->setSelectedDataColumn(m_window->dbgClients->dataColumnOfField(field));
    if (editing)
        contacts.edit();
    m_window->dbgClientsDblClick();
    QCOMPARE(m_app->messages.texts(), message.isEmpty() ? QStringList {} : QStringList { message });
    // The number the window tried to dial, or an empty string when it tried none.
    QCOMPARE(m_window->dialRequest().phoneToDial(), number);
}

// Items are armed by the property name of the clicked row: e-mail, web-site and fax each arm their
// own item. Company arms none, and a value cell that reads "Fax" arms nothing either.
void TestPanes::popupArming_data()
{
    QTest::addColumn<QString>("property"); // the name cell clicked; "" clicks a value cell
    QTest::addColumn<QString>("armed");
    QTest::newRow("e-mail") << "E-mail"
                            << "imnEmail";
    QTest::newRow("web-site") << "Web-site"
                              << "imnBrowser";
    QTest::newRow("fax") << "Fax"
                         << "imnFax";
    QTest::newRow("ordinary name") << "Company"
                                   << "";
    QTest::newRow("value reading Fax") << ""
                                       << "";
}

void TestPanes::popupArming()
{
    QFETCH(QString, property);
    QFETCH(QString, armed);
    Dataset& fields = m_app->module->quClientParams;
    DBGrid* grid = m_window->dbgParams;
    const int nameColumn = grid->dataColumnOfField(QStringLiteral("ParamDescr"));
    const int valueColumn = grid->dataColumnOfField(QStringLiteral("Value"));
    if (property.isEmpty()) {
        // Finds Anna's Company row by its value "Fax" and clicks its value cell, not its name
        // cell.
        QVERIFY(fields.locate(QStringLiteral("Value"), QStringLiteral("Fax")));
        clickCell(grid, valueColumn, fields.currentRow());
    } else {
        int row = -1;
        for (int r = 0; r < fields.recordCount(); ++r) {
            if (fields.displayText(r, fields.fieldIndex(QStringLiteral("ParamDescr"))) == property)
                row = r;
        }
        QVERIFY(row >= 0);
        clickCell(grid, nameColumn, row);
    }
    // Exactly the armed item is enabled, or none when `armed` is empty.
    for (QAction* item : { m_window->imnEmail, m_window->imnBrowser, m_window->imnFax })
        QCOMPARE(item->isEnabled(), item->objectName() == armed);
}

// Each armed item acts on the value taken when its property was clicked: mail, browser, fax, and
// then the report for an empty value.
void TestPanes::popupActions()
{
    Dataset& fields = m_app->module->quClientParams;
    DBGrid* grid = m_window->dbgParams;
    const int nameColumn = grid->dataColumnOfField(QStringLiteral("ParamDescr"));
    const auto clickName = [&](const QString& property) {
        for (int r = 0; r < fields.recordCount(); ++r) {
            if (fields.displayText(r, fields.fieldIndex(QStringLiteral("ParamDescr"))) == property)
                clickCell(grid, nameColumn, r);
        }
    };
    clickName(QStringLiteral("E-mail"));
    QCOMPARE(m_window->actionValue(), QStringLiteral("anna@example.com"));
    // A move to another contact keeps the armed item and its value.
    m_app->module->taCustomers.next();
    QVERIFY(m_window->imnEmail->isEnabled());
    m_window->imnEmail->trigger();
    QCOMPARE(m_app->shell.opened,
             QStringList { QStringLiteral("mailto:anna@example.com?BODY=Dear ")
                           + m_app->module->taCustomers.fieldByName(QStringLiteral("Client")).asString()
                           + QStringLiteral(",") });

    // Back to Anna, whose web-site and fax rows are in the fields pane again.
    m_app->module->taCustomers.first();
    clickName(QStringLiteral("Web-site"));
    m_window->imnBrowser->trigger();
    QCOMPARE(m_app->shell.opened.last(), QStringLiteral("http://example.org"));
    // The second trigger must not add a second scheme.
    m_window->imnBrowser->trigger(); // "http://" is in it now
    QCOMPARE(m_app->shell.opened.last(), QStringLiteral("http://example.org"));

    clickName(QStringLiteral("Fax"));
    m_window->imnFax->trigger();
    // The fax value " 555-0100 " is dialled as digits only.
    QCOMPARE(m_window->dialRequest().phoneToDial(), QStringLiteral("5550100"));

    // An empty armed value is reported, nothing is opened.
    m_app->db.exec(QStringLiteral("UPDATE ClientParam SET Value = '' WHERE Value = 'example.org'"));
    // Requerying loads the emptied value into the pane before the property is clicked again.
    m_app->module->RequeryContactFields();
    clickName(QStringLiteral("Web-site"));
    m_app->messages.clear();
    // Counts what was opened before, so the check after the trigger proves nothing new was opened.
    const int opened = m_app->shell.opened.size();
    m_window->imnBrowser->trigger();
    QCOMPARE(m_app->messages.texts(), QStringList { QStringLiteral("Field is empty!") });
    QCOMPARE(m_app->shell.opened.size(), opened);
}

void TestPanes::browserAddsSchemeOnlyWhenMissing_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("opened");
    QTest::newRow("no scheme") << "example.org"
                               << "http://example.org";
    QTest::newRow("https") << "https://example.com"
                           << "https://example.com";
    QTest::newRow("scheme in capitals") << "HTTPS://Example.com/a"
                                        << "HTTPS://Example.com/a";
    QTest::newRow("http") << "http://example.org"
                          << "http://example.org";
    QTest::newRow("another scheme") << "ftp://files.example.org"
                                    << "ftp://files.example.org";
    QTest::newRow("http further on") << "www.example.org/?to=http://a.example"
                                     << "http://www.example.org/?to=http://a.example";
    QTest::newRow("a port is no scheme") << "example.org:8080/x"
                                         << "http://example.org:8080/x";
}

void TestPanes::browserAddsSchemeOnlyWhenMissing()
{
    QFETCH(QString, value);
    QFETCH(QString, opened);
    // Replaces Anna's web-site value through a bound parameter, then requeries so the pane shows
    // it.
    m_app->db.exec(QStringLiteral("UPDATE ClientParam SET Value = ? WHERE Value = 'example.org'"), { value });
    m_app->module->RequeryContactFields();
    chooseFromPopup(QStringLiteral("Web-site"), m_window->imnBrowser);
    QCOMPARE(m_app->shell.opened, QStringList { opened });
    QVERIFY(m_app->messages.texts().isEmpty());
    // The value keeps what was opened: a second choice opens the same.
    m_window->imnBrowser->trigger();
    QCOMPARE(m_app->shell.opened, QStringList({ opened, opened }));
}

// A new field of the current contact, its field type picked from the
// "Property" list with the keys and its value typed, posted with Enter.
void TestPanes::propertyPickedFromTheList()
{
    // Clicking a value cell binds the navigator to the contact info. Its Insert button then adds a
    // row and gives the focus to the Property cell.
    DBGrid* grid = m_window->dbgParams;
    Dataset& fields = m_app->module->quClientParams;
    clickCell(grid, grid->dataColumnOfField(QStringLiteral("Value")), 0);
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsClientParams);
    QTest::mouseClick(m_window->dbnCall->button(DBNavigator::Button::Insert), Qt::LeftButton);
    QCOMPARE(fields.state(), Dataset::State::Insert);
    QTRY_VERIFY(grid->hasFocus());
    QCOMPARE(grid->selectedField()->name(), QStringLiteral("ParamDescr"));

    QTest::keyClick(grid, Qt::Key_F2);
    // F2 on the Property cell opens a combo box editor; QPointer lets the waits below see the
    // editor if it is deleted.
    QPointer<QComboBox> list = qobject_cast<QComboBox*>(grid->editorWidget());
    QVERIFY(list);
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(list && list->view()->isVisible());
    const int mobile = list->findText(QStringLiteral("Mobile"));
    QVERIFY(mobile >= 0);
    QAbstractItemView* view = list->view();
    // Steps the list's current row toward "Mobile" one key at a time. The count bounds the loop if
    // the row never arrives.
    for (int i = 0; i < list->count() && view->currentIndex().row() != mobile; ++i)
        QTest::keyClick(view, view->currentIndex().row() < mobile ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(list && !list->view()->isVisible());
    QCOMPARE(list->currentText(), QStringLiteral("Mobile"));

    // Tab leaves the combo box for the Value cell.
    QTest::keyClick(list, Qt::Key_Tab);
    QTRY_COMPARE(grid->selectedField()->name(), QStringLiteral("Value"));
    typeIntoCell(grid, QStringLiteral("0170 555"));
    QTest::keyClick(grid->editorWidget(), Qt::Key_Return);
    // Enter in the value editor posts the row: the dataset is back in browse state with no
    // message.
    QCOMPARE(fields.state(), Dataset::State::Browse);
    QVERIFY(m_app->messages.texts().isEmpty());
    // The join through Parametrs checks that the chosen type was stored for Anna, not only shown.
    QCOMPARE(m_app->db
                 .scalar(QStringLiteral("SELECT ParamDescr FROM ClientParam JOIN Parametrs USING (ParamID) "
                                        "WHERE IdClient = ? AND Value = '0170 555'"),
                         { m_anna })
                 .toString(),
             QStringLiteral("Mobile"));
}

// Six rows: contacts, fields and notes, each answered yes and no.
void TestPanes::navigatorDeleteAsks_data()
{
    QTest::addColumn<QString>("pane");
    QTest::addColumn<bool>("yes");
    for (const char* pane : { "contacts", "fields", "notes" }) {
        QTest::addRow("%s yes", pane) << QString::fromLatin1(pane) << true;
        QTest::addRow("%s no", pane) << QString::fromLatin1(pane) << false;
    }
}

void TestPanes::navigatorDeleteAsks()
{
    QFETCH(QString, pane);
    QFETCH(bool, yes);
    const auto count = [this](const char* table) {
        return m_app->db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
    };
    // The table that loses a row when the pane's current record is deleted.
    const char* table = pane == QLatin1String("contacts") ? "Customers"
        : pane == QLatin1String("fields")                 ? "ClientParam"
                                                          : "CallHistory";
    if (pane == QLatin1String("fields"))
        m_window->dbgParams->setFocus();
    else if (pane == QLatin1String("notes"))
        m_window->dbgHistory->setFocus();
    else
        m_window->dbgClients->setFocus();
    // The navigator follows the focused pane, so the focus must have arrived before Delete is
    // sent.
    QTRY_VERIFY(QApplication::focusWidget());
    const int before = count(table);
    const int customers = count("Customers");
    // The recorded messages return this answer to the next question asked.
    m_app->messages.setNextAnswers({ yes });
    m_window->dbnCall->doAction(DBNavigator::Button::Delete);
    QCOMPARE(m_app->messages.texts(),
             QStringList { QStringLiteral("Are you about to delete the current record? ") });
    // Yes removes exactly one row; no keeps them all.
    QCOMPARE(count(table), yes ? before - 1 : before);
    // Deleting a field value or a note must not remove the contact it belongs to.
    if (pane != QLatin1String("contacts"))
        QCOMPARE(count("Customers"), customers);
}

void TestPanes::deleteInAnEmptyPaneAsksNothing()
{
    // Zed has no field values, so the bound pane is empty.
    QVERIFY(m_app->module->taCustomers.locate(QStringLiteral("Client"), QStringLiteral("Zed")));
    m_window->dbgParams->setFocus();
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsClientParams);
    QVERIFY(m_app->module->quClientParams.isEmpty());
    m_app->messages.setNextAnswers({ true });
    QTest::keyClick(m_window->dbgParams, Qt::Key_Delete);
    // No question is asked when there is no row to delete.
    QVERIFY(m_app->messages.texts().isEmpty());
}

void TestPanes::enteringAPanePostsAndBinds()
{
    Dataset& contacts = m_app->module->taCustomers;
    // Binds the navigator to the contacts, then puts Anna into edit state by changing her name.
    m_window->dbgClients->setFocus();
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsCustomers);
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("Anna Changed"));
    m_window->dbgParams->setFocus();
    // Moving the focus to the contact info posts the pending edit before the navigator is bound
    // there.
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsClientParams);
    QCOMPARE(contacts.state(), Dataset::State::Browse);
    // The post reached the database, not only the dataset.
    QCOMPARE(m_app->db.scalar(QStringLiteral("SELECT Client FROM Customers WHERE IdClient = ?"), { m_anna })
                 .toString(),
             QStringLiteral("Anna Changed"));
    // The post's after-step: the list stands on its last row.
    QCOMPARE(contacts.currentRow(), contacts.recordCount() - 1);
    m_window->dbgHistory->setFocus();
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsHistory);
}

// The navigator's Insert fills IdClient with the current contact, Anna, and selects the Property
// column, data column 1.
void TestPanes::insertInContactInfoBelongsToContact()
{
    m_window->dbgParams->setFocus();
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsClientParams);
    Dataset& fields = m_app->module->quClientParams;
    QVERIFY(m_window->dbnCall->doAction(DBNavigator::Button::Insert));
    QCOMPARE(fields.state(), Dataset::State::Insert);
    QCOMPARE(fields.fieldByName(QStringLiteral("IdClient")).asInteger(), m_anna);
    QCOMPARE(m_window->dbgParams->selectedDataColumn(), 1);
    QCOMPARE(m_window->dbgParams->selectedField()->name(), QStringLiteral("ParamDescr"));
    fields.fieldByName(QStringLiteral("ParamDescr")).setValue(QStringLiteral("Mobile"));
    fields.fieldByName(QStringLiteral("Value")).setValue(QStringLiteral("0170"));
    QVERIFY(m_window->dbnCall->doAction(DBNavigator::Button::Post));
    // Re-queried: the new row comes back with its order number.
    QCOMPARE(fields.recordCount(), 5);
    QVERIFY(fields.locate(QStringLiteral("Value"), QStringLiteral("0170")));
    QCOMPARE(fields.fieldByName(QStringLiteral("TypeID")).asInteger(), 4);
    QCOMPARE(m_app->db.scalar(QStringLiteral("SELECT IdClient FROM ClientParam WHERE Value = '0170'"))
                 .toLongLong(),
             m_anna);

    // Cancel drops a new row.
    QVERIFY(m_window->dbnCall->doAction(DBNavigator::Button::Insert));
    // Insert followed by Cancel leaves five rows.
    QVERIFY(m_window->dbnCall->doAction(DBNavigator::Button::Cancel));
    QCOMPARE(fields.recordCount(), 5);
}

// Insert in the contacts and contact info grids acts through the navigator,
// as in the call history, with the navigator's after-steps.
void TestPanes::insertKeyAddsRowsThroughTheNavigator()
{
    Dataset& contacts = m_app->module->taCustomers;
    DBGrid* clients = m_window->dbgClients;
    clickCell(clients, clients->dataColumnOfField(QStringLiteral("Client")), 1);
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsCustomers);
    // Records every click the navigator emits, so the Insert key is shown to act through the
    // navigator.
    QSignalSpy clicks(m_window->dbnCall, &DBNavigator::click);
    QTest::keyClick(clients, Qt::Key_Insert);
    QCOMPARE(contacts.state(), Dataset::State::Insert);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.at(0).at(0).value<DBNavigator::Button>(), DBNavigator::Button::Insert);
    // Typing opens the Client cell's editor for the new contact; Enter posts it.
    typeIntoCell(clients, QStringLiteral("Aaron"));
    QTest::keyClick(clients->editorWidget(), Qt::Key_Return);
    QCOMPARE(contacts.state(), Dataset::State::Browse);
    QCOMPARE(
        m_app->db.scalar(QStringLiteral("SELECT count(*) FROM Customers WHERE Client = 'Aaron'")).toInt(), 1);

    // In the contact info the new row belongs to the current contact, and
    // the "Property" cell has the focus.
    DBGrid* params = m_window->dbgParams;
    Dataset& fields = m_app->module->quClientParams;
    // Back to the first contact, whose fields pane has rows to click.
    contacts.first();
    clickCell(params, params->dataColumnOfField(QStringLiteral("Value")), 0);
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsClientParams);
    const int rows = fields.recordCount();
    QTest::keyClick(params, Qt::Key_Insert);
    QCOMPARE(fields.state(), Dataset::State::Insert);
    QCOMPARE(fields.recordCount(), rows + 1);
    // The new row takes the id of the current contact.
    QCOMPARE(fields.fieldByName(QStringLiteral("IdClient")).value(),
             contacts.fieldByName(QStringLiteral("IdClient")).value());
    QVERIFY(params->hasFocus());
    QCOMPARE(params->selectedField()->name(), QStringLiteral("ParamDescr"));
    // While the row is pending, Insert adds no second one.
    QTest::keyClick(params, Qt::Key_Insert);
    QCOMPARE(fields.recordCount(), rows + 1);
    QVERIFY(m_app->messages.texts().isEmpty());
}

// The navigator's Insert, pressed while the focus is outside the bound pane,
// moves the focus into that pane without posting the row it has just added.
void TestPanes::insertButtonFromOutsideKeepsTheNewRow()
{
    DBGrid* params = m_window->dbgParams;
    Dataset& fields = m_app->module->quClientParams;
    clickCell(params, params->dataColumnOfField(QStringLiteral("Value")), 0);
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsClientParams);
    // Moving the focus to the name search leaves the navigator bound to the contact info.
    QTest::mouseClick(m_window->meName, Qt::LeftButton);
    QTRY_VERIFY(m_window->meName->hasFocus());
    const int rows = fields.recordCount();
    QTest::mouseClick(m_window->dbnCall->button(DBNavigator::Button::Insert), Qt::LeftButton);
    // Insert from outside moves the focus into the bound pane and leaves the new row unposted:
    // still in insert state, with no message.
    QTRY_VERIFY(params->hasFocus());
    QCOMPARE(fields.state(), Dataset::State::Insert);
    QCOMPARE(fields.recordCount(), rows + 1);
    QCOMPARE(params->selectedField()->name(), QStringLiteral("ParamDescr"));
    QVERIFY(m_app->messages.texts().isEmpty());

    // The same for a note: it stays new, and the memo takes the typing.
    Dataset& notes = m_app->module->quHistory;
    // Cancels the pending field row before the note case, so it is not posted when the focus
    // moves.
    m_window->dbnCall->doAction(DBNavigator::Button::Cancel);
    // Clicking the first caption binds the navigator to the call history.
    QTest::mouseClick(m_window->dbgHistory->viewport(), Qt::LeftButton, {},
                      m_window->dbgHistory->captionRect(0).center());
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsHistory);
    QTest::mouseClick(m_window->meName, Qt::LeftButton);
    QTRY_VERIFY(m_window->meName->hasFocus());
    QTest::mouseClick(m_window->dbnCall->button(DBNavigator::Button::Insert), Qt::LeftButton);
    QTRY_VERIFY(m_window->dbgHistory->memo()->hasFocus());
    QCOMPARE(notes.state(), Dataset::State::Insert);
    QVERIFY(m_app->messages.texts().isEmpty());
    // Only the seeded note is stored, so the new note was not posted.
    QCOMPARE(m_app->db.scalar(QStringLiteral("SELECT count(*) FROM CallHistory")).toInt(), 1);
}

// After Insert in the call history the user types the note at once.
void TestPanes::insertedNoteTakesTyping()
{
    DBCtrlGrid* history = m_window->dbgHistory;
    QTest::mouseClick(history->viewport(), Qt::LeftButton, {}, history->captionRect(0).center());
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsHistory);
    QTRY_VERIFY(history->hasFocus());
    // The Insert key in the call history adds a note.
    QTest::keyClick(history, Qt::Key_Insert);
    Dataset& notes = m_app->module->quHistory;
    QCOMPARE(notes.state(), Dataset::State::Insert);
    // The memo takes the focus, so the typing below goes to the focus widget with no extra click.
    QTRY_VERIFY(history->memo()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Called back"));
    QCOMPARE(history->memo()->toPlainText(), QStringLiteral("Called back"));
    QTest::mouseClick(m_window->dbnCall->button(DBNavigator::Button::Post), Qt::LeftButton);
    QCOMPARE(notes.state(), Dataset::State::Browse);
    // The posted note belongs to Anna, the current contact.
    QCOMPARE(m_app->db
                 .scalar(QStringLiteral("SELECT count(*) FROM CallHistory WHERE IdClient = ? AND "
                                        "CallDescr = 'Called back'"),
                         { m_anna })
                 .toInt(),
             1);
}

void TestPanes::postingNoteRefreshesContacts()
{
    m_window->dbgHistory->setFocus();
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsHistory);
    // The crab shack becomes the current contact, so the new note is for it.
    Dataset& contacts = m_app->module->taCustomers;
    contacts.locate(QStringLiteral("Client"), QStringLiteral("crab shack"));
    // The phone is changed in the database behind the dataset's back.
    m_app->db.exec(QStringLiteral("UPDATE Customers SET Phone = '111' WHERE IdClient = ?"), { m_crab });
    QVERIFY(m_window->dbnCall->doAction(DBNavigator::Button::Insert));
    m_app->module->quHistory.fieldByName(QStringLiteral("CallDescr")).setValue(QStringLiteral("note"));
    QVERIFY(m_window->dbnCall->doAction(DBNavigator::Button::Post));
    // After posting a note the contacts are reloaded: the same contact is current and shows the
    // phone changed in the database.
    QCOMPARE(contacts.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("crab shack"));
    QCOMPARE(contacts.fieldByName(QStringLiteral("Phone")).asString(), QStringLiteral("111"));
    QCOMPARE(m_app->module->quHistory.fieldByName(QStringLiteral("IdClient")).asInteger(), m_crab);
}

// A new contact has no field values yet, so the contact info pane empties as soon as it is
// inserted.
void TestPanes::postingContactMovesToLast()
{
    m_window->dbgClients->setFocus();
    Dataset& contacts = m_app->module->taCustomers;
    QVERIFY(m_window->dbnCall->doAction(DBNavigator::Button::Insert));
    QCOMPARE(m_app->module->quClientParams.recordCount(), 0);
    contacts.fieldByName(QStringLiteral("Client")).setValue(QStringLiteral("Aaron"));
    // Return in the grid posts the contact. The post's after-step leaves the list on its last row.
    QTest::keyClick(m_window->dbgClients, Qt::Key_Return);
    QCOMPARE(contacts.state(), Dataset::State::Browse);
    QCOMPARE(contacts.currentRow(), contacts.recordCount() - 1);
    QCOMPARE(
        m_app->db.scalar(QStringLiteral("SELECT count(*) FROM Customers WHERE Client = 'Aaron'")).toInt(), 1);
}

// Effects: "asks" is the delete question, "posts" is back to browse, "inserts" adds one row, and
// "none" asks nothing and changes no state. Delete during an edit is a "none" row, while Return
// and Enter during an edit post.
void TestPanes::keyTable_data()
{
    QTest::addColumn<QString>("pane");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("effect"); // "asks", "posts", "inserts", "none"
    QTest::newRow("contacts delete") << "contacts" << int(Qt::Key_Delete) << false << "asks";
    QTest::newRow("contacts delete editing") << "contacts" << int(Qt::Key_Delete) << true << "none";
    QTest::newRow("contacts enter editing") << "contacts" << int(Qt::Key_Return) << true << "posts";
    QTest::newRow("contacts insert") << "contacts" << int(Qt::Key_Insert) << false << "inserts";
    QTest::newRow("fields insert") << "fields" << int(Qt::Key_Insert) << false << "inserts";
    QTest::newRow("fields delete") << "fields" << int(Qt::Key_Delete) << false << "asks";
    QTest::newRow("fields enter editing") << "fields" << int(Qt::Key_Enter) << true << "posts";
    QTest::newRow("notes insert") << "notes" << int(Qt::Key_Insert) << false << "inserts";
    QTest::newRow("notes delete") << "notes" << int(Qt::Key_Delete) << false << "asks";
    QTest::newRow("notes enter editing") << "notes" << int(Qt::Key_Return) << true << "posts";
}

void TestPanes::keyTable()
{
    QFETCH(QString, pane);
    QFETCH(int, key);
    QFETCH(bool, editing);
    QFETCH(QString, effect);
    QWidget* grid = pane == QLatin1String("contacts") ? static_cast<QWidget*>(m_window->dbgClients)
        : pane == QLatin1String("fields")             ? static_cast<QWidget*>(m_window->dbgParams)
                                                      : static_cast<QWidget*>(m_window->dbgHistory);
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    // The dataset bound to the navigator once the pane has the focus.
    Dataset& dataset = m_window->dbnCall->dataSource()->dataset();
    const QString textField = pane == QLatin1String("contacts") ? QStringLiteral("Client")
        : pane == QLatin1String("fields")                       ? QStringLiteral("Value")
                                                                : QStringLiteral("CallDescr");
    // Setting a value puts the dataset into edit state without opening a cell editor.
    if (editing)
        dataset.fieldByName(textField).setValue(QStringLiteral("typed"));
    const int rows = dataset.recordCount();
    // The answer is no, so a Delete that asks removes nothing.
    m_app->messages.setNextAnswers({ false });
    QTest::keyClick(grid, Qt::Key(key));
    const bool asked
        = m_app->messages.texts().contains(QStringLiteral("Are you about to delete the current record? "));
    QCOMPARE(asked, effect == QLatin1String("asks"));
    if (effect == QLatin1String("posts"))
        QCOMPARE(dataset.state(), Dataset::State::Browse);
    else if (editing)
        QVERIFY(dataset.isEditing());
    if (effect == QLatin1String("inserts")) {
        QCOMPARE(dataset.state(), Dataset::State::Insert);
        QCOMPARE(dataset.recordCount(), rows + 1);
    } else if (effect == QLatin1String("none") && !editing) {
        QCOMPARE(dataset.state(), Dataset::State::Browse);
    }
}

// With the cell editor open, Delete removes text: no question, still four contacts and the edit
// still open.
void TestPanes::deleteWhileEditingCellDeletesCharacters()
{
    DBGrid* grid = m_window->dbgClients;
    Dataset& contacts = m_app->module->taCustomers;
    grid->setFocus();
    grid->setSelectedDataColumn(grid->dataColumnOfField(QStringLiteral("Client")));
    QTest::keyClick(grid, Qt::Key_F2);
    QTRY_VERIFY(grid->isEditorOpen());
    QTest::keyClick(grid->editorWidget(), Qt::Key_Home);
    m_app->messages.setNextAnswers({ true });
    QTest::keyClick(grid->editorWidget(), Qt::Key_Delete);
    QVERIFY(m_app->messages.texts().isEmpty());
    QCOMPARE(contacts.recordCount(), 4);
    QVERIFY(contacts.isEditing());
}

// The clock reads 10:15 at Insert and 10:20 before the post. The stored date must be 10:15, the
// time the note was started.
void TestPanes::noteKeepsItsStartTime()
{
    m_app->clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 15)));
    m_window->dbgHistory->setFocus();
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsHistory);
    QTest::keyClick(m_window->dbgHistory, Qt::Key_Insert);
    Dataset& notes = m_app->module->quHistory;
    QCOMPARE(notes.state(), Dataset::State::Insert);
    m_app->clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 20)));
    m_window->dbgHistory->memo()->setPlainText(QStringLiteral("Spoke with Anna"));
    QVERIFY(m_window->dbnCall->doAction(DBNavigator::Button::Post));
    QCOMPARE(
        m_app->db.scalar(QStringLiteral("SELECT Date FROM CallHistory WHERE CallDescr = 'Spoke with Anna'"))
            .toString(),
        QStringLiteral("2026-03-02T10:15:00"));
}

void TestPanes::noteLengthWarning()
{
    QPlainTextEdit* memo = m_window->dbgHistory->memo();
    const QColor normal = memo->palette().color(QPalette::Base);
    // 256 characters, one over the limit, show the tooltip and change the memo's base colour; 255
    // restore both.
    memo->setPlainText(QString(256, QLatin1Char('n')));
    QCOMPARE(memo->toolTip(), QStringLiteral("Text limit is 255 chars."));
    QVERIFY(memo->palette().color(QPalette::Base) != normal);
    memo->setPlainText(QString(255, QLatin1Char('n')));
    QCOMPARE(memo->toolTip(), QString());
    QCOMPARE(memo->palette().color(QPalette::Base), normal);

    // Posting the over-long note is refused, the text stays.
    memo->setPlainText(QString(300, QLatin1Char('x')));
    Dataset& notes = m_app->module->quHistory;
    m_window->dbgHistory->setFocus();
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsHistory);
    m_app->messages.clear();
    // Posting the 300-character note fails: the navigator reports false, one error is shown and
    // the note stays in edit with its full text.
    QVERIFY(!m_window->dbnCall->doAction(DBNavigator::Button::Post));
    QCOMPARE(m_app->messages.errors().size(), 1);
    QVERIFY(notes.isEditing());
    QCOMPARE(notes.fieldByName(QStringLiteral("CallDescr")).asString().size(), 300);
}

void TestPanes::noteLengthWarningIsPaintedAndCountsCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warned");
    // One character outside the Basic Multilingual Plane: two UTF-16 units. The 255 emoji are 510
    // units and must not warn.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("255 letters") << QString(255, QLatin1Char('n')) << false;
    QTest::newRow("256 letters") << QString(256, QLatin1Char('n')) << true;
    QTest::newRow("200 emoji") << emoji.repeated(200) << false;
    QTest::newRow("255 emoji") << emoji.repeated(255) << false;
    QTest::newRow("256 emoji") << emoji.repeated(256) << true;
}

// The warning colour is what the memo shows, and the limit counts
// characters as the database does, not UTF-16 units.
void TestPanes::noteLengthWarningIsPaintedAndCountsCharacters()
{
    QFETCH(QString, text);
    QFETCH(bool, warned);
    DBCtrlGrid* history = m_window->dbgHistory;
    QPlainTextEdit* memo = history->memo();
    QTest::mouseClick(history->viewport(), Qt::LeftButton, {}, history->captionRect(0).center());
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &m_app->module->dsHistory);
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    QTRY_VERIFY(memo->hasFocus());
    // The normal colour is sampled 3 px inside the bottom-right corner of the rendered memo,
    // before anything is pasted.
    const QColor normal = memo->grab().toImage().pixelColor(memo->width() - 3, memo->height() - 3);
    // Select-all and paste replace the memo's text with the clipboard in one edit.
    QApplication::clipboard()->setText(text);
    QTest::keySequence(memo, QKeySequence::SelectAll);
    QTest::keySequence(memo, QKeySequence::Paste);
    QCOMPARE(memo->toPlainText(), text);

    QCOMPARE(memo->toolTip(), warned ? QStringLiteral("Text limit is 255 chars.") : QString());
    const QImage shown = memo->grab().toImage();
    const QColor painted = shown.pixelColor(shown.width() - 3, shown.height() - 3);
    if (warned)
        QCOMPARE(painted, QColor(191, 205, 219));
    else
        QCOMPARE(painted, normal);

    // What is not warned is stored whole; what is warned is refused.
    m_app->messages.clear();
    QTest::mouseClick(m_window->dbnCall->button(DBNavigator::Button::Post), Qt::LeftButton);
    // The length to look for counts characters, not UTF-16 units: the 255 emoji are matched as
    // 255. The query's length() is expected to count the same way.
    const qsizetype characters = text.toUcs4().size();
    const int stored
        = m_app->db
              .scalar(QStringLiteral("SELECT count(*) FROM CallHistory WHERE length(CallDescr) = ?"),
                      { characters })
              .toInt();
    // A note that is not warned is stored at its full length. A warned note stores nothing and
    // gives one error.
    QCOMPARE(stored, warned ? 0 : 1);
    QCOMPARE(m_app->messages.errors().size(), warned ? 1 : 0);
}

void TestPanes::newContactTakesItsFieldsAndNotes()
{
    TdbTesmora& module = *m_app->module;
    clickCell(m_window->dbgClients, 1, 1); // on "O'Brien*", in the middle of the list
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &module.dsCustomers);
    clickNavigator(DBNavigator::Button::Insert);
    QCOMPARE(module.taCustomers.state(), Dataset::State::Insert);
    // Typing over the new row's name and pressing Enter posts the contact.
    retypeCellOfField(m_window->dbgClients, QStringLiteral("Client"), QStringLiteral("Mia New"));
    QCOMPARE(module.taCustomers.state(), Dataset::State::Browse);
    const qint64 mia
        = m_app->db.scalar(QStringLiteral("SELECT IdClient FROM Customers WHERE Client = 'Mia New'"))
              .toLongLong();
    // The new contact was given a positive id.
    QVERIFY(mia > 0);
    // The new contact is the current one, and the grid shows it so.
    QCOMPARE(module.taCustomers.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Mia New"));
    // The grid's current row follows the dataset to the new contact.
    QCOMPARE(m_window->dbgClients->currentIndex().row(), module.taCustomers.currentRow());
    QCOMPARE(module.quClientParams.recordCount(), 0);
    QCOMPARE(module.quHistory.recordCount(), 0);

    // A field value, added in the contact info pane.
    m_window->dbgParams->setFocus();
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &module.dsClientParams);
    clickNavigator(DBNavigator::Button::Insert);
    QCOMPARE(module.quClientParams.state(), Dataset::State::Insert);
    QTest::keyClick(m_window->dbgParams, Qt::Key_F2);
    QTRY_VERIFY(m_window->dbgParams->isEditorOpen());
    // Typing "Mob" into the property editor is expected to complete to "Mobile".
    QTest::keyClicks(m_window->dbgParams->editorWidget(), QStringLiteral("Mob"));
    QTRY_COMPARE(module.quClientParams.fieldByName(QStringLiteral("ParamDescr")).asString(),
                 QStringLiteral("Mobile"));
    retypeCellOfField(m_window->dbgParams, QStringLiteral("Value"), QStringLiteral("0170"));
    QCOMPARE(module.quClientParams.state(), Dataset::State::Browse);

    // A call note, added in the call history pane.
    m_window->dbgHistory->setFocus();
    QTRY_COMPARE(m_window->dbnCall->dataSource(), &module.dsHistory);
    QTest::keyClick(m_window->dbgHistory, Qt::Key_Insert);
    QCOMPARE(module.quHistory.state(), Dataset::State::Insert);
    QTest::keyClicks(m_window->dbgHistory->memo(), QStringLiteral("Called Mia"));
    clickNavigator(DBNavigator::Button::Post);
    QCOMPARE(module.quHistory.state(), Dataset::State::Browse);

    // On failure, every recorded message is printed, joined by '|'.
    QVERIFY2(m_app->messages.texts().isEmpty(), qPrintable(m_app->messages.texts().join(u'|')));
    // The field value and the note both belong to the new contact, and the new contact is still
    // current at the end.
    QCOMPARE(m_app->db.rows(QStringLiteral("SELECT IdClient FROM ClientParam WHERE Value = '0170'")),
             QList<QVariantList>({ { mia } }));
    QCOMPARE(
        m_app->db.rows(QStringLiteral("SELECT IdClient FROM CallHistory WHERE CallDescr = 'Called Mia'")),
        QList<QVariantList>({ { mia } }));
    QCOMPARE(module.taCustomers.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Mia New"));
}

void TestPanes::editOfContactDeletedElsewhereKeepsText()
{
    TdbTesmora& module = *m_app->module;
    clickCell(m_window->dbgClients, 1, 3); // "crab shack"
    QCOMPARE(module.taCustomers.fieldByName(QStringLiteral("Client")).asString(),
             QStringLiteral("crab shack"));
    // Another program deletes the contact meanwhile.
    m_app->db.exec(QStringLiteral("DELETE FROM Customers WHERE IdClient = ?"), { m_crab });
    retypeCellOfField(m_window->dbgClients, QStringLiteral("Client"), QStringLiteral("Crab Shack Ltd"));
    // Posting the edit fails with one error. The dataset stays in edit with the typed name, so the
    // user's text is kept.
    QCOMPARE(m_app->messages.errors(),
             QStringList { QStringLiteral("The record was changed or deleted by another program.") });
    QCOMPARE(module.taCustomers.state(), Dataset::State::Edit);
    QCOMPARE(module.taCustomers.fieldByName(QStringLiteral("Client")).asString(),
             QStringLiteral("Crab Shack Ltd"));
    // The failed post did not restore the row, and did not insert the new name as another contact.
    QCOMPARE(m_app->db.scalar(QStringLiteral("SELECT count(*) FROM Customers WHERE IdClient = ?"), { m_crab })
                 .toInt(),
             0);
    QCOMPARE(
        m_app->db.scalar(QStringLiteral("SELECT count(*) FROM Customers WHERE Client LIKE 'Crab%'")).toInt(),
        0);
}

void TestPanes::pastedControlCharacterIsRefused()
{
    TdbTesmora& module = *m_app->module;
    clickCell(m_window->dbgClients, 1, 3); // "crab shack"
    // A NUL between "Crab" and "Shack": after the four letters of "Crab" it is the fifth
    // character, which is the position the message gives.
    QGuiApplication::clipboard()->setText(QStringLiteral("Crab") + QChar(0) + QStringLiteral("Shack"));
    DBGrid* grid = m_window->dbgClients;
    grid->setSelectedDataColumn(grid->dataColumnOfField(QStringLiteral("Client")));
    QTest::keyClick(grid, Qt::Key_F2);
    QTRY_VERIFY(grid->isEditorOpen());
    // Ctrl+A then Ctrl+V replaces the whole name with the clipboard text.
    QTest::keyClick(grid->editorWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid->editorWidget(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(grid->editorWidget(), Qt::Key_Return);
    QCOMPARE(m_app->messages.errors(),
             QStringList {
                 QStringLiteral("The text contains a control character (U+0000 at position 5) that cannot "
                                "be stored. Remove it or type the text again.") });
    // The stored name is unchanged, and no stored name anywhere holds a NUL.
    QCOMPARE(m_app->db.scalar(QStringLiteral("SELECT Client FROM Customers WHERE IdClient = ?"), { m_crab })
                 .toString(),
             QStringLiteral("crab shack"));
    QCOMPARE(
        m_app->db.scalar(QStringLiteral("SELECT count(*) FROM Customers WHERE instr(Client, char(0)) > 0"))
            .toInt(),
        0);
    // The pasted text stays in the editor for the user to mend.
    QVERIFY(grid->isEditorOpen());
    // The dataset still has the old name, so the refused text never reached the record.
    QCOMPARE(module.taCustomers.fieldByName(QStringLiteral("Client")).asString(),
             QStringLiteral("crab shack"));
}

QTEST_MAIN(TestPanes)
#include "tst_Panes.moc"
