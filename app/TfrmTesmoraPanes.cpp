// The three panes of the main window and the record navigator that serves
// them: sorting, fast search, hints, the pop-up actions, the navigator's
// before and after steps, and the keys that act through it.
#include "DBCtrlGrid.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "Guard.h"
#include "MaskEdit.h"
#include "Messages.h"
#include "Shell.h"
#include "TdbTesmora.h"
#include "TfrmTesmora.h"
#include "UpperCaseEdit.h"
#include "WidgetImages.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace {

// Shown when the cell to dial, or the value a pop-up item acts on, is empty; the action then stops
// there.
const QString kFieldIsEmpty = QStringLiteral("Field is empty!");
// The search bar's phone edit is built with this mask and a length limit of 10. The contacts
// filter is taken from the edit's value(), not from its text.
const QString kPhoneSearchMask = QStringLiteral("0000000000;0;_");
// dbmHistoryChange compares the note's character count with it. 255 characters keep the normal
// background; 256 switch to kInactiveCaption and add a tip. Nothing here shortens the text.
constexpr int kNoteLimit = 255;

// The system's inactive-caption colour, as the note-length warning shows it.
const QColor kInactiveCaption(191, 205, 219);

// Any other state, such as a pending insert or edit, turns off the hints, double-click dialling
// and the arming of pop-up items.
bool isBrowsing(const Dataset& dataset)
{
    return dataset.state() == Dataset::State::Browse;
}

// A web address that names its scheme ("https://", "FTP://") opens as it
// stands; the scheme's syntax is RFC 3986's.
bool beginsWithScheme(const QString& address)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(address).hasMatch();
}

// Characters as the database counts them: a character outside the Basic
// Multilingual Plane is one, not the two UTF-16 units that hold it.
qsizetype characterCount(const QString& text)
{
    // toUcs4() joins each surrogate pair into one code point. Example: 254 ordinary characters
    // plus one outside the BMP are 256 UTF-16 units but count as 255 here, so the note stays
    // within kNoteLimit.
    return text.toUcs4().size();
}

// The main keyboard's Return and the keypad's Enter both post through the navigator.
bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QToolButton* makeSearchButton(const QString& name, const QString& hint, const QIcon& icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setFixedSize(26, 24);
    // With no focus policy, clicking a search button leaves the keyboard focus where it was;
    // NameBtnClick and PhoneBtnClick move it themselves.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------
// Building

void TfrmTesmora::buildSearchBar()
{
    // The bar is a child of the contacts group box, and its buttons take the current style's
    // standard icons.
    SearchBar = new QWidget(grbClients);
    SearchBar->setObjectName(QStringLiteral("SearchBar"));
    auto* layout = new QHBoxLayout(SearchBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const QStyle* s = style();

    NameBtn = makeSearchButton(QStringLiteral("NameBtn"), QStringLiteral("Fast search by name "),
                               s->standardIcon(QStyle::SP_FileDialogInfoView), SearchBar);
    meName = new UpperCaseEdit(SearchBar);
    meName->setObjectName(QStringLiteral("meName"));
    meName->setToolTip(QStringLiteral("Enter the name"));
    FilterBtn = makeSearchButton(QStringLiteral("FilterBtn"), QStringLiteral("Remove filter"),
                                 s->standardIcon(QStyle::SP_DialogResetButton), SearchBar);
    mePhone = new MaskEdit(kPhoneSearchMask, SearchBar);
    mePhone->setObjectName(QStringLiteral("mePhone"));
    mePhone->setToolTip(QStringLiteral("Enter the pnone number"));
    mePhone->setMaxLength(10);
    PhoneBtn = makeSearchButton(QStringLiteral("PhoneBtn"), QStringLiteral("Fast search by a phone number"),
                                s->standardIcon(QStyle::SP_DriveNetIcon), SearchBar);

    // One of the two is always down: a toggle group.
    auto* group = new QButtonGroup(SearchBar);
    // In an exclusive group a pressed button cannot be released by clicking it again; only
    // pressing the other one releases it, so one search is always marked as the one in use.
    group->setExclusive(true);
    for (QToolButton* button : { NameBtn, PhoneBtn }) {
        button->setCheckable(true);
        group->addButton(button);
    }
    // Name search is the one marked when the window opens.
    NameBtn->setChecked(true);

    layout->addWidget(NameBtn);
    // Spare width goes to the two edits in the ratio 3 to 2, name edit first.
    layout->addWidget(meName, 3);
    layout->addWidget(FilterBtn);
    layout->addWidget(mePhone, 2);
    layout->addWidget(PhoneBtn);
}

void TfrmTesmora::buildPopParams()
{
    // The menu belongs to the contact info grid. dbgParamsCellClick enables at most one item, and
    // only for the cell last clicked with the left button.
    popParams = new QMenu(dbgParams);
    popParams->setObjectName(QStringLiteral("popParams"));
    popParams->setToolTipsVisible(true);
    const auto addItem
        = [this](const QString& name, const QString& caption, const QString& hint, const QString& image) {
              // Each item shows its hint both as a tooltip, which appears because of
              // setToolTipsVisible above, and in the status bar.
              QAction* action = popParams->addAction(QIcon(widgetImage(image)), caption);
              action->setObjectName(name);
              action->setToolTip(hint);
              action->setStatusTip(hint);
              // Each item stays disabled until a left click on a matching cell arms it, so a fresh
              // menu offers nothing.
              action->setEnabled(false);
              return action;
          };
    imnEmail = addItem(QStringLiteral("imnEmail"), QStringLiteral("Create a new message"),
                       QStringLiteral("Lunch the default e-mail client"), QStringLiteral("POPUP_EMAIL"));
    imnBrowser = addItem(QStringLiteral("imnBrowser"), QStringLiteral("Open this hyperlink"),
                         QStringLiteral("Lunch the default browser"), QStringLiteral("POPUP_BROWSER"));
    imnFax = addItem(QStringLiteral("imnFax"), QStringLiteral("Dial this fax number"),
                     QStringLiteral("Dial the fax number"), QStringLiteral("POPUP_FAX"));
    // A right click opens the menu without arming anything, because dbgParamsCellClick ignores
    // other buttons; the items act on what the last left click chose. The requested point is
    // mapped through the viewport to screen coordinates.
    dbgParams->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgParams, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popParams->popup(dbgParams->viewport()->mapToGlobal(at)); });
}

// Wraps each handler so that it runs inside guarded(). The wrapper accepts any arguments and hands
// them on by reference. Signal arguments a handler does not need, such as the title click's column
// index, are dropped in the inner lambdas.
void TfrmTesmora::connectPanes()
{
    const auto guard
        = [](auto handler) { return [handler](auto&&... args) { guarded([&] { handler(args...); }); }; };

    connect(dbgClients, &DBGrid::titleClick, this, guard([this](Field* f, int) { dbgClientsTitleClick(f); }));
    connect(dbgClients, &DBGrid::drawTitleCell, this,
            guard([this](QPainter* p, const QRect& r, int c, Field*) { dbgClientsDrawColumnCell(p, r, c); }));
    connect(dbgClients, &DBGrid::mouseMove, this,
            guard([this](Qt::KeyboardModifiers m, int x, int y) { dbgClientsMouseMove(m, x, y); }));
    connect(dbgClients, &DBGrid::dblClick, this, guard([this] { dbgClientsDblClick(); }));
    connect(dbgClients, &DBGrid::enter, this, guard([this] { dbgClientsEnter(); }));
    connect(dbgClients, &DBGrid::keyDown, this,
            guard([this](int key, Qt::KeyboardModifiers m) { dbgClientsKeyDown(key, m); }));

    connect(meName, &QLineEdit::textChanged, this, guard([this](const QString&) { meNameChange(); }));
    connect(mePhone, &MaskEdit::valueChanged, this, guard([this](const QString&) { mePhoneChange(); }));
    connect(meName, &LineEdit::enter, this, guard([this] { meNameEnter(); }));
    connect(mePhone, &LineEdit::enter, this, guard([this] { mePhoneEnter(); }));
    connect(meName, &LineEdit::keyDown, this,
            guard([this](int key, Qt::KeyboardModifiers m) { meNameKeyDown(key, m); }));
    connect(mePhone, &LineEdit::keyDown, this,
            guard([this](int key, Qt::KeyboardModifiers m) { mePhoneKeyDown(key, m); }));
    connect(NameBtn, &QToolButton::clicked, this, guard([this](bool) { NameBtnClick(); }));
    connect(PhoneBtn, &QToolButton::clicked, this, guard([this](bool) { PhoneBtnClick(); }));
    connect(FilterBtn, &QToolButton::clicked, this, guard([this](bool) { FilterBtnClick(); }));

    connect(dbgParams, &DBGrid::titleClick, this, guard([this](Field* f, int) { dbgParamsTitleClick(f); }));
    connect(dbgParams, &DBGrid::drawTitleCell, this,
            guard([this](QPainter* p, const QRect& r, int c, Field*) { dbgParamsDrawColumnCell(p, r, c); }));
    connect(dbgParams, &DBGrid::mouseMove, this,
            guard([this](Qt::KeyboardModifiers m, int x, int y) { dbgParamsMouseMove(m, x, y); }));
    connect(dbgParams, &DBGrid::cellClick, this,
            guard([this](int c, Field* f, Qt::MouseButton b) { dbgParamsCellClick(c, f, b); }));
    connect(dbgParams, &DBGrid::enter, this, guard([this] { dbgParamsEnter(); }));
    connect(dbgParams, &DBGrid::keyDown, this,
            guard([this](int key, Qt::KeyboardModifiers m) { dbgParamsKeyDown(key, m); }));
    connect(imnEmail, &QAction::triggered, this, guard([this](bool) { imnEmailClick(); }));
    connect(imnBrowser, &QAction::triggered, this, guard([this](bool) { imnBrowserClick(); }));
    connect(imnFax, &QAction::triggered, this, guard([this](bool) { imnFaxClick(); }));

    connect(dbgHistory, &DBCtrlGrid::enter, this, guard([this] { dbgHistoryEnter(); }));
    connect(dbgHistory, &DBCtrlGrid::keyDown, this,
            guard([this](int key, Qt::KeyboardModifiers m) { dbgHistoryKeyDown(key, m); }));
    connect(dbgHistory, &DBCtrlGrid::memoTextChanged, this, guard([this] { dbmHistoryChange(); }));

    // The before-step is a plain callback and is not wrapped by guard, so the OperationAborted
    // that dbnCallBeforeAction throws goes back out to the navigator's action that called it.
    dbnCall->setBeforeAction([this](DBNavigator::Button button) { dbnCallBeforeAction(button); });
    connect(dbnCall, &DBNavigator::click, this, guard([this](DBNavigator::Button b) { dbnCallClick(b); }));
}

// ---------------------------------------------------------------------------
// Contacts pane

void TfrmTesmora::resortKeepingWidths(DBGrid& grid, const std::function<void()>& reopen)
{
    // The grid's column updates wait while the dataset is reopened, and its
    // first two columns keep the widths the user gave them.
    const int width0 = grid.dataColumnWidth(0);
    const int width1 = grid.dataColumnWidth(1);
    // Widths are read before the reopen and written back in the scope guard. The guard also runs
    // if reopen throws, so endUpdate always balances beginUpdate.
    grid.beginUpdate();
    const auto resume = qScopeGuard([&] {
        grid.setDataColumnWidth(0, width0);
        grid.setDataColumnWidth(1, width1);
        grid.endUpdate();
    });
    reopen();
}

void TfrmTesmora::dbgClientsTitleClick(Field* field)
{
    // A title click outside any field arrives with a null field.
    if (!field)
        return;
    const bool byName = field->name() == QLatin1String("Client");
    // Only the Client and Phone columns sort; clicks on other titles do nothing.
    if (!byName && field->name() != QLatin1String("Phone"))
        return;
    // One direction flag serves both columns: every click flips it.
    sort.bSortByName = byName;
    // Example: with the list sorted by name ascending, a click on Phone gives phones descending,
    // because the flag flips rather than resetting when the column changes.
    sort.bAsc = !sort.bAsc;
    resortKeepingWidths(*dbgClients, [this] {
        // SortState builds the statement from the two flags, and the data module reopens the
        // contacts with it.
        m_db.setContactsStatement(SortState::contactsStatement(sort.bSortByName, sort.bAsc));
    });
}

void TfrmTesmora::drawSortGlyph(QPainter* painter, const QRect& titleRect, int dataColumn,
                                const Dataset& dataset, bool firstColumnSorted, bool ascending)
{
    // A closed or empty dataset shows no glyph at all.
    if (!dataset.isOpen() || dataset.isEmpty())
        return;
    // Data column 0 carries the glyph when firstColumnSorted is set and data column 1 otherwise,
    // so exactly one title shows it.
    if ((dataColumn == 0 && firstColumnSorted) || (dataColumn == 1 && !firstColumnSorted)) {
        const QPixmap glyph = sortGlyph(ascending);
        // The glyph is right-aligned inside the title. With the rect's right edge at 99 and a
        // 16-pixel glyph, it is drawn from x 84 and ends on column 99.
        painter->drawPixmap(titleRect.right() + 1 - glyph.width(), titleRect.top(), glyph);
    }
}

void TfrmTesmora::dbgClientsDrawColumnCell(QPainter* painter, const QRect& titleRect, int dataColumn)
{
    // For contacts, bSortByName marks the name column as sorted and bAsc chooses the glyph's
    // direction.
    drawSortGlyph(painter, titleRect, dataColumn, m_db.taCustomers, sort.bSortByName, sort.bAsc);
}

void TfrmTesmora::dbgClientsMouseMove(Qt::KeyboardModifiers, int x, int y)
{
    const DBGrid::Cell cell = dbgClients->cellAt(x, y);
    const bool browsing = isBrowsing(m_db.taCustomers);
    // Row 0 is the title row. In cellAt's numbering, column 1 gets the name hint and column 2 the
    // phone hint. Any other title cell, or any title cell while not browsing, leaves the hint as
    // it was.
    if (cell.row == 0) {
        if (browsing && cell.column == 1)
            dbgClients->setHint(QStringLiteral("Click to sort by names"));
        else if (browsing && cell.column == 2)
            dbgClients->setHint(QStringLiteral("Click to sort by phones"));
    } else if (cell.row >= 1) {
        // Data rows show the dial hint only over column 2 while browsing; every other data cell
        // clears it. A negative row changes nothing.
        dbgClients->setHint(browsing && cell.column == 2
                                ? QStringLiteral("Double click to dial the phone number")
                                : QString());
    }
}

void TfrmTesmora::dbgClientsDblClick()
{
    const Field* field = dbgClients->selectedField();
    // Only the Phone cell dials, and only while browsing, so a double click during an edit does
    // not start a call.
    if (!field || field->name() != QLatin1String("Phone") || !isBrowsing(m_db.taCustomers))
        return;
    const QString phone = field->asString();
    if (phone.isEmpty()) {
        messages().showMessage(kFieldIsEmpty);
        return;
    }
    // The number is trimmed before it is handed to DialPhone.
    DialPhone(phone.trimmed());
}

void TfrmTesmora::meNameChange()
{
    // The text is upper-cased and wrapped in '*' wildcards, so it may stand anywhere in the name:
    // typing " smi" sets the filter Client LIKE '*SMI*'.
    const QString text = meName->text().trimmed().toUpper();
    Dataset& contacts = m_db.taCustomers;
    if (!text.isEmpty()) {
        contacts.setFilter(QStringLiteral("Client LIKE '*") + text + QStringLiteral("*'"));
        contacts.setFiltered(true);
    } else {
        // Emptying the edit lifts the filter; the old filter text stays set but is not used.
        contacts.setFiltered(false);
    }
}

void TfrmTesmora::mePhoneChange()
{
    const QString digits = mePhone->value().trimmed();
    Dataset& contacts = m_db.taCustomers;
    // The name and phone searches share the one filter on taCustomers, so whichever edit changed
    // last decides what the list shows.
    if (!digits.isEmpty()) {
        contacts.setFilter(QStringLiteral("Phone LIKE '*") + digits + QStringLiteral("*'"));
        contacts.setFiltered(true);
    } else {
        contacts.setFiltered(false);
    }
}

void TfrmTesmora::meNameEnter()
{
    // Entering the name edit empties the phone edit and presses NameBtn, so the toggle group shows
    // which search is in use.
    mePhone->setValue(QString());
    NameBtn->setChecked(true);
}

void TfrmTesmora::mePhoneEnter()
{
    // Clearing a non-empty name edit emits textChanged. That lifts the name filter through
    // meNameChange before the phone search starts.
    meName->clear();
    PhoneBtn->setChecked(true);
}

void TfrmTesmora::meNameKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape) {
        // Escape lifts the filter whichever edit set it, then empties this edit.
        m_db.taCustomers.setFiltered(false);
        meName->clear();
    }
}

void TfrmTesmora::mePhoneKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape) {
        m_db.taCustomers.setFiltered(false);
        mePhone->setValue(QString());
    }
}

void TfrmTesmora::NameBtnClick()
{
    // The button clears the other search's edit and moves the focus into its own.
    mePhone->setValue(QString());
    meName->setFocus();
}

void TfrmTesmora::PhoneBtnClick()
{
    meName->clear();
    mePhone->setFocus();
}

void TfrmTesmora::FilterBtnClick()
{
    // Clears the filter and both edits; the toggle group keeps its pressed button.
    m_db.taCustomers.setFiltered(false);
    meName->clear();
    mePhone->setValue(QString());
}

// ---------------------------------------------------------------------------
// Contact info pane

void TfrmTesmora::dbgParamsTitleClick(Field* field)
{
    if (!field)
        return;
    const bool byOrder = field->name() == QLatin1String("TypeID");
    // TypeID sorts "in order" and ParamDescr "by property", as the title hints say; other titles
    // do nothing.
    if (!byOrder && field->name() != QLatin1String("ParamDescr"))
        return;
    sort.bSortById = byOrder;
    // As in the contacts pane, one flag serves both columns and every click flips it.
    sort.bAscField = !sort.bAscField;
    resortKeepingWidths(*dbgParams, [this] {
        m_db.setContactInfoStatement(SortState::contactInfoStatement(sort.bSortById, sort.bAscField));
    });
}

void TfrmTesmora::dbgParamsDrawColumnCell(QPainter* painter, const QRect& titleRect, int dataColumn)
{
    drawSortGlyph(painter, titleRect, dataColumn, m_db.quClientParams, sort.bSortById, sort.bAscField);
}

void TfrmTesmora::dbgParamsMouseMove(Qt::KeyboardModifiers, int x, int y)
{
    const DBGrid::Cell cell = dbgParams->cellAt(x, y);
    const bool browsing = isBrowsing(m_db.quClientParams);
    QString hint;
    if (cell.row == 0) {
        if (!browsing || cell.column <= 0)
            return; // hint and cursor as they were
        // A title cell past column 2 clears the hint.
        if (cell.column == 2)
            hint = QStringLiteral("Click to sort by property");
        else if (cell.column == 1)
            hint = QStringLiteral("Click to sort in order");
    } else if (cell.row < 0) {
        return;
    } else if (browsing && cell.column == 2) {
        // In data rows, only column 2 has a hint, and only while browsing; any other data cell
        // clears it. Every cell that gets this far has the default cursor set back.
        hint = QStringLiteral("Click the right mouse button for pop-up menu");
    }
    dbgParams->setHint(hint);
    dbgParams->viewport()->unsetCursor();
}

void TfrmTesmora::dbgParamsCellClick(int dataColumn, Field* field, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // All three items are disabled first, so a left click on any other cell leaves none of them
    // armed.
    imnEmail->setEnabled(false);
    imnBrowser->setEnabled(false);
    imnFax->setEnabled(false);
    if (!field || !isBrowsing(m_db.quClientParams))
        return;
    const QString text = field->displayText();
    // The clicked cell's displayed text picks the item. Example: a left click on data column 1
    // reading "Fax" enables imnFax and stores the display text of data column 2 as the number to
    // dial.
    QAction* item = text == QLatin1String("E-mail") ? imnEmail
        : text == QLatin1String("Web-site")         ? imnBrowser
        : text == QLatin1String("Fax")              ? imnFax
                                                    : nullptr;
    if (!item)
        return;
    // The value stands in the column to the right; in the last column there
    // is none, and the click then arms nothing.
    const Field* valueField = dbgParams->fieldAtDataColumn(dataColumn + 1);
    if (!valueField)
        return;
    item->setEnabled(true);
    // sActionValue keeps this value until the next arming click; the items read it when they are
    // triggered.
    sActionValue = valueField->displayText();
}

void TfrmTesmora::imnEmailClick()
{
    if (sActionValue.isEmpty()) {
        messages().showMessage(kFieldIsEmpty);
        return;
    }
    // The greeting uses the current contact's name, or no name if the contacts are closed or
    // empty. With value v and name N, the call opens mailto:v?BODY=Dear N,.
    const QString name = m_db.taCustomers.isOpen() && !m_db.taCustomers.isEmpty()
        ? m_db.taCustomers.fieldByName(QStringLiteral("Client")).asString()
        : QString();
    shell().open(QStringLiteral("mailto:") + sActionValue + QStringLiteral("?BODY=Dear ") + name
                 + QStringLiteral(","));
}

void TfrmTesmora::imnBrowserClick()
{
    if (sActionValue.isEmpty()) {
        messages().showMessage(kFieldIsEmpty);
        return;
    }
    if (!beginsWithScheme(sActionValue))
        sActionValue.prepend(QStringLiteral("http://"));
    shell().open(sActionValue);
}

void TfrmTesmora::imnFaxClick()
{
    if (sActionValue.isEmpty()) {
        messages().showMessage(kFieldIsEmpty);
        return;
    }
    // The value is trimmed, as for a double click in the contacts pane.
    DialPhone(sActionValue.trimmed());
}

// ---------------------------------------------------------------------------
// Call history pane and the navigator

void TfrmTesmora::dbnCallBeforeAction(DBNavigator::Button button)
{
    if (button != DBNavigator::Button::Delete)
        return;
    // The Delete key reaches here in an empty pane too: there is nothing to ask about.
    const DataSource* bound = dbnCall->dataSource();
    // With no dataset bound, this check is skipped and the user is still asked.
    if (bound && bound->dataset().isEmpty())
        throw OperationAborted();
    // Answering no refuses the delete the same way, by throwing OperationAborted out of the
    // before-step.
    if (!messages().confirm(QStringLiteral("Are you about to delete the current record? ")))
        throw OperationAborted();
}

void TfrmTesmora::dbnCallClick(DBNavigator::Button button)
{
    const DataSource* bound = dbnCall->dataSource();
    // Saving a note re-reads the contacts list.
    if (bound == &m_db.dsHistory && button == DBNavigator::Button::Post)
        m_db.taCustomers.refresh();
    if (bound == &m_db.dsClientParams) {
        if (button == DBNavigator::Button::Insert) {
            Dataset& fields = m_db.quClientParams;
            // The current contact's IdClient is copied only if the dataset really went into
            // Insert, so a refused insert leaves the fields untouched.
            if (fields.state() == Dataset::State::Insert)
                fields.fieldByName(QStringLiteral("IdClient"))
                    .setValue(m_db.taCustomers.fieldByName(QStringLiteral("IdClient")).value());
            dbgParams->setSelectedDataColumn(1);
            // Focus moves to the contact info grid at data column 1 for typing. Coming back to
            // that pane does not post the new row, as enterPane explains.
            dbgParams->setFocus();
        } else if (button == DBNavigator::Button::Post) {
            // After a contact info row is saved, the data module's RequeryContactFields runs.
            m_db.RequeryContactFields();
        }
    }
    // The new note's text is typed at once, wherever the Insert came from.
    if (bound == &m_db.dsHistory && button == DBNavigator::Button::Insert)
        dbgHistory->editCurrent();
    // A saved contact leaves the list on its last record.
    if (bound == &m_db.dsCustomers && button == DBNavigator::Button::Post)
        m_db.taCustomers.last();
}

bool TfrmTesmora::navigatorEditing() const
{
    const DataSource* bound = dbnCall->dataSource();
    // Returns false when nothing is bound.
    return bound && bound->dataset().isEditing();
}

void TfrmTesmora::enterPane(DataSource& source)
{
    // Only a change of pane leaves a pending change behind. Coming back to
    // the bound pane (the navigator's Insert moves the focus there) goes on
    // with it: the row just inserted must not be posted empty.
    if (dbnCall->dataSource() == &source)
        return;
    if (navigatorEditing())
        dbnCall->doAction(DBNavigator::Button::Post);
    dbnCall->setDataSource(&source);
}

void TfrmTesmora::dbgClientsEnter()
{
    enterPane(m_db.dsCustomers);
}

void TfrmTesmora::dbgParamsEnter()
{
    enterPane(m_db.dsClientParams);
}

void TfrmTesmora::dbgHistoryEnter()
{
    enterPane(m_db.dsHistory);
}

void TfrmTesmora::dbgClientsKeyDown(int key, Qt::KeyboardModifiers)
{
    // The grids add rows through the navigator, so that its after-steps run.
    if (key == Qt::Key_Insert && !navigatorEditing())
        dbnCall->doAction(DBNavigator::Button::Insert);
    else if (key == Qt::Key_Delete && !navigatorEditing())
        dbnCall->doAction(DBNavigator::Button::Delete);
    else if (isEnterKey(key) && navigatorEditing())
        dbnCall->doAction(DBNavigator::Button::Post);
}

// Insert and Delete act only when nothing is pending, and Enter only posts a pending change. An
// Insert pressed during an unposted insert therefore does nothing. The same three rules hold in
// each pane.
void TfrmTesmora::dbgParamsKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Insert && !navigatorEditing())
        dbnCall->doAction(DBNavigator::Button::Insert);
    else if (key == Qt::Key_Delete && !navigatorEditing())
        dbnCall->doAction(DBNavigator::Button::Delete);
    else if (isEnterKey(key) && navigatorEditing())
        dbnCall->doAction(DBNavigator::Button::Post);
}

void TfrmTesmora::dbgHistoryKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Insert && !navigatorEditing())
        dbnCall->doAction(DBNavigator::Button::Insert);
    else if (key == Qt::Key_Delete && !navigatorEditing())
        dbnCall->doAction(DBNavigator::Button::Delete);
    else if (isEnterKey(key) && navigatorEditing())
        dbnCall->doAction(DBNavigator::Button::Post);
}

void TfrmTesmora::dbmHistoryChange()
{
    QPlainTextEdit* memo = dbgHistory->memo();
    // The length is counted in characters, not UTF-16 units. The check runs on each text change,
    // so the colour goes back as soon as the note is down to 255 characters.
    const bool tooLong = characterCount(memo->toPlainText()) > kNoteLimit;
    // The normal colour comes from the application palette rather than the memo's own, which may
    // still hold the warning colour.
    const QColor background = tooLong ? kInactiveCaption : QApplication::palette().color(QPalette::Base);
    // The memo's viewport paints the background. A style sheet anywhere
    // above fixes the viewport's palette when it polishes it, so that a
    // colour given to the memo alone never reaches it: both get the colour.
    for (QWidget* widget : { static_cast<QWidget*>(memo), memo->viewport() }) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Base, background);
        widget->setPalette(palette);
    }
    // The tip states the same limit as kNoteLimit and is cleared when the text fits.
    memo->setToolTip(tooLong ? QStringLiteral("Text limit is 255 chars.") : QString());
}
