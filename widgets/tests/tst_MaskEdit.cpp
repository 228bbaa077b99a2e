/*
 * Drives MaskEdit and UpperCaseEdit with simulated keys, mouse clicks and focus changes, then
 * checks the shown text, the stored value, cursor positions, and the beeps and errors recorded by
 * FakeMessages. init builds a new window holding the masked edit over a ten-digit mask and a plain
 * QLineEdit that serves as the place the focus tries to move to; cleanup destroys both along with
 * the message recorder. Tests about leaving the field call showWindow first, because focus moves
 * only in an active window. Tests that only type, or set values from code, work on the widgets
 * without showing them.
 */
#include "FakeMessages.h"
#include "MaskEdit.h"
#include "UpperCaseEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionFrame>
#include <QTest>
#include <QVBoxLayout>

// The masked line edit: typing over positions, the stored value, and the
// refusal to leave a field the user left incomplete.
class TestMaskEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void typing_data();
    void typing();
    void editingKeys_data();
    void editingKeys();
    void valueSetByTheProgram();
    void refusesToLeaveIncomplete_data();
    void refusesToLeaveIncomplete();
    void twoRefusingFieldsDoNotTakeTurns();
    void refusedLeaveSwallowsTheClick();
    void refusalMessageTakesClicks();
    void clickPutsCursorOnFirstFreePosition_data();
    void clickPutsCursorOnFirstFreePosition();
    void leavesWhenCompleteOrEmptiedByTheProgram_data();
    void leavesWhenCompleteOrEmptiedByTheProgram();
    void keyDownComesBeforeTheEdit();
    void withoutMaskIsPlainEdit();
    void upperCaseEdit();

private:
    void showWindow();
    // Counts the beeps and collects the error and other message texts that the tests compare.
    std::unique_ptr<FakeMessages> m_messages;
    // Owns every widget of a case; m_edit and m_other are children of it and are gone after
    // cleanup.
    std::unique_ptr<QWidget> m_window;
    MaskEdit* m_edit = nullptr;
    QLineEdit* m_other = nullptr;
};

void TestMaskEdit::init()
{
    m_messages = std::make_unique<FakeMessages>();
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    // Ten digit positions, literals not stored, '_' shown for a blank position.
    m_edit = new MaskEdit(QStringLiteral("0000000000;0;_"), m_window.get());
    m_other = new QLineEdit(m_window.get());
    layout->addWidget(m_edit);
    layout->addWidget(m_other);
}

void TestMaskEdit::cleanup()
{
    m_window.reset();
    m_messages.reset();
}

void TestMaskEdit::showWindow()
{
    m_window->show();
    m_window->activateWindow();
    // The active window is awaited first, and the focus is then awaited with retries, because
    // focus changes arrive through the event loop.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_edit->setFocus();
    QTRY_VERIFY(m_edit->hasFocus());
}

void TestMaskEdit::typing_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("complete");
    // With this mask an empty field shows ten underscores.
    QTest::addColumn<int>("beeps"); // one per refused character

    const QString digits = QStringLiteral("0000000000;0;_");
    const QString phone = QStringLiteral("000-000-0000;0;_");
    // Blanks show as '_', the value holds only the typed digits, and the field is incomplete.
    QTest::newRow("some digits") << digits << "123"
                                 << "123_______"
                                 << "123" << false << 0;
    QTest::newRow("all ten digits") << digits << "5551234567"
                                    << "5551234567"
                                    << "5551234567" << true << 0;
    // The letter is refused with one beep, and the next digit goes into the position the letter
    // would have taken.
    QTest::newRow("a letter is refused") << digits << "12a3"
                                         << "123_______"
                                         << "123" << false << 1;
    // Once every position is filled, an extra digit beeps and changes nothing.
    QTest::newRow("no eleventh digit") << digits << "55512345678"
                                       << "5551234567"
                                       << "5551234567" << true << 1;
    // Typed digits jump over the dash literals, which show but are not stored.
    QTest::newRow("literals are stepped over") << phone << "5551234567"
                                               << "555-123-4567"
                                               << "5551234567" << true << 0;
    // Typing the literal character at a literal position steps over it instead of beeping.
    QTest::newRow("a typed literal steps over it") << phone << "555-12"
                                                   << "555-12_-____"
                                                   << "55512" << false << 0;
    QTest::newRow("dashes typed along") << phone << "555-123-4567"
                                        << "555-123-4567"
                                        << "5551234567" << true << 0;
    // Per this row, '>' turns letters typed into the L positions to upper case, and the '0'
    // positions take digits.
    QTest::newRow("letters turned upper") << ">LL-00;0;_"
                                          << "ab12"
                                          << "AB-12"
                                          << "AB12" << true << 0;
    // With ';1;' the literal dash is kept in the stored value.
    QTest::newRow("stored literals") << "000-000;1;_"
                                     << "123456"
                                     << "123-456"
                                     << "123-456" << true << 0;
}

void TestMaskEdit::typing()
{
    QFETCH(QString, mask);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, value);
    QFETCH(bool, complete);
    QFETCH(int, beeps);

    m_edit->setEditMask(mask);
    // Typing starts from the first position, whatever the mask.
    m_edit->setCursorPosition(0);
    QSignalSpy values(m_edit, &MaskEdit::valueChanged);
    QTest::keyClicks(m_edit, typed);
    QCOMPARE(m_edit->text(), shown);
    QCOMPARE(m_edit->value(), value);
    QCOMPARE(m_edit->isComplete(), complete);
    QVERIFY(m_edit->isUserModified());
    QCOMPARE(m_messages->beeps(), beeps);
    // maxLength always equals the mask's length, so nothing can be typed beyond the positions.
    QCOMPARE(m_edit->maxLength(), m_edit->mask().length());
    // Every keystroke that changes the value emits valueChanged; the last one carries the final
    // value.
    QVERIFY(!values.isEmpty());
    QCOMPARE(values.last().at(0).toString(), value);
}

void TestMaskEdit::editingKeys_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("start"); // stored value
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("keys"); // "BS", "DEL", "PASTE:...", "CUT", or text to type
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("cursorAfter");

    const QString digits = QStringLiteral("0000000000;0;_");
    const QString phone = QStringLiteral("000-000-0000;0;_");
    // Backspace at 3 blanks position 2 and leaves the cursor there: '12________' with cursor 2.
    QTest::newRow("backspace blanks the position before") << digits << "123" << 3 << 0 << "BS"
                                                          << "12________" << 2;
    // Delete blanks the position under the cursor; the later digits stay at their places.
    QTest::newRow("delete blanks the position, nothing shifts") << digits << "123" << 0 << 0 << "DEL"
                                                                << "_23_______" << 0;
    // The cursor after the dash at 3 steps over it, so position 2 is blanked and the cursor ends
    // at 2.
    QTest::newRow("backspace steps over a literal") << phone << "5551234567" << 4 << 0 << "BS"
                                                    << "55_-123-4567" << 2;
    // Typing '9' over six selected digits blanks all of them and puts the 9 at the selection's
    // start, leaving the cursor at 1.
    QTest::newRow("typing replaces a selection") << digits << "123456" << 0 << 6 << "9"
                                                 << "9_________" << 1;
    // Selecting positions 2 to 5 covers '5-12'; the digits are blanked and the dash stays:
    // '55_-__3-4567'.
    QTest::newRow("delete blanks a selection") << phone << "5551234567" << 2 << 4 << "DEL"
                                               << "55_-__3-4567" << 2;
    // The pasted space and 'x' are dropped, and the six digits fill '555-123'; the cursor ends at
    // 8, past the next dash.
    QTest::newRow("paste types what fits") << phone << "" << 0 << 0 << "PASTE:555 12x3"
                                           << "555-123-____" << 8;
    // Cutting positions 1 to 3 copies '234', blanks those three positions and leaves the cursor at
    // 1.
    QTest::newRow("cut blanks what it copies") << digits << "123456" << 1 << 3 << "CUT"
                                               << "1___56____" << 1;
}

void TestMaskEdit::editingKeys()
{
    QFETCH(QString, mask);
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(int, selectionLength);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, cursorAfter);

    m_edit->setEditMask(mask);
    // The start value is set from code, and the cursor or selection is placed only afterwards.
    m_edit->setValue(start);
    if (selectionLength > 0)
        m_edit->setSelection(cursor, selectionLength);
    else
        m_edit->setCursorPosition(cursor);
    if (keys == QLatin1String("BS")) {
        QTest::keyClick(m_edit, Qt::Key_Backspace);
    } else if (keys == QLatin1String("DEL")) {
        QTest::keyClick(m_edit, Qt::Key_Delete);
    } else if (keys.startsWith(QLatin1String("PASTE:"))) {
        // Everything after the "PASTE:" prefix goes to the clipboard.
        QApplication::clipboard()->setText(keys.mid(6));
        QTest::keySequence(m_edit, QKeySequence::Paste);
    } else if (keys == QLatin1String("CUT")) {
        QTest::keySequence(m_edit, QKeySequence::Cut);
        // The clipboard receives the shown edit text of the selection, with the mask's blanks and
        // literals, not the stored value.
        QCOMPARE(QApplication::clipboard()->text(),
                 m_edit->mask().editText(start).mid(cursor, selectionLength));
    } else {
        QTest::keyClicks(m_edit, keys);
    }
    QCOMPARE(m_edit->text(), shown);
    QCOMPARE(m_edit->cursorPosition(), cursorAfter);
    QVERIFY(m_edit->isUserModified());
}

void TestMaskEdit::valueSetByTheProgram()
{
    // A new edit shows only blanks.
    QCOMPARE(m_edit->text(), QStringLiteral("__________"));
    QSignalSpy values(m_edit, &MaskEdit::valueChanged);
    m_edit->setValue(QStringLiteral("12"));
    QCOMPARE(m_edit->text(), QStringLiteral("12________"));
    QCOMPARE(m_edit->value(), QStringLiteral("12"));
    // A value set from code does not count as a change by the user.
    QVERIFY(!m_edit->isUserModified());
    // Plain QLineEdit calls show their text through the mask too, and the
    // value changes once.
    m_edit->clear();
    QCOMPARE(m_edit->text(), QStringLiteral("__________"));
    m_edit->setText(QStringLiteral("987"));
    QCOMPARE(m_edit->text(), QStringLiteral("987_______"));
    // Three valueChanged signals: "12" from setValue, an empty value from clear, then "987".
    QCOMPARE(values.size(), 3);
    QCOMPARE(values.at(1).at(0).toString(), QString());
    QCOMPARE(values.at(2).at(0).toString(), QStringLiteral("987"));
    QVERIFY(!m_edit->isUserModified());

    // A new mask shows the same value through it.
    m_edit->setEditMask(QStringLiteral("000-000-0000;0;_"));
    QCOMPARE(m_edit->text(), QStringLiteral("987-___-____"));
    // The stored value does not change with the mask, so no further signal is sent.
    QCOMPARE(values.size(), 3);
}

void TestMaskEdit::refusesToLeaveIncomplete_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("typed");
    QTest::newRow("ten digits") << "0000000000;0;_"
                                << "555";
    QTest::newRow("phone with dashes") << "000-000-0000;0;_"
                                       << "555123";
    // Deleting every digit is a change by the user as well.
    QTest::newRow("all typed away") << "0000000000;0;_"
                                    << "\b";
}

void TestMaskEdit::refusesToLeaveIncomplete()
{
    QFETCH(QString, mask);
    QFETCH(QString, typed);

    // Each case starts from a non-empty value set from code; only the user's typing makes the
    // field refuse to be left.
    m_edit->setEditMask(mask);
    m_edit->setValue(QStringLiteral("1"));
    showWindow();
    QSignalSpy refused(m_edit, &MaskEdit::leaveRefused);
    QSignalSpy entered(m_edit, &LineEdit::enter);
    // For the delete case the cursor goes after the single digit, so one backspace empties the
    // field.
    m_edit->setCursorPosition(typed == QLatin1String("\b") ? 1 : 0);
    if (typed == QLatin1String("\b"))
        QTest::keyClick(m_edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(m_edit, typed);
    // The tab-like move away is refused and the edit takes the focus back, with one error message
    // and one beep.
    m_other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m_edit->hasFocus());
    QCOMPARE(m_messages->errors(),
             QStringList({ QStringLiteral("Invalid input value.  Use escape key to abandon changes") }));
    QCOMPARE(m_messages->beeps(), 1);
    QCOMPARE(refused.size(), 1);
    // Taking the focus back is no new entry, and nothing repeats.
    QCOMPARE(entered.size(), 0);
    // A short wait shows that the refusal is not repeated while the focus settles back.
    QTest::qWait(20);
    QVERIFY(m_edit->hasFocus());
    QCOMPARE(m_messages->errors().size(), 1);
}

void TestMaskEdit::twoRefusingFieldsDoNotTakeTurns()
{
    // A second masked edit, owned by the window like the first.
    auto* second = new MaskEdit(QStringLiteral("0000000000;0;_"), m_window.get());
    m_window->layout()->addWidget(second);
    showWindow();
    QTest::keyClicks(m_edit, QStringLiteral("12"));
    // The second field holds an incomplete change of its own.
    second->setValue(QStringLiteral("34"));
    // Marked as changed by the user, so it would refuse to be left as well.
    second->setModified(true);
    // The first edit refuses and takes the focus back; the second must not then refuse losing it,
    // or the two would bounce the focus between them.
    second->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m_edit->hasFocus());
    // Long enough for any bouncing to appear; there is still just one error.
    QTest::qWait(50);
    QVERIFY(m_edit->hasFocus());
    QCOMPARE(m_messages->errors().size(), 1);
}

void TestMaskEdit::refusedLeaveSwallowsTheClick()
{
    auto* list = new QListWidget(m_window.get());
    list->addItems({ QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third") });
    list->setCurrentRow(0);
    m_window->layout()->addWidget(list);
    showWindow();
    QTest::keyClicks(m_edit, QStringLiteral("555"));
    // The centre of the third item in viewport coordinates, where the mouse is pressed.
    const QPoint third = list->visualItemRect(list->item(2)).center();

    // The click that would take the focus is refused with the leave: the list
    // stays on its row, also when the mouse button goes up later.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, third);
    QTRY_VERIFY(m_edit->hasFocus());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, third);
    QCOMPARE(m_messages->errors().size(), 1);
    QCOMPARE(list->currentRow(), 0);
    // The refused click leaves the typed digits as they were.
    QCOMPARE(m_edit->text(), QStringLiteral("555_______"));

    // Once the field is complete, the next click goes through as ever.
    QTest::keyClicks(m_edit, QStringLiteral("1234567"));
    // With the field complete, the same click selects row 2, moves the focus to the list and shows
    // no new error.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third);
    QCOMPARE(list->currentRow(), 2);
    QVERIFY(list->hasFocus());
    QCOMPARE(m_messages->errors().size(), 1);
}

namespace {

// A message box that the user dismisses with a mouse click on its button.
class ClickedMessageBox final : public Messages
{
public:
    // Passed to setMessages on construction and cleared on destruction, so the error shown by the
    // refusal arrives at showError below.
    ClickedMessageBox() { setMessages(this); }
    ~ClickedMessageBox() override { setMessages(nullptr); }
    void showMessage(const QString&) override { }
    void showTyped(Kind, const QString&) override { }
    // Answers every confirmation with no.
    bool confirm(const QString&) override { return false; }
    // Builds a real widget with an OK button and clicks it, so the test sees whether mouse input
    // still reaches a message while the edit is refusing the leave.
    void showError(const QString&) override
    {
        QWidget box;
        auto* ok = new QPushButton(QStringLiteral("OK"), &box);
        QObject::connect(ok, &QPushButton::clicked, &box, [this] { ++okClicks; });
        box.show();
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    // Counts the clicks that reached the OK button.
    int okClicks = 0;
};

} // namespace

void TestMaskEdit::refusalMessageTakesClicks()
{
    auto* list = new QListWidget(m_window.get());
    list->addItems({ QStringLiteral("first"), QStringLiteral("second") });
    list->setCurrentRow(0);
    m_window->layout()->addWidget(list);
    showWindow();
    QTest::keyClicks(m_edit, QStringLiteral("555"));
    // Created after the typing, so only the refusal's error reaches it; it goes out of scope at
    // the end of this test.
    ClickedMessageBox box;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    // The box took its click; the click on the list still did nothing.
    QTRY_COMPARE(box.okClicks, 1);
    QCOMPARE(list->currentRow(), 0);
}

void TestMaskEdit::clickPutsCursorOnFirstFreePosition_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("start"); // stored value
    QTest::addColumn<QString>("where"); // "past the end", or the character position clicked
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    const QString digits = QStringLiteral("0000000000;0;_");
    const QString phone = QStringLiteral("000-000-0000;0;_");
    // On an empty field a click past the text puts the cursor at position 0, so "0001" fills from
    // the start.
    QTest::newRow("empty, past the positions") << digits << ""
                                               << "past the end"
                                               << "0001"
                                               << "0001______";
    // A click on a blank in the middle also goes to the first free position, 0.
    QTest::newRow("empty, mid-field") << digits << ""
                                      << "5"
                                      << "12"
                                      << "12________";
    QTest::newRow("empty, at the start") << digits << ""
                                         << "0"
                                         << "12"
                                         << "12________";
    // After '555' the first free position is 4, past the dash, so "12" gives '555-12_-____'.
    QTest::newRow("part filled, past the positions") << phone << "555"
                                                     << "past the end"
                                                     << "12"
                                                     << "555-12_-____";
    QTest::newRow("part filled, in the blanks") << phone << "555"
                                                << "9"
                                                << "12"
                                                << "555-12_-____";
    // A click on a filled position is where the user means to correct.
    QTest::newRow("part filled, on a digit") << phone << "555"
                                             << "1"
                                             << "7"
                                             << "575-___-____";
}

void TestMaskEdit::clickPutsCursorOnFirstFreePosition()
{
    QFETCH(QString, mask);
    QFETCH(QString, start);
    QFETCH(QString, where);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    m_edit->setEditMask(mask);
    m_edit->setValue(start);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The focus is put on the other edit first, so the click on the masked edit is one that brings
    // the focus in.
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());

    // Where each character stands on the screen, as the user sees it.
    QPoint at(m_edit->width() - 4, m_edit->height() / 2);
    if (where != QLatin1String("past the end")) {
        const int position = where.toInt();
        const QFontMetrics metrics = m_edit->fontMetrics();
        // The advances up to and including the clicked character bound it; their mean is the
        // character's centre.
        const int left = metrics.horizontalAdvance(m_edit->text().left(position));
        const int right = metrics.horizontalAdvance(m_edit->text().left(position + 1));
        QStyleOptionFrame frame;
        frame.initFrom(m_edit);
        // The frame width has to be filled in before subElementRect can give the same contents
        // rectangle that the line edit uses.
        frame.lineWidth = m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, m_edit);
        const QRect contents = m_edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, m_edit);
        // The line edit draws its text two pixels into its contents.
        at.setX(contents.left() + m_edit->textMargins().left() + 2 + (left + right) / 2);
    }
    QTest::mouseClick(m_edit, Qt::LeftButton, {}, at);
    QTRY_VERIFY(m_edit->hasFocus());
    QTest::keyClicks(m_edit, typed);
    QCOMPARE(m_edit->text(), shown);
    // No beep shows that the cursor landed on a position the typed characters were allowed to
    // fill.
    QCOMPARE(m_messages->beeps(), 0);
}

void TestMaskEdit::leavesWhenCompleteOrEmptiedByTheProgram_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("emptyAfter");
    QTest::newRow("complete") << "5551234567" << false;
    // Setting an empty value from code, as an Esc handler would, allows leaving even after partial
    // typing.
    QTest::newRow("emptied by the program, as Esc does") << "555" << true;
    // An empty field the user never touched may be left as well.
    QTest::newRow("never changed") << "" << false;
}

void TestMaskEdit::leavesWhenCompleteOrEmptiedByTheProgram()
{
    QFETCH(QString, typed);
    QFETCH(bool, emptyAfter);

    showWindow();
    QTest::keyClicks(m_edit, typed);
    if (emptyAfter)
        m_edit->setValue(QString());
    // validateOnLeave already reports true before any focus change is attempted.
    QVERIFY(m_edit->validateOnLeave());
    m_other->setFocus(Qt::TabFocusReason);
    QTest::qWait(20);
    // The focus really moves, with no message and no beep.
    QVERIFY(m_other->hasFocus());
    QVERIFY(m_messages->texts().isEmpty());
    QCOMPARE(m_messages->beeps(), 0);
}

void TestMaskEdit::keyDownComesBeforeTheEdit()
{
    QStringList seen;
    connect(m_edit, &LineEdit::keyDown, this, [&](int key, Qt::KeyboardModifiers modifiers) {
        // Shift sends its own keyDown before the Escape press; it is skipped so that only the two
        // keys of interest are compared.
        if (key == Qt::Key_Shift)
            return; // the modifier's own key goes down first
        // Records the key code, the modifiers as an integer and the text at the moment keyDown
        // fires.
        seen.append(QStringLiteral("%1 %2 %3").arg(key).arg(int(modifiers)).arg(m_edit->text()));
        if (key == Qt::Key_Escape)
            m_edit->setValue(QString());
    });
    QTest::keyClick(m_edit, Qt::Key_4);
    QTest::keyClick(m_edit, Qt::Key_Escape, Qt::ShiftModifier);
    // The '4' is seen while the field is still blank, and the Escape while it shows '4', so
    // keyDown fires before the key takes effect.
    QCOMPARE(
        seen,
        QStringList(
            { QStringLiteral("%1 0 __________").arg(int(Qt::Key_4)),
              QStringLiteral("%1 %2 4_________").arg(int(Qt::Key_Escape)).arg(int(Qt::ShiftModifier)) }));
    // The handler's setValue has emptied the field.
    QCOMPARE(m_edit->text(), QStringLiteral("__________"));
    // Emptied from code, the field may be left again.
    QVERIFY(m_edit->validateOnLeave());
    // Typing goes on at the first position again.
    QTest::keyClick(m_edit, Qt::Key_7);
    // After the reset, typing starts over at position 0.
    QCOMPARE(m_edit->text(), QStringLiteral("7_________"));
}

void TestMaskEdit::withoutMaskIsPlainEdit()
{
    // An empty mask turns the edit into a plain line edit.
    m_edit->setEditMask(QString());
    QVERIFY(!m_edit->hasMask());
    m_edit->setValue(QStringLiteral("ab"));
    m_edit->setCursorPosition(1);
    QTest::keyClicks(m_edit, QStringLiteral("x y"));
    // Without a mask, typed characters, including the space, are inserted at the cursor and push
    // the rest right.
    QCOMPARE(m_edit->text(), QStringLiteral("ax yb"));
    // The value is the text itself, the field always counts as complete, and it can always be
    // left.
    QCOMPARE(m_edit->value(), m_edit->text());
    QVERIFY(m_edit->isComplete());
    QVERIFY(m_edit->validateOnLeave());
}

void TestMaskEdit::upperCaseEdit()
{
    UpperCaseEdit edit;
    QSignalSpy keys(&edit, &LineEdit::keyDown);
    // Each typed letter emits one keyDown and shows in upper case.
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    QCOMPARE(edit.text(), QStringLiteral("AB"));
    QCOMPARE(keys.size(), 2);
    // Text set from code is turned to upper case too.
    edit.setText(QStringLiteral("crab"));
    QCOMPARE(edit.text(), QStringLiteral("CRAB"));
    edit.setCursorPosition(2);
    edit.insert(QStringLiteral("äx"));
    // Non-ASCII letters are turned to upper case as well: 'äx' becomes 'ÄX'.
    QCOMPARE(edit.text(), QStringLiteral("CRÄXAB"));
    // The cursor ends after the two inserted characters: 2 + 2 = 4.
    QCOMPARE(edit.cursorPosition(), 4);
}

// Creates the QApplication that the widgets, clipboard and focus handling need, then runs each
// private slot; the moc include is needed because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TestMaskEdit)
#include "tst_MaskEdit.moc"
