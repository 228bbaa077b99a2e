/*
 * Exercises DBGrid against the fixture's contacts: Anna, Bob, Carl, Dora and sixty extras sorted
 * by name, 64 rows numbered 0 to 63. Data column 0 shows Client and data column 1 shows Phone.
 * init builds a fresh window with the grid above a plain QLineEdit and gives the grid the focus;
 * cleanup removes the window before the fixture. The helpers address a cell by data column, which
 * follows the columns' visual order, and map it through the field's model column to a viewport
 * point. Table-driven tests encode each operation as a short string split on spaces, then check
 * both the dataset and the grid.
 */
#include "DBGrid.h"
#include "DBNavigator.h"
#include "DataModuleFixture.h"
#include "DatasetModel.h"
#include "Field.h"
#include "MaskEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

// The data-aware grid on the real data module: current rows in step both
// ways, the grid's numbering of cells and columns, the events its owner's
// handlers need, and editing in place through the fields' rules.
class TestDBGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void gridFollowsDataset_data();
    void gridFollowsDataset();
    void datasetFollowsGrid_data();
    void datasetFollowsGrid();
    void clickAfterUnchangedInsertLandsOnClickedRow();
    void cellNumbering_data();
    void cellNumbering();
    void columnLayoutSurvivesReopening_data();
    void columnLayoutSurvivesReopening();
    void titleClickAfterMove();
    void titleHookDrawsOnTheTitle();
    void mouseMovesAndHints();
    void keyDownBeforeOwnHandling_data();
    void keyDownBeforeOwnHandling();
    void typingEditsAndEnterWritesBeforeHandler();
    void maskedPhoneInPlace_data();
    void maskedPhoneInPlace();
    void lookupInPlace();
    void lookupListOpensAndPicks_data();
    void lookupListOpensAndPicks();
    void readOnlyColumnIsNotEdited();
    void escapeRevertsThenCancels();
    void leavingTheEditorWritesItsText();
    void refusedTextKeepsTheEditor();
    void navigatorWritesOrDropsOpenEditor_data();
    void navigatorWritesOrDropsOpenEditor();
    void enterOnlyFromOutside();
    void clicksAndDoubleClicks();
    void selectedFieldWithoutRows();
    void indicatorMarksCurrentRow();
    void fieldTextColourIsPainted();
    void otherAndLostSources();

private:
    QPoint cellCenter(int dataColumn, int row) const;
    void clickCell(int dataColumn, int row, Qt::MouseButton button = Qt::LeftButton);
    void selectCell(int dataColumn, int row);
    QWidget* openEditor(int dataColumn, int row);
    Dataset& contacts() const { return m_fixture->customers(); }
    QString dbName(qint64 id) const;

    std::unique_ptr<DataModuleFixture> m_fixture;
    std::unique_ptr<QWidget> m_window;
    DBGrid* m_grid = nullptr;
    QLineEdit* m_other = nullptr;
};

void TestDBGrid::init()
{
    // Sixty extra contacts make 64 rows, more than the window shows, so keeping the current row in
    // view can be checked.
    m_fixture = std::make_unique<DataModuleFixture>(60);
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_grid = new DBGrid(m_window.get());
    m_other = new QLineEdit(m_window.get());
    layout->addWidget(m_grid);
    layout->addWidget(m_other);
    m_grid->setDataSource(&m_fixture->module->dsCustomers);
    // Data column 0 is Client, 189 pixels wide, and data column 1 is Phone, 105 wide.
    m_grid->setColumnLayout({ { QStringLiteral("Client"), 189 }, { QStringLiteral("Phone"), 105 } });
    m_window->resize(420, 320);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The key clicks sent to the grid in the tests need it to hold the focus.
    m_grid->setFocus();
    QTRY_VERIFY(m_grid->hasFocus());
}

void TestDBGrid::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

QPoint TestDBGrid::cellCenter(int dataColumn, int row) const
{
    // The data column names a field. Its model column, which moving a header section leaves
    // unchanged, gives the model index, and the centre of the cell comes back in viewport
    // coordinates.
    const int column = m_grid->datasetModel()->columnOfField(m_grid->fieldAtDataColumn(dataColumn)->name());
    return m_grid->visualRect(m_grid->datasetModel()->index(row, column)).center();
}

void TestDBGrid::clickCell(int dataColumn, int row, Qt::MouseButton button)
{
    QTest::mouseClick(m_grid->viewport(), button, {}, cellCenter(dataColumn, row));
}

void TestDBGrid::selectCell(int dataColumn, int row)
{
    // Moves the dataset first, then the column; the grid's current index must already follow the
    // dataset's row.
    contacts().moveTo(row);
    m_grid->setSelectedDataColumn(dataColumn);
    QCOMPARE(m_grid->currentIndex().row(), row);
}

QWidget* TestDBGrid::openEditor(int dataColumn, int row)
{
    selectCell(dataColumn, row);
    // F2 on the selected cell opens its in-place editor, which the grid then reports as
    // editorWidget.
    QTest::keyClick(m_grid, Qt::Key_F2);
    return m_grid->editorWidget();
}

QString TestDBGrid::dbName(qint64 id) const
{
    // Reads the name straight from the file, to see what a post wrote rather than what the dataset
    // holds.
    return m_fixture->db.scalar(QStringLiteral("SELECT Client FROM Customers WHERE IdClient = ?"), { id })
        .toString();
}

void TestDBGrid::gridFollowsDataset_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("row");
    QTest::newRow("next") << "next" << 1;
    QTest::newRow("last, out of view") << "last" << 63;
    QTest::newRow("back to the first") << "first" << 0;
    QTest::newRow("a row in the middle") << "moveTo 30" << 30;
    QTest::newRow("insert") << "insert at 5" << 5;
    QTest::newRow("delete") << "delete at 7" << 7;
    QTest::newRow("filter") << "filter" << 0;
    QTest::newRow("refresh keeps the row") << "refresh at 40" << 40;
    QTest::newRow("reopen") << "reopen" << 0;
}

void TestDBGrid::gridFollowsDataset()
{
    QFETCH(QString, operation);
    QFETCH(int, row);

    Dataset& data = contacts();
    const QStringList parts = operation.split(QLatin1Char(' '));
    // A three-word operation such as "insert at 5" first moves to the row its third word gives;
    // then the first word picks the action.
    if (parts.size() == 3)
        data.moveTo(parts[2].toInt());
    if (operation == QLatin1String("next"))
        data.next();
    else if (operation == QLatin1String("last"))
        data.last();
    else if (operation == QLatin1String("first")) {
        // Going to the last row first makes first a real move back to row 0.
        data.last();
        data.first();
    } else if (parts[0] == QLatin1String("moveTo"))
        data.moveTo(parts[1].toInt());
    else if (parts[0] == QLatin1String("insert"))
        data.insert();
    else if (parts[0] == QLatin1String("delete"))
        data.remove();
    else if (operation == QLatin1String("filter")) {
        data.setFilter(QStringLiteral("Client LIKE '*extra 04*'"));
        data.setFiltered(true);
    } else if (parts[0] == QLatin1String("refresh"))
        data.refresh();
    else if (operation == QLatin1String("reopen"))
        m_fixture->module->setContactsStatement(SortState::contactsStatement(false, true));

    // The dataset and the grid must agree on the expected row. That is 63 after last and 5 for the
    // new row of an insert. It is 7 after a delete, as the next contact moves up into it, and 0
    // after a filter or a new statement.
    QCOMPARE(data.currentRow(), row);
    QCOMPARE(m_grid->currentIndex().row(), row);
    QCOMPARE(m_grid->selectedField()->name(), QStringLiteral("Phone")); // the column stays
    const QRect cell = m_grid->visualRect(m_grid->currentIndex());
    // The current row's cell must lie inside the viewport, so a move to row 63 has scrolled the
    // grid.
    QVERIFY2(cell.top() >= 0 && cell.bottom() <= m_grid->viewport()->height(), "the current row is in view");
}

void TestDBGrid::datasetFollowsGrid_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("row");
    QTest::newRow("click") << "click 3" << 3;
    QTest::newRow("down key") << "down" << 1;
    QTest::newRow("control end") << "ctrl end" << 63;
    QTest::newRow("indicator click") << "indicator 2" << 2;
}

void TestDBGrid::datasetFollowsGrid()
{
    QFETCH(QString, action);
    QFETCH(int, row);

    // mid(6) takes what follows "click ", so "click 3" clicks row 3; for "indicator 2", mid(10)
    // gives row 2.
    if (action.startsWith(QLatin1String("click")))
        clickCell(0, action.mid(6).toInt());
    else if (action == QLatin1String("down"))
        QTest::keyClick(m_grid, Qt::Key_Down);
    else if (action == QLatin1String("ctrl end"))
        QTest::keyClick(m_grid, Qt::Key_End, Qt::ControlModifier);
    else if (action.startsWith(QLatin1String("indicator"))) {
        const int target = action.mid(10).toInt();
        // The vertical header is the row indicator; the click goes to the middle of the target
        // row's section, in the header viewport's coordinates.
        QHeaderView* indicator = m_grid->verticalHeader();
        QTest::mouseClick(
            indicator->viewport(), Qt::LeftButton, {},
            QPoint(indicator->width() / 2,
                   indicator->sectionViewportPosition(target) + indicator->sectionSize(target) / 2));
    }
    QCOMPARE(contacts().currentRow(), row);
    QCOMPARE(m_grid->currentIndex().row(), row);
}

void TestDBGrid::clickAfterUnchangedInsertLandsOnClickedRow()
{
    Dataset& data = contacts();
    data.moveTo(1);
    data.insert(); // rows: Anna, (new), Bob, Carl, Dora, ...
    QCOMPARE(m_grid->currentIndex().row(), 1);
    // Leaving the untouched new row drops it, which moves the rows below up.
    clickCell(0, 4);
    // Row 4 held Dora while the new row sat at 1. Dropping the new row makes Dora row 3 and brings
    // the count back to 64, and the current record is still the one clicked.
    QCOMPARE(data.state(), Dataset::State::Browse);
    QCOMPARE(data.recordCount(), 64);
    QCOMPARE(data.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Dora"));
    // The grid may catch up with the dataset's row later, so the compare retries.
    QTRY_COMPARE(m_grid->currentIndex().row(), data.currentRow());
}

void TestDBGrid::cellNumbering_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("moved"); // Phone moved before Name by the user
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field"); // of the data column, when a data column

    // Every place is checked twice: in the original order and after Phone is moved before Client.
    for (const bool moved : { false, true }) {
        const char* suffix = moved ? " after the move" : "";
        const QString first = moved ? QStringLiteral("Phone") : QStringLiteral("Client");
        const QString second = moved ? QStringLiteral("Client") : QStringLiteral("Phone");
        // cellAt counts the indicator as column 0 and the titles as row 0, so data columns and
        // data rows both start at 1. "cell 1 2" becomes column 2, row 3, and a point right of the
        // last column gives -1, -1.
        QTest::addRow("corner%s", suffix) << "corner" << moved << 0 << 0 << QString();
        QTest::addRow("first title%s", suffix) << "title 0" << moved << 1 << 0 << first;
        QTest::addRow("second title%s", suffix) << "title 1" << moved << 2 << 0 << second;
        QTest::addRow("indicator of the first row%s", suffix)
            << "indicator 0" << moved << 0 << 1 << QString();
        QTest::addRow("first cell%s", suffix) << "cell 0 0" << moved << 1 << 1 << first;
        QTest::addRow("second column, third row%s", suffix) << "cell 1 2" << moved << 2 << 3 << second;
        QTest::addRow("right of the columns%s", suffix) << "beyond" << moved << -1 << -1 << QString();
    }
}

void TestDBGrid::cellNumbering()
{
    QFETCH(QString, place);
    QFETCH(bool, moved);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, field);

    if (moved)
        m_grid->horizontalHeader()->moveSection(1, 0);
    const QRect titles = m_grid->horizontalHeader()->geometry();
    const QRect indicator = m_grid->verticalHeader()->geometry();
    // cellCenter gives viewport coordinates; adding the viewport's offset in the grid turns them
    // into the grid coordinates that cellAt takes.
    const QPoint offset = m_grid->viewport()->geometry().topLeft();
    const QStringList parts = place.split(QLatin1Char(' '));
    // The last branch aims 20 pixels right of the second title, at the first data row's height,
    // where no column is.
    QPoint at;
    if (place == QLatin1String("corner"))
        at = QPoint(indicator.center().x(), titles.center().y());
    else if (parts[0] == QLatin1String("title"))
        at = QPoint(m_grid->titleCellRect(parts[1].toInt()).center().x(), titles.center().y());
    else if (parts[0] == QLatin1String("indicator"))
        at = QPoint(indicator.center().x(), offset.y() + cellCenter(0, parts[1].toInt()).y());
    else if (parts[0] == QLatin1String("cell"))
        at = offset + cellCenter(parts[1].toInt(), parts[2].toInt());
    else
        at = QPoint(m_grid->titleCellRect(1).right() + 20, offset.y() + cellCenter(0, 1).y());

    const DBGrid::Cell cell = m_grid->cellAt(at.x(), at.y());
    QCOMPARE(cell.column, column);
    QCOMPARE(cell.row, row);
    // cell.column - 1 turns the grid's column number back into a data column.
    if (!field.isEmpty())
        QCOMPARE(m_grid->fieldAtDataColumn(cell.column - 1)->name(), field);
}

void TestDBGrid::columnLayoutSurvivesReopening_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("refresh") << "refresh";
    QTest::newRow("filter") << "filter";
    QTest::newRow("new statement") << "statement";
    QTest::newRow("close and open") << "reopen";
}

void TestDBGrid::columnLayoutSurvivesReopening()
{
    QFETCH(QString, operation);

    // After the move Client is data column 1, so the width of 150 goes to Client, as the expected
    // layout shows.
    m_grid->horizontalHeader()->moveSection(1, 0);
    m_grid->setDataColumnWidth(1, 150);
    const QList<DBGrid::ColumnLayout> layout { { QStringLiteral("Phone"), 105 },
                                               { QStringLiteral("Client"), 150 } };
    QCOMPARE(m_grid->columnLayout(), layout);

    Dataset& data = contacts();
    if (operation == QLatin1String("refresh")) {
        data.refresh();
    } else if (operation == QLatin1String("filter")) {
        data.setFilter(QStringLiteral("Phone LIKE '*555*'"));
        data.setFiltered(true);
    } else if (operation == QLatin1String("statement")) {
        m_fixture->module->setContactsStatement(SortState::contactsStatement(true, false));
    } else {
        // The layout must hold while the dataset is closed, not only once it is open again.
        data.close();
        QCOMPARE(m_grid->columnLayout(), layout);
        data.open();
    }
    QCOMPARE(m_grid->columnLayout(), layout);
    QCOMPARE(m_grid->fieldAtDataColumn(0)->name(), QStringLiteral("Phone"));
    // After each operation the fields keep the moved order and the widened width.
    QCOMPARE(m_grid->dataColumnOfField(QStringLiteral("Client")), 1);
}

void TestDBGrid::titleClickAfterMove()
{
    QList<QPair<QString, int>> clicks;
    // titleClick reports the field and the data column under the click as they are at the time of
    // the click.
    connect(m_grid, &DBGrid::titleClick, this, [&](Field* field, int dataColumn) {
        clicks.append({ field->name(), dataColumn });
    });
    QHeaderView* titles = m_grid->horizontalHeader();
    const auto clickTitle = [&](int dataColumn) {
        // titleCellRect is in grid coordinates; subtracting the header viewport's offset in the
        // grid gives the point in the viewport that receives the click.
        const QPoint at
            = m_grid->titleCellRect(dataColumn).center() - titles->viewport()->mapTo(m_grid, QPoint());
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    };
    clickTitle(0);
    titles->moveSection(1, 0);
    clickTitle(0);
    clickTitle(1);
    // Data column 0 is Client before the move and Phone after it; data column 1 is Client after
    // the move.
    const QList<QPair<QString, int>> expected { { QStringLiteral("Client"), 0 },
                                                { QStringLiteral("Phone"), 0 },
                                                { QStringLiteral("Client"), 1 } };
    QCOMPARE(clicks, expected);
}

void TestDBGrid::titleHookDrawsOnTheTitle()
{
    QStringList titleFields;
    // The handler fills a 16 by 16 square from rect.right() - 15 to rect.right() at the top of
    // data column 0's title, and notes every field whose title is drawn.
    connect(m_grid, &DBGrid::drawTitleCell, this,
            [&](QPainter* painter, const QRect& rect, int dataColumn, Field* field) {
                titleFields.append(field->name());
                // A glyph at the right end of the first data column's title.
                if (dataColumn == 0)
                    painter->fillRect(QRect(rect.right() - 15, rect.top(), 16, 16), Qt::red);
            });
    int cells = 0;
    bool consistent = true;
    // Each body cell painted must come with its own data column's field and a rect that touches
    // the viewport.
    connect(m_grid, &DBGrid::drawColumnCell, this,
            [&](QPainter*, const QRect& rect, int dataColumn, Field* field, QStyle::State) {
                ++cells;
                consistent = consistent && m_grid->fieldAtDataColumn(dataColumn) == field
                    && m_grid->viewport()->rect().intersects(rect);
            });

    const auto redAt
        = [&](const QPoint& at) { return m_grid->grab().toImage().pixelColor(at) == QColor(Qt::red); };
    const QRect first = m_grid->titleCellRect(0);
    // Seven pixels in from the top right corner lies inside the square. The same point on the
    // second title and a point near the first title's left end must stay unpainted.
    QVERIFY(redAt(first.topRight() + QPoint(-7, 7)));
    QVERIFY(!redAt(m_grid->titleCellRect(1).topRight() + QPoint(-7, 7)));
    QVERIFY(!redAt(first.topLeft() + QPoint(7, 7)));
    QVERIFY(cells > 0);
    QVERIFY(consistent);
    QVERIFY(titleFields.contains(QStringLiteral("Client")));

    // The glyph goes by position: after the move it lands on the Phone title.
    m_grid->horizontalHeader()->moveSection(1, 0);
    titleFields.clear();
    // grab repaints, so the check sees the titles drawn after the move.
    QVERIFY(redAt(m_grid->titleCellRect(0).topRight() + QPoint(-7, 7)));
    QCOMPARE(m_grid->fieldAtDataColumn(0)->name(), QStringLiteral("Phone"));
    QVERIFY(consistent);
}

void TestDBGrid::mouseMovesAndHints()
{
    QList<QPair<Qt::KeyboardModifiers, QPoint>> moves;
    // Records each move's modifiers and point as the grid reports them.
    connect(m_grid, &DBGrid::mouseMove, this, [&](Qt::KeyboardModifiers modifiers, int x, int y) {
        moves.append({ modifiers, QPoint(x, y) });
    });
    // The handler's side: the cell under the mouse decides the hint.
    connect(m_grid, &DBGrid::mouseMove, this, [&](Qt::KeyboardModifiers, int x, int y) {
        // Column 2 is the Phone column, data column 1, and any other data cell clears the hint;
        // title row 0, column 1 is the Client title.
        const DBGrid::Cell cell = m_grid->cellAt(x, y);
        if (cell.row >= 1)
            m_grid->setHint(cell.column == 2 ? QStringLiteral("Double click to dial the phone number")
                                             : QString());
        else if (cell.row == 0 && cell.column == 1)
            m_grid->setHint(QStringLiteral("Click to sort by names"));
    });
    const auto move = [&](QWidget* target, const QPoint& at, Qt::KeyboardModifiers modifiers) {
        // A move event with no button, sent straight to the target, as the mouse passing over it
        // delivers.
        QMouseEvent event(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          modifiers);
        QApplication::sendEvent(target, &event);
    };
    const auto hover = [&](QWidget* target, const QPoint& at) {
        // A ToolTip help event at the point asks for the current hint to be shown there.
        QHelpEvent event(QEvent::ToolTip, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
    };

    QWidget* cells = m_grid->viewport();
    const QPoint phoneCell = cellCenter(1, 2);
    move(cells, phoneCell, Qt::ShiftModifier);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves[0].first, Qt::KeyboardModifiers(Qt::ShiftModifier));
    // The point arrives in the grid's coordinates, not the viewport's.
    QCOMPARE(moves[0].second, cells->mapTo(m_grid, phoneCell));
    QCOMPARE(m_grid->hint(), QStringLiteral("Double click to dial the phone number"));
    hover(cells, phoneCell);
    // The tooltip shows through the event loop, so the text check retries.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Double click to dial the phone number"));

    // Over a name cell the hint is empty: the one on show goes, none comes.
    move(cells, cellCenter(0, 2), Qt::NoModifier);
    QTRY_VERIFY(!QToolTip::isVisible());
    hover(cells, cellCenter(0, 2));
    // The short wait gives a tooltip that must not come the time to appear.
    QTest::qWait(20);
    QVERIFY(!QToolTip::isVisible());

    // Moves over the titles come in the grid's coordinates too.
    QWidget* titles = m_grid->horizontalHeader()->viewport();
    const QPoint nameTitle = m_grid->titleCellRect(0).center() - titles->mapTo(m_grid, QPoint());
    move(titles, nameTitle, Qt::ControlModifier);
    // Mapped into the grid, the move lands on the first title's centre, which cellAt numbers as
    // column 1, row 0.
    QCOMPARE(moves.last().second, m_grid->titleCellRect(0).center());
    QCOMPARE(m_grid->cellAt(moves.last().second.x(), moves.last().second.y()), (DBGrid::Cell { 1, 0 }));
    hover(titles, nameTitle);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Click to sort by names"));
}

void TestDBGrid::keyDownBeforeOwnHandling_data()
{
    QTest::addColumn<bool>("inEditor");
    QTest::addColumn<int>("rows"); // after Delete
    QTest::addColumn<QString>("name"); // of row 1 afterwards
    QTest::newRow("in the grid the handler deletes the row") << false << 63 << "Carl";
    // The editor puts the dataset into editing first; Delete then deletes a character.
    QTest::newRow("in the editor it deletes a character") << true << 64 << "ob";
}

void TestDBGrid::keyDownBeforeOwnHandling()
{
    QFETCH(bool, inEditor);
    QFETCH(int, rows);
    QFETCH(QString, name);

    Dataset& data = contacts();
    QStringList seen;
    // What the main window does with Delete and Enter.
    connect(m_grid, &DBGrid::keyDown, this, [&](int key, Qt::KeyboardModifiers) {
        // Logs each key with the row and state at the moment the owner hears it. The handler then
        // deletes the row on Delete while browsing and posts on Enter while editing.
        seen.append(QStringLiteral("%1 row %2 %3")
                        .arg(key == Qt::Key_Delete     ? "Delete"
                                 : key == Qt::Key_Down ? "Down"
                                                       : "Enter")
                        .arg(data.currentRow())
                        .arg(data.isEditing() ? "editing" : "browsing"));
        if (key == Qt::Key_Delete && !data.isEditing())
            data.remove();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && data.isEditing())
            data.post();
    });

    QTest::keyClick(m_grid, Qt::Key_Down);
    // The handler saw row 0 for Down, so the grid announces a key before it moves.
    QCOMPARE(seen, QStringList({ "Down row 0 browsing" }));
    QCOMPARE(data.currentRow(), 1);
    seen.clear();
    m_grid->setSelectedDataColumn(0);
    if (inEditor) {
        QTest::keyClick(m_grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(m_grid->editorWidget());
        QVERIFY(editor);
        // Opening the editor alone does not start editing.
        QVERIFY(!data.isEditing());
        seen.clear();
        // With the cursor at 0, Delete removes the B of Bob, leaving "ob".
        editor->setCursorPosition(0);
        QTest::keyClick(editor, Qt::Key_Delete);
        QCOMPARE(editor->text(), name);
        QTest::keyClick(editor, Qt::Key_Return);
        // Both keys were announced while editing, so the handler posted on Enter instead of
        // deleting on Delete. The file holds "ob" and no row was removed.
        QCOMPARE(seen, QStringList({ "Delete row 1 editing", "Enter row 1 editing" }));
        QCOMPARE(dbName(data.fieldByName(QStringLiteral("IdClient")).asInteger()), name);
    } else {
        QTest::keyClick(m_grid, Qt::Key_Delete);
        // While browsing, the handler deleted Bob, leaving 63 rows with Carl at row 1.
        QCOMPARE(seen, QStringList({ "Delete row 1 browsing" }));
    }
    QCOMPARE(data.recordCount(), rows);
    QCOMPARE(data.value(1, data.fieldIndex(QStringLiteral("Client"))).toString(), name);
}

void TestDBGrid::typingEditsAndEnterWritesBeforeHandler()
{
    Dataset& data = contacts();
    // Row 2 is Carl; his id lets the file be checked after the name changes.
    selectCell(0, 2);
    const qint64 carl = data.fieldByName(QStringLiteral("IdClient")).asInteger();
    QString valueSeenByHandler;
    int zKeys = 0;
    connect(m_grid, &DBGrid::keyDown, this, [&](int key, Qt::KeyboardModifiers) {
        // Counts how often Z is announced; on Return the handler reads the field and posts.
        zKeys += key == Qt::Key_Z ? 1 : 0;
        if (key == Qt::Key_Return) {
            valueSeenByHandler = data.fieldByName(QStringLiteral("Client")).asString();
            data.post();
        }
    });
    // The first key opens the editor, which has the focus for the next.
    QTest::keyClick(m_grid, 'Z');
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("o"));
    auto* editor = qobject_cast<QLineEdit*>(m_grid->editorWidget());
    QVERIFY(editor);
    // The opening key replaced Carl's name and became the first character, so the text reads "Zo".
    QCOMPARE(editor->text(), QStringLiteral("Zo"));
    QCOMPARE(zKeys, 1); // the key that opened the editor is announced once
    QVERIFY(data.isEditing());
    QTest::keyClick(editor, Qt::Key_Return);
    // The handler read "Zo" from the field, so the editor wrote its text before Return was
    // announced. The post then reached the file and the editor closed.
    QCOMPARE(valueSeenByHandler, QStringLiteral("Zo"));
    QCOMPARE(dbName(carl), QStringLiteral("Zo"));
    QVERIFY(!m_grid->isEditorOpen());
    QCOMPARE(data.state(), Dataset::State::Browse);
}

void TestDBGrid::maskedPhoneInPlace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("ten digits") << "5559876543" << true;
    QTest::newRow("too few digits") << "5559" << false;
}

void TestDBGrid::maskedPhoneInPlace()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    // The stored phone is compared with the digits typed, so the value kept in the file has no
    // dashes.
    m_fixture->module->setPhoneMask(QStringLiteral("000-000-0000;0;_"));
    Dataset& data = contacts();
    QStringList keys;
    connect(m_grid, &DBGrid::keyDown, this, [&](int key, Qt::KeyboardModifiers) {
        keys.append(QString::number(key));
        if (key == Qt::Key_Return && data.isEditing())
            data.post();
    });
    auto* editor = qobject_cast<MaskEdit*>(openEditor(1, 0));
    QVERIFY(editor);
    QCOMPARE(editor->editMask(), QStringLiteral("000-000-0000;0;_"));
    // Anna's stored 5550001111 is shown through the mask with its dashes and fully selected, so
    // typing replaces it.
    QCOMPARE(editor->text(), QStringLiteral("555-000-1111"));
    QVERIFY(editor->hasSelectedText());
    QTest::keyClicks(editor, typed);
    // Only the keys from Return on are checked.
    keys.clear();
    QTest::keyClick(editor, Qt::Key_Return);

    const QVariant stored = m_fixture->db.scalar(
        QStringLiteral("SELECT Phone FROM Customers WHERE IdClient = ?"), { m_fixture->anna });
    // Ten digits complete the mask. Return is announced, the handler posts, the file holds the
    // digits, and no message appears.
    if (accepted) {
        QCOMPARE(stored.toString(), typed);
        QCOMPARE(keys, QStringList({ QString::number(Qt::Key_Return) }));
        QVERIFY(!m_grid->isEditorOpen());
        QVERIFY(m_fixture->messages.texts().isEmpty());
    } else {
        // Four digits leave the mask incomplete. Return is refused with the error and one beep
        // before any handler runs, so the file keeps Anna's number and the editor keeps
        // "555-9__-____".
        QCOMPARE(stored.toString(), QStringLiteral("5550001111"));
        QCOMPARE(m_fixture->messages.errors(),
                 QStringList({ QStringLiteral("Invalid input value.  Use escape key to abandon changes") }));
        QCOMPARE(m_fixture->messages.beeps(), 1);
        QVERIFY(keys.isEmpty()); // refused before any handler could post
        QCOMPARE(m_grid->editorWidget(), editor);
        QCOMPARE(editor->text(), QStringLiteral("555-9__-____"));
        QVERIFY(data.isEditing());
    }
}

void TestDBGrid::lookupInPlace()
{
    TdbTesmora& module = *m_fixture->module;
    // The ClientParam source shows the current contact's fields, Anna's E-mail and Fax.
    m_grid->setDataSource(&module.dsClientParams);
    Dataset& fields = module.quClientParams;
    QCOMPARE(DataModuleFixture::column(fields, QStringLiteral("ParamDescr")),
             QStringList({ "E-mail", "Fax" }));
    fields.first();
    m_grid->setSelectedDataColumn(m_grid->dataColumnOfField(QStringLiteral("ParamDescr")));
    QTest::keyClick(m_grid, Qt::Key_F2);
    auto* list = qobject_cast<QComboBox*>(m_grid->editorWidget());
    QVERIFY(list);
    QStringList choices;
    for (int i = 0; i < list->count(); ++i)
        choices.append(list->itemText(i));
    // The list offers every name of taParams in that dataset's order, with the current row's name
    // selected.
    QCOMPARE(choices, DataModuleFixture::column(module.taParams, QStringLiteral("ParamDescr")));
    QCOMPARE(list->currentText(), QStringLiteral("E-mail"));

    // Choosing a name sets the key at once.
    const int company = list->findText(QStringLiteral("Company"));
    list->setCurrentIndex(company);
    // Emitting activated acts as the user's pick. The key behind the name goes into ParamID at
    // once, and the row goes into editing.
    Q_EMIT list->activated(company);
    QCOMPARE(fields.fieldByName(QStringLiteral("ParamID")).asInteger(),
             m_fixture->db.paramId(QStringLiteral("Company")));
    QVERIFY(fields.isEditing());
    fields.post();
    // After the post, the E-mail row in the file points at Company's id.
    QCOMPARE(m_fixture->db
                 .scalar(QStringLiteral("SELECT ParamID FROM ClientParam WHERE Value = 'anna@example.com'"))
                 .toLongLong(),
             m_fixture->db.paramId(QStringLiteral("Company")));
}

void TestDBGrid::lookupListOpensAndPicks_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<bool>("byMouse");
    // Three ways of opening the list, each with a pick by the keys and by the mouse.
    for (const char* opening : { "arrow click", "Alt+Down", "F4" }) {
        QTest::addRow("%s, keyboard pick", opening) << QString::fromLatin1(opening) << false;
        QTest::addRow("%s, mouse pick", opening) << QString::fromLatin1(opening) << true;
    }
}

// The "Property" list opens as a list does and a name is picked from it with
// the keys or the mouse; the pick reaches the file when the row is left.
void TestDBGrid::lookupListOpensAndPicks()
{
    QFETCH(QString, opening);
    QFETCH(bool, byMouse);
    TdbTesmora& module = *m_fixture->module;
    m_grid->setDataSource(&module.dsClientParams);
    Dataset& fields = module.quClientParams;
    fields.first();
    m_grid->setSelectedDataColumn(m_grid->dataColumnOfField(QStringLiteral("ParamDescr")));
    QTest::keyClick(m_grid, Qt::Key_F2);
    // A QPointer, so the checks below see null rather than a dangling pointer if the editor is
    // destroyed.
    QPointer<QComboBox> list = qobject_cast<QComboBox*>(m_grid->editorWidget());
    QVERIFY(list);
    QTRY_VERIFY(list->hasFocus());

    if (opening == QLatin1String("arrow click")) {
        // The arrow's rectangle comes from the list's own style, so the click lands on the arrow
        // of the style in use.
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        option.subControls = QStyle::SC_All;
        const QRect arrow
            = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list);
        QVERIFY(!arrow.isEmpty());
        QTest::mouseClick(list, Qt::LeftButton, {}, arrow.center());
    } else if (opening == QLatin1String("Alt+Down")) {
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    } else {
        QTest::keyClick(list, Qt::Key_F4);
    }
    // The popup opens through the event loop; the editor must still be the same list.
    QTRY_VERIFY(list && list->view()->isVisible());
    QCOMPARE(m_grid->editorWidget(), list.data());
    QAbstractItemView* view = list->view();
    const int company = list->findText(QStringLiteral("Company"));
    QVERIFY(company >= 0);

    if (byMouse) {
        // A release that comes at once after the opening click is the end of
        // that click, not a pick; a person's next click comes later.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QPoint at = view->visualRect(view->model()->index(company, 0)).center();
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    } else {
        // Steps towards Company one key at a time. Bounding the loop by the item count ends it
        // even if the row is not reached, and the compare then fails.
        for (int i = 0; i < list->count() && view->currentIndex().row() != company; ++i)
            QTest::keyClick(view, view->currentIndex().row() < company ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(view->currentIndex().row(), company);
        QTest::keyClick(view, Qt::Key_Return);
    }
    QTRY_VERIFY(!list->view()->isVisible());
    QCOMPARE(m_grid->editorWidget(), list.data()); // the list closed, the editor stays
    QCOMPARE(list->currentText(), QStringLiteral("Company"));
    // The pick wrote Company's key to ParamID without a post.
    QCOMPARE(fields.fieldByName(QStringLiteral("ParamID")).asInteger(),
             m_fixture->db.paramId(QStringLiteral("Company")));

    // Enter closes the editor; leaving the row posts it.
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!m_grid->isEditorOpen());
    // Down moves to the next row, which posts the edited one.
    QTest::keyClick(m_grid, Qt::Key_Down);
    QVERIFY(!fields.isEditing());
    QCOMPARE(m_fixture->db
                 .scalar(QStringLiteral("SELECT ParamID FROM ClientParam WHERE Value = 'anna@example.com'"))
                 .toLongLong(),
             m_fixture->db.paramId(QStringLiteral("Company")));
}

void TestDBGrid::readOnlyColumnIsNotEdited()
{
    TdbTesmora& module = *m_fixture->module;
    m_grid->setDataSource(&module.dsClientParams);
    Dataset& fields = module.quClientParams;
    fields.first();
    // TypeID cannot be edited: F2 and the typed "7f" open no editor, start no editing and move to
    // no other row.
    m_grid->setSelectedDataColumn(m_grid->dataColumnOfField(QStringLiteral("TypeID")));
    QTest::keyClick(m_grid, Qt::Key_F2);
    QTest::keyClicks(m_grid, QStringLiteral("7f"));
    QVERIFY(!m_grid->isEditorOpen());
    QVERIFY(!fields.isEditing());
    QCOMPARE(fields.currentRow(), 0); // typing never searches for another row
    QCOMPARE(m_grid->selectedField()->name(), QStringLiteral("TypeID"));
}

void TestDBGrid::escapeRevertsThenCancels()
{
    Dataset& data = contacts();
    selectCell(0, 1);
    // Typing Q opens the editor, replaces Bob's text and puts the row into editing.
    QTest::keyClicks(m_grid, QStringLiteral("Q"));
    auto* editor = qobject_cast<QLineEdit*>(m_grid->editorWidget());
    QVERIFY(editor);
    QVERIFY(data.isEditing());
    // The first Escape only restores the editor's text; the editor stays open and the row stays in
    // editing.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(m_grid->editorWidget(), editor);
    QCOMPARE(editor->text(), QStringLiteral("Bob"));
    QVERIFY(data.isEditing());
    // The second Escape closes the editor and cancels the row, leaving the dataset browsing with
    // Bob unchanged.
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!m_grid->isEditorOpen());
    QCOMPARE(data.state(), Dataset::State::Browse);
    QCOMPARE(data.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Bob"));
}

void TestDBGrid::leavingTheEditorWritesItsText()
{
    Dataset& data = contacts();
    selectCell(0, 1);
    QTest::keyClick(m_grid, 'B');
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ea"));
    QVERIFY(m_grid->isEditorOpen());
    // Moving the focus away writes the editor's text to the field and closes the editor without
    // posting. The row stays modified and the line edit keeps the focus.
    m_other->setFocus(Qt::MouseFocusReason);
    QVERIFY(!m_grid->isEditorOpen());
    QCOMPARE(data.fieldByName(QStringLiteral("Client")).asString(), QStringLiteral("Bea"));
    QVERIFY(data.isModified());
    QVERIFY(m_other->hasFocus());
}

void TestDBGrid::refusedTextKeepsTheEditor()
{
    m_fixture->module->setPhoneMask(QStringLiteral("000-000-0000;0;_"));
    QSignalSpy entered(m_grid, &DBGrid::enter);
    auto* editor = qobject_cast<MaskEdit*>(openEditor(1, 1));
    QVERIFY(editor);
    // Two digits leave the phone mask incomplete.
    QTest::keyClicks(editor, QStringLiteral("55"));
    m_other->setFocus(Qt::MouseFocusReason);
    // Leaving is refused: the focus comes back to the editor through the event loop, and one error
    // is shown. The row is still in editing and enter does not fire.
    QTRY_VERIFY(editor->hasFocus());
    QCOMPARE(m_grid->editorWidget(), editor);
    QCOMPARE(editor->text(), QStringLiteral("55_-___-____"));
    QCOMPARE(m_fixture->messages.errors().size(), 1);
    QVERIFY(contacts().isEditing());
    QCOMPARE(entered.size(), 0); // taking the focus back is no entry
}

void TestDBGrid::navigatorWritesOrDropsOpenEditor_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("stored"); // Bob's name or phone in the file afterwards

    // Each case gives the field, the text typed over Bob's value, the navigator button, whether
    // the action completes, and what the file holds for Bob afterwards.
    QTest::newRow("post writes the typed name") << "Client"
                                                << "Bert" << int(DBNavigator::Button::Post) << true << "Bert";
    QTest::newRow("next writes it, then moves on")
        << "Client"
        << "Bert" << int(DBNavigator::Button::Next) << true << "Bert";
    QTest::newRow("cancel drops it") << "Client"
                                     << "Bert" << int(DBNavigator::Button::Cancel) << true << "Bob";
    QTest::newRow("a refused phone stops the post")
        << "Phone"
        << "55" << int(DBNavigator::Button::Post) << false << "5550002222";
}

void TestDBGrid::navigatorWritesOrDropsOpenEditor()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, button);
    QFETCH(bool, completed);
    QFETCH(QString, stored);

    m_fixture->module->setPhoneMask(QStringLiteral("000-000-0000;0;_"));
    // The navigator is bound to the same source as the grid and is given no focus, so the editor
    // is still open when its action runs.
    DBNavigator navigator;
    navigator.setDataSource(&m_fixture->module->dsCustomers);
    QSignalSpy clicks(&navigator, &DBNavigator::click);
    QWidget* editor = openEditor(m_grid->dataColumnOfField(field), 1);
    QVERIFY(editor);
    QTest::keyClicks(editor, typed);

    // doAction first writes or drops the open editor's text. When the write is refused, as with
    // "55" in the masked phone, it returns false and emits no click.
    QCOMPARE(navigator.doAction(DBNavigator::Button(button)), completed);
    QCOMPARE(clicks.size(), completed ? 1 : 0);
    // The field's name goes into the query, so the file value of the column under test is read for
    // Bob.
    const QVariant inFile = m_fixture->db.scalar(
        QStringLiteral("SELECT %1 FROM Customers WHERE IdClient = ?").arg(field), { m_fixture->bob });
    QCOMPARE(inFile.toString(), stored);
    // A completed action closes the editor and ends the editing; a refused one leaves both and
    // shows one error.
    QCOMPARE(m_grid->isEditorOpen(), !completed);
    QCOMPARE(contacts().isEditing(), !completed);
    QCOMPARE(m_fixture->messages.errors().size(), completed ? 0 : 1);
}

void TestDBGrid::enterOnlyFromOutside()
{
    QSignalSpy entered(m_grid, &DBGrid::enter);
    m_other->setFocus();
    // From the line edit into the grid is one entry.
    m_grid->setFocus();
    QCOMPARE(entered.size(), 1);
    selectCell(0, 1);
    QTest::keyClick(m_grid, Qt::Key_F2);
    QVERIFY(m_grid->editorWidget()->hasFocus());
    // Escape closes the editor and the focus returns to the grid, which is not counted as an
    // entry.
    QTest::keyClick(m_grid->editorWidget(), Qt::Key_Escape);
    QVERIFY(!m_grid->isEditorOpen());
    QVERIFY(m_grid->hasFocus());
    QCOMPARE(entered.size(), 1);
    m_other->setFocus();
    // A click from the line edit into a cell is the second entry.
    clickCell(0, 3);
    QCOMPARE(entered.size(), 2);

    // Another window holding the focus for a while (a message box, another
    // program) is no leaving: getting it back is no entry.
    letAnotherWindowHoldTheFocus(*m_window);
    // After another window held the focus, the grid gets it back without a new entry.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(m_grid->hasFocus());
    QCOMPARE(entered.size(), 2);
}

void TestDBGrid::clicksAndDoubleClicks()
{
    QList<QPair<int, QString>> clicks;
    connect(m_grid, &DBGrid::cellClick, this, [&](int dataColumn, Field* field, Qt::MouseButton button) {
        // The handler checks the button and that the clicked cell is already selected.
        QCOMPARE(button, Qt::LeftButton);
        // The click has made the cell the current one already.
        QCOMPARE(m_grid->selectedField(), field);
        clicks.append({ dataColumn, field->name() });
    });
    QSignalSpy doubleClicks(m_grid, &DBGrid::dblClick);

    clickCell(1, 3);
    QCOMPARE(contacts().currentRow(), 3);
    // The right click is not reported; only the left click on Phone in row 3 is.
    clickCell(0, 2, Qt::RightButton);
    const QList<QPair<int, QString>> expected { { 1, QStringLiteral("Phone") } };
    QCOMPARE(clicks, expected);

    // A double click on the current cell starts no editing: it is the owner's event.
    QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, cellCenter(1, 3));
    QCOMPARE(doubleClicks.size(), 1);
    // Waiting past the double-click interval gives any late reaction to the double click time to
    // happen before the checks.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QVERIFY(!m_grid->isEditorOpen());
    QVERIFY(!contacts().isEditing());
}

void TestDBGrid::selectedFieldWithoutRows()
{
    // Phone is selected before the filter empties the dataset.
    m_grid->setSelectedDataColumn(1);
    Dataset& data = contacts();
    data.setFilter(QStringLiteral("Client LIKE '*nobody*'"));
    data.setFiltered(true);
    // With no rows the grid still reports the selected field, and choosing another column still
    // works.
    QVERIFY(data.isEmpty());
    QCOMPARE(m_grid->selectedField()->name(), QStringLiteral("Phone"));
    QCOMPARE(m_grid->selectedDataColumn(), 1);
    m_grid->setSelectedDataColumn(0);
    QCOMPARE(m_grid->selectedField()->name(), QStringLiteral("Client"));
    data.setFiltered(false);
    // Unfiltering puts the grid back on row 0 with the column chosen while the set was empty.
    QCOMPARE(m_grid->currentIndex().row(), 0);
    QCOMPARE(m_grid->selectedField()->name(), QStringLiteral("Client"));
}

void TestDBGrid::indicatorMarksCurrentRow()
{
    QHeaderView* indicator = m_grid->verticalHeader();
    // Counts pixels in a row's section whose red and green differ from the button-text colour by
    // less than 60 in all. More than three such pixels means the indicator draws a mark there.
    const auto marked = [&](int row) {
        const QImage image = indicator->grab().toImage();
        const QColor mark = indicator->palette().color(QPalette::ButtonText);
        const int top = indicator->sectionViewportPosition(row);
        int dark = 0;
        for (int y = top; y < top + indicator->sectionSize(row); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                dark += std::abs(c.red() - mark.red()) + std::abs(c.green() - mark.green()) < 60 ? 1 : 0;
            }
        }
        return dark > 3;
    };
    QVERIFY(marked(0));
    QVERIFY(!marked(1));
    contacts().next();
    QVERIFY(!marked(0));
    QVERIFY(marked(1));
    // Insert adds a row at the current position 1, which takes the mark; Bob, now row 2, has none.
    contacts().insert();
    QVERIFY(marked(1));
    QVERIFY(!marked(2));
}

void TestDBGrid::fieldTextColourIsPainted()
{
    // Phone text is painted strongly blue; row 2 is checked because it is not the current row, so
    // selection colours do not cover it.
    m_grid->setFieldTextColor(QStringLiteral("Phone"), QColor(0, 0, 230));
    const QImage image = m_grid->viewport()->grab().toImage();
    const auto bluish = [&](int dataColumn, int row) {
        const int column
            = m_grid->datasetModel()->columnOfField(m_grid->fieldAtDataColumn(dataColumn)->name());
        const QRect cell = m_grid->visualRect(m_grid->datasetModel()->index(row, column));
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts pixels with blue above 150 and red and green below 90.
                count += c.blue() > 150 && c.red() < 90 && c.green() < 90 ? 1 : 0;
            }
        }
        return count;
    };
    QVERIFY(bluish(1, 2) > 5); // row 2 is not the current one
    // The Client cell of the same row has no such pixel.
    QCOMPARE(bluish(0, 2), 0);
}

void TestDBGrid::otherAndLostSources()
{
    // The ClientParam source gives three data columns, with ParamDescr the second, and the grid
    // starts on its first row.
    m_grid->setDataSource(&m_fixture->module->dsClientParams);
    QCOMPARE(m_grid->dataColumnCount(), 3);
    QCOMPARE(m_grid->fieldAtDataColumn(1)->name(), QStringLiteral("ParamDescr"));
    QCOMPARE(m_grid->currentIndex().row(), 0);
    // Destroying the data module takes the dataset away. The grid is left with no columns, no
    // dataset and no selected field, gives an empty Cell at (5, 5), and still paints.
    m_fixture->module.reset();
    QCOMPARE(m_grid->dataColumnCount(), 0);
    QVERIFY(!m_grid->dataset());
    QVERIFY(!m_grid->selectedField());
    QCOMPARE(m_grid->cellAt(5, 5), DBGrid::Cell());
    m_grid->grab(); // paints without a source
}

QTEST_MAIN(TestDBGrid)
#include "tst_DBGrid.moc"
