/*
 * Exercises DBCtrlGrid against the fixture's call-notes dataset, which holds the current contact's
 * notes newest first. init builds a fresh window for each test with the grid above a plain
 * QLineEdit, binds the grid to dsHistory and waits for the window to be active, so focus and key
 * events reach it. Each test drives the grid with synthetic mouse, key and wheel events or grabs
 * its painting. It then checks the dataset's current row, state and text, and the memo's place and
 * content.
 */
#include "DBCtrlGrid.h"
#include "DataModuleFixture.h"
#include "Field.h"
#include "UserError.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// The control grid of the call notes on the real data module: the panels'
// geometry and painting, moving the current note, the memo over the note's
// text, and which keys reach the owner.
class TestDBCtrlGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void panelGeometry();
    void panelsGrowWithTheGrid();
    void captionsInTheCaptionColour();
    void clickMovesTheCurrentNote();
    void keysMoveAndReachOwnerOnlyFromTheGrid_data();
    void keysMoveAndReachOwnerOnlyFromTheGrid();
    void scrollingKeepsTheCurrentNoteInView();
    void typingGoesIntoTheField();
    void overLongTextIsKeptWhenThePostFails();
    void memoShowsEachNoteAndWhatCancelRestores();
    void noNotesNoMemo();
    void enterOnlyFromOutside();

private:
    void focusGrid();
    Dataset& notes() const { return m_fixture->notes(); }
    std::unique_ptr<DataModuleFixture> m_fixture;
    std::unique_ptr<QWidget> m_window;
    DBCtrlGrid* m_grid = nullptr;
    // A second focusable widget, so tests can move the focus out of the grid and back in.
    QLineEdit* m_other = nullptr;
};

void TestDBCtrlGrid::init()
{
    m_fixture = std::make_unique<DataModuleFixture>();
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new DBCtrlGrid(m_window.get());
    m_other = new QLineEdit(m_window.get());
    layout->addWidget(m_grid);
    layout->addWidget(m_other);
    layout->addStretch();
    m_grid->setDataSource(&m_fixture->module->dsHistory);
    m_window->resize(360, 320);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The notes follow the current contact; the contacts open on Anna, first by name, and the
    // fixture gives her six notes by default.
    QCOMPARE(notes().recordCount(), 6); // Anna's notes, newest first
}

void TestDBCtrlGrid::cleanup()
{
    // The window and the grid in it go first, so the grid is gone before the data module it is
    // bound to.
    m_window.reset();
    m_fixture.reset();
}

void TestDBCtrlGrid::focusGrid()
{
    m_grid->setFocus(Qt::OtherFocusReason);
    // The focus may arrive through the event loop, so the check retries until it holds or times
    // out.
    QTRY_VERIFY(m_grid->hasFocus());
}

void TestDBCtrlGrid::panelGeometry()
{
    // At its hinted height each visible panel is 46 pixels high with a 68-pixel caption column, so
    // panel n starts at y = 46 * n.
    QCOMPARE(m_grid->height(), m_grid->sizeHint().height());
    QCOMPARE(m_grid->panelHeight(), 46);
    for (int panel = 0; panel < DBCtrlGrid::kVisiblePanels; ++panel) {
        QCOMPARE(m_grid->rowAtPanel(panel), panel);
        QCOMPARE(m_grid->captionRect(panel), QRect(0, 46 * panel, 68, 46));
        QCOMPARE(m_grid->textRect(panel).left(), 68);
        QCOMPARE(m_grid->textRect(panel).right(), m_grid->viewport()->width() - 1);
    }
    // y = 46 * 3 + 5 = 143 lies inside panel 3, which covers rows 138 to 183.
    QCOMPARE(m_grid->panelAt(QPoint(10, 46 * 3 + 5)), 3);
    // The memo sits on the current note's panel, beside the date and time.
    QPlainTextEdit* memo = m_grid->memo();
    QCOMPARE(memo->objectName(), QStringLiteral("dbmHistory"));
    QCOMPARE(m_window->findChild<QPlainTextEdit*>(QStringLiteral("dbmHistory")), memo);
    QVERIFY(memo->isVisible());
    QCOMPARE(memo->geometry(), m_grid->textRect(0));
    QCOMPARE(memo->geometry().height(), 46);
}

void TestDBCtrlGrid::panelsGrowWithTheGrid()
{
    // Four panels of 60 plus the frame above and below leave 240 pixels, so each panel grows to
    // 60. The new height is laid out later, hence the retried compare.
    m_grid->setFixedHeight(4 * 60 + 2 * m_grid->frameWidth());
    QTRY_COMPARE(m_grid->panelHeight(), 60);
    QCOMPARE(m_grid->rowAtPanel(3), 3);
    QCOMPARE(m_grid->rowAtPanel(4), -1); // four panels, whatever the height
    QCOMPARE(m_grid->memo()->geometry(), QRect(68, 0, m_grid->viewport()->width() - 68, 60));
}

void TestDBCtrlGrid::captionsInTheCaptionColour()
{
    // The caption colour follows the palette's Highlight role; pure red makes the captions easy to
    // find in the grabbed image.
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Highlight, QColor(200, 0, 0));
    m_grid->setPalette(palette);
    QCOMPARE(m_grid->captionColor(), QColor(200, 0, 0));
    // Two notes leave two panels empty.
    m_fixture->db.exec(QStringLiteral("DELETE FROM CallHistory WHERE CallDescr NOT IN ('Note 0', 'Note 1')"));
    // The rows were deleted in the file directly; refresh rereads them, leaving two notes in the
    // first two panels.
    notes().refresh();
    QCOMPARE(notes().recordCount(), 2);

    const QImage image = m_grid->viewport()->grab().toImage();
    // Counts strongly red pixels, with red above 120 and green and blue below 90. Anti-aliased red
    // text counts, grey or white background does not.
    const auto reddish = [&](const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 120 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
            }
        }
        return count;
    };
    // 23 is half the 46-pixel panel: the upper half of the caption must show red date text, the
    // lower half red time text.
    QVERIFY(reddish(m_grid->captionRect(0).adjusted(0, 0, 0, -23)) > 5); // the date
    QVERIFY(reddish(m_grid->captionRect(0).adjusted(0, 23, 0, 0)) > 5); // the time
    QVERIFY(reddish(m_grid->captionRect(1)) > 10);
    QCOMPARE(reddish(m_grid->captionRect(2)), 0);
    QCOMPARE(reddish(m_grid->textRect(1)), 0);
}

void TestDBCtrlGrid::clickMovesTheCurrentNote()
{
    // With the top row at 0, panel 2 shows row 2, so a click in its text area makes row 2 current
    // and moves the memo there.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->textRect(2).center());
    QCOMPARE(notes().currentRow(), 2);
    QCOMPARE(m_grid->memo()->geometry(), m_grid->textRect(2));
    QCOMPARE(m_grid->memo()->toPlainText(), notes().fieldByName(QStringLiteral("CallDescr")).asString());
    QCOMPARE(m_grid->memo()->toPlainText(), QStringLiteral("Note 3")); // newest first: 5, 4, 3, ...
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->captionRect(1).center());
    QCOMPARE(notes().currentRow(), 1);
}

// Each case starts on row 2 and gives the key, whether the memo has the focus, and the current row
// afterwards. From the grid, Down and Up step one row, PageDown and End reach the last row 5, and
// Home reaches row 0. Insert and Delete go only to the owner. In the memo the keys stay with the
// memo.
void TestDBCtrlGrid::keysMoveAndReachOwnerOnlyFromTheGrid_data()
{
    QTest::addColumn<bool>("inMemo");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row"); // current note afterwards, from the third
    QTest::newRow("down") << false << int(Qt::Key_Down) << 3;
    QTest::newRow("up") << false << int(Qt::Key_Up) << 1;
    QTest::newRow("page down stops at the last") << false << int(Qt::Key_PageDown) << 5;
    QTest::newRow("home") << false << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << false << int(Qt::Key_End) << 5;
    QTest::newRow("insert adds no note itself") << false << int(Qt::Key_Insert) << 2;
    QTest::newRow("delete removes no note itself") << false << int(Qt::Key_Delete) << 2;
    QTest::newRow("down in the memo") << true << int(Qt::Key_Down) << 2;
    QTest::newRow("escape in the memo") << true << int(Qt::Key_Escape) << 2;
    QTest::newRow("insert in the memo") << true << int(Qt::Key_Insert) << 2;
}

void TestDBCtrlGrid::keysMoveAndReachOwnerOnlyFromTheGrid()
{
    QFETCH(bool, inMemo);
    QFETCH(int, key);
    QFETCH(int, row);

    notes().moveTo(2);
    QList<int> keys;
    int rowsAtKey = -1;
    connect(m_grid, &DBCtrlGrid::keyDown, this, [&](int k, Qt::KeyboardModifiers) {
        keys.append(k);
        rowsAtKey = notes().currentRow(); // before the grid's own move
    });
    QWidget* target = m_grid;
    if (inMemo) {
        m_grid->memo()->setFocus();
        QTRY_VERIFY(m_grid->memo()->hasFocus());
        target = m_grid->memo();
    } else {
        focusGrid();
    }
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(keys, inMemo ? QList<int>() : QList<int>({ key }));
    // Row 2 at the time the owner heard the key shows the signal comes before the grid moves.
    if (!inMemo)
        QCOMPARE(rowsAtKey, 2);
    QCOMPARE(notes().currentRow(), row);
    QCOMPARE(notes().recordCount(), 6);
    QVERIFY(!notes().isEditing());
}

void TestDBCtrlGrid::scrollingKeepsTheCurrentNoteInView()
{
    QScrollBar* bar = m_grid->verticalScrollBar();
    QCOMPARE(bar->maximum(), 5);
    notes().last();
    // With four panels the last note, row 5, sits at the bottom, so the top row is 5 - 3 = 2 and
    // the memo is on panel 3.
    QCOMPARE(m_grid->topRow(), 2);
    QCOMPARE(m_grid->memo()->geometry(), m_grid->textRect(3));
    QCOMPARE(bar->value(), 5);
    // Moving the bar makes note 1 current and the top row, which puts the memo back on panel 0.
    bar->setValue(1);
    QCOMPARE(notes().currentRow(), 1);
    QCOMPARE(m_grid->topRow(), 1);
    QCOMPARE(m_grid->memo()->geometry(), m_grid->textRect(0));
    // The wheel moves from note to note, and never past the last.
    focusGrid();
    // A delta of -120 * 9 is nine notches down. From row 1 that would reach row 10, but the
    // current note stops at the last row, 5, and no note is added.
    QWheelEvent wheel(QPointF(80, 20), m_grid->viewport()->mapToGlobal(QPointF(80, 20)), QPoint(),
                      QPoint(0, -120 * 9), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_grid->viewport(), &wheel);
    QCOMPARE(notes().currentRow(), 5);
    QCOMPARE(notes().recordCount(), 6);
}

void TestDBCtrlGrid::typingGoesIntoTheField()
{
    notes().moveTo(1);
    QSignalSpy changes(m_grid, &DBCtrlGrid::memoTextChanged);
    QPlainTextEdit* memo = m_grid->memo();
    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(", called back"));
    QCOMPARE(notes().state(), Dataset::State::Edit);
    QCOMPARE(notes().fieldByName(QStringLiteral("CallDescr")).asString(),
             QStringLiteral("Note 4, called back"));
    // ", called back" is 13 characters typed one key each, and each key emits memoTextChanged
    // once.
    QCOMPARE(changes.size(), 13);
    notes().post();
    QCOMPARE(m_fixture->db
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM CallHistory WHERE CallDescr = ?"),
                         { QStringLiteral("Note 4, called back") })
                 .toInt(),
             1);
    QCOMPARE(memo->toPlainText(), QStringLiteral("Note 4, called back"));
}

void TestDBCtrlGrid::overLongTextIsKeptWhenThePostFails()
{
    QPlainTextEdit* memo = m_grid->memo();
    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    memo->selectAll();
    const QString text(256, QLatin1Char('x'));
    QTest::keyClicks(memo, text);
    QCOMPARE(memo->toPlainText(), text);
    // The failing post throws UserError and keeps everything: the note still in editing, and the
    // long text in both the field and the memo.
    QVERIFY_THROWS_EXCEPTION(UserError, notes().post());
    QCOMPARE(notes().state(), Dataset::State::Edit);
    QCOMPARE(notes().fieldByName(QStringLiteral("CallDescr")).asString(), text);
    QCOMPARE(memo->toPlainText(), text);
    // One character less and the note goes in.
    QTest::keyClick(memo, Qt::Key_Backspace);
    // After Backspace the text is 255 characters, which the post accepts and the file stores in
    // full.
    notes().post();
    QCOMPARE(
        m_fixture->db
            .scalar(QStringLiteral("SELECT length(CallDescr) FROM CallHistory WHERE CallDescr LIKE 'xx%'"))
            .toInt(),
        255);
}

void TestDBCtrlGrid::memoShowsEachNoteAndWhatCancelRestores()
{
    QPlainTextEdit* memo = m_grid->memo();
    QCOMPARE(memo->toPlainText(), QStringLiteral("Note 5"));
    notes().next();
    QCOMPARE(memo->toPlainText(), QStringLiteral("Note 4"));
    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    QTest::keyClicks(memo, QStringLiteral("!"));
    QVERIFY(notes().isModified());
    notes().cancel();
    QCOMPARE(memo->toPlainText(), QStringLiteral("Note 4"));
    // A note inserted through the dataset shows at once, empty.
    notes().insert();
    // The inserted note is a seventh row with empty text, and the memo stays visible on it.
    QCOMPARE(memo->toPlainText(), QString());
    QVERIFY(memo->isVisible());
    QCOMPARE(notes().recordCount(), 7);
}

void TestDBCtrlGrid::noNotesNoMemo()
{
    Dataset& contacts = m_fixture->customers();
    contacts.moveTo(1); // Bob has no notes
    QCOMPARE(notes().recordCount(), 0);
    // With no notes there is no current panel: the memo hides, panel 0 maps to no row, and the
    // scroll bar has no range.
    QVERIFY(!m_grid->memo()->isVisible());
    QCOMPARE(m_grid->rowAtPanel(0), -1);
    QCOMPARE(m_grid->verticalScrollBar()->maximum(), 0);
    m_grid->grab();
    // Inserting into the empty set brings the memo back on panel 0, and the new note carries Bob's
    // id.
    notes().insert();
    QVERIFY(m_grid->memo()->isVisible());
    QCOMPARE(m_grid->memo()->geometry(), m_grid->textRect(0));
    QCOMPARE(notes().fieldByName(QStringLiteral("IdClient")).asInteger(), m_fixture->bob);
}

void TestDBCtrlGrid::enterOnlyFromOutside()
{
    // enter reports the focus coming into the grid from a widget outside it; moves between the
    // grid and its memo are not entries.
    QSignalSpy entered(m_grid, &DBCtrlGrid::enter);
    m_other->setFocus();
    focusGrid();
    QCOMPARE(entered.size(), 1);
    m_grid->memo()->setFocus();
    QTRY_VERIFY(m_grid->memo()->hasFocus());
    QCOMPARE(entered.size(), 1);
    m_other->setFocus();
    // Going straight from the line edit into the memo counts as an entry into the grid.
    m_grid->memo()->setFocus();
    QCOMPARE(entered.size(), 2);

    // Another window takes the focus and gives it back; the memo regains the focus, and that
    // return adds no entry.
    letAnotherWindowHoldTheFocus(*m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(m_grid->memo()->hasFocus());
    QCOMPARE(entered.size(), 2);
}

QTEST_MAIN(TestDBCtrlGrid)
#include "tst_DBCtrlGrid.moc"
