/*
 * A scroll area that shows a fixed number of stacked panels (kVisiblePanels), one per dataset row
 * starting at m_top. Each panel has a caption column with the date and time fields and a body with
 * the text field. A single QPlainTextEdit is laid over the current row's body to edit that field,
 * and the other rows are painted. Dataset signals go through onRowsChanged, which keeps the
 * current row in view, sets the scroll bar, places and loads the memo, and repaints. The bar's
 * value is the current row, and the flags m_settingScroll, m_loading and m_writing stop the bar,
 * the dataset, the memo and the field from feeding each other back. Clicks, the wheel and keys
 * move the dataset's current row; focus tracking emits enter when the focus comes into the grid.
 */
#include "DBCtrlGrid.h"

#include "DataSource.h"
#include "Dataset.h"
#include "Field.h"
#include "Guard.h"
#include "LineEdit.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QTextDocument>
#include <QWheelEvent>

DBCtrlGrid::DBCtrlGrid(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Panels always span the full width, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);

    // One editor, a child of the viewport, is moved to whichever panel holds the current row.
    m_memo = new QPlainTextEdit(viewport());
    m_memo->setObjectName(QStringLiteral("dbmHistory"));
    m_memo->setFrameShape(QFrame::NoFrame);
    // Tab leaves the memo instead of typing a tab character.
    m_memo->setTabChangesFocus(true);
    m_memo->hide();
    connect(m_memo, &QPlainTextEdit::textChanged, this, &DBCtrlGrid::onMemoChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DBCtrlGrid::onScrollValueChanged);
    // The application-wide signal lets the grid see focus moving between its own children and
    // other controls.
    connect(qApp, &QApplication::focusChanged, this, &DBCtrlGrid::onFocusChanged);
    updateScrollBar();
}

DBCtrlGrid::~DBCtrlGrid()
{
    // Focus changes and the memo's last signals while the widgets go are no events.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(m_memo, nullptr, this, nullptr);
}

// Fields are looked up by name each time they are used, so a name the dataset lacks just leaves
// that part undrawn.
void DBCtrlGrid::setFieldNames(const QString& dateField, const QString& timeField, const QString& textField)
{
    m_dateField = dateField;
    m_timeField = timeField;
    m_textField = textField;
    placeMemo();
    loadMemo();
    viewport()->update();
}

Dataset* DBCtrlGrid::dataset() const
{
    return m_source ? m_dataset : nullptr;
}

// Setting the same source again does nothing. Otherwise the old one is detached first, and
// destroying either the source or its dataset detaches too, so neither pointer is kept after its
// object is gone.
void DBCtrlGrid::setDataSource(DataSource* source)
{
    if (source == m_source)
        return;
    detachSource();
    m_source = source;
    m_dataset = source ? &source->dataset() : nullptr;
    if (source) {
        Dataset& data = source->dataset();
        connect(&data, &Dataset::rowsReset, this, &DBCtrlGrid::onRowsChanged);
        connect(&data, &Dataset::rowInserted, this, &DBCtrlGrid::onRowsChanged);
        connect(&data, &Dataset::rowRemoved, this, &DBCtrlGrid::onRowsChanged);
        connect(&data, &Dataset::currentRowChanged, this, &DBCtrlGrid::onCurrentRowChanged);
        connect(&data, &Dataset::rowChanged, this, &DBCtrlGrid::onRowChanged);
        connect(&data, &QObject::destroyed, this, &DBCtrlGrid::detachSource);
        // A state change can change canModify, which decides whether the memo is read-only.
        connect(source, &DataSource::stateChange, this, [this] {
            placeMemo();
            viewport()->update();
        });
        connect(source, &QObject::destroyed, this, &DBCtrlGrid::detachSource);
    }
    onRowsChanged();
}

// Without a source the grid goes back to the top row with an empty, hidden memo.
void DBCtrlGrid::detachSource()
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_source = nullptr;
    m_dataset = nullptr;
    m_top = 0;
    updateScrollBar();
    placeMemo();
    loadMemo();
    viewport()->update();
}

const Field* DBCtrlGrid::field(const QString& name) const
{
    const Dataset* data = dataset();
    return data ? data->findField(name) : nullptr;
}

QColor DBCtrlGrid::captionColor() const
{
    return palette().color(QPalette::Active, QPalette::Highlight);
}

// ---------------------------------------------------------------------------
// Geometry

int DBCtrlGrid::panelHeight() const
{
    // The viewport height is split evenly and the leftover pixels stay below the last panel. The
    // value is at least 1, so the divisions by it in panelAt can never be by zero.
    return std::max(1, viewport()->height() / kVisiblePanels);
}

int DBCtrlGrid::rowAtPanel(int panel) const
{
    const Dataset* data = dataset();
    if (!data || !data->isOpen() || panel < 0 || panel >= kVisiblePanels)
        return -1;
    const int row = m_top + panel;
    // Panels past the last record give -1 and are drawn empty.
    return row < data->recordCount() ? row : -1;
}

QRect DBCtrlGrid::panelRect(int panel) const
{
    return { 0, panel * panelHeight(), viewport()->width(), panelHeight() };
}

QRect DBCtrlGrid::captionRect(int panel) const
{
    const QRect panelArea = panelRect(panel);
    // The caption is kCaptionWidth pixels wide but never wider than the panel; textRect takes the
    // rest.
    return { panelArea.left(), panelArea.top(), std::min(kCaptionWidth, panelArea.width()),
             panelArea.height() };
}

QRect DBCtrlGrid::textRect(int panel) const
{
    const QRect panelArea = panelRect(panel);
    return panelArea.adjusted(std::min(kCaptionWidth, panelArea.width()), 0, 0, 0);
}

int DBCtrlGrid::panelAt(const QPoint& viewportPos) const
{
    if (!viewport()->rect().contains(viewportPos))
        return -1;
    const int panel = viewportPos.y() / panelHeight();
    // A click in the leftover strip below the last panel gives kVisiblePanels here, which is out
    // of range and so -1.
    return panel < kVisiblePanels ? panel : -1;
}

QSize DBCtrlGrid::sizeHint() const
{
    return { 240, kVisiblePanels * kDesignPanelHeight + 2 * frameWidth() };
}

QSize DBCtrlGrid::minimumSizeHint() const
{
    return { kCaptionWidth + 40, kVisiblePanels * 20 + 2 * frameWidth() };
}

// ---------------------------------------------------------------------------
// Rows

void DBCtrlGrid::keepCurrentInView()
{
    const Dataset* data = dataset();
    const int rows = data && data->isOpen() ? data->recordCount() : 0;
    const int current = data && data->isOpen() ? data->currentRow() : -1;
    if (current >= 0) {
        if (current < m_top)
            m_top = current;
        else if (current >= m_top + kVisiblePanels)
            m_top = current - kVisiblePanels + 1;
    }
    // The clamp leaves no empty panels at the end when there are more rows than panels; with fewer
    // rows it gives 0.
    m_top = std::clamp(m_top, 0, std::max(0, rows - kVisiblePanels));
}

void DBCtrlGrid::updateScrollBar()
{
    const Dataset* data = dataset();
    const int rows = data && data->isOpen() ? data->recordCount() : 0;
    m_settingScroll = true;
    // The bar stands for the rows, not for pixels: its value is the current row.
    if (rows > kVisiblePanels) {
        verticalScrollBar()->setRange(0, rows - 1);
        verticalScrollBar()->setPageStep(kVisiblePanels);
        verticalScrollBar()->setSingleStep(1);
        // With no current row (-1) the bar shows row 0.
        verticalScrollBar()->setValue(std::max(0, data->currentRow()));
    } else {
        // When all rows fit, an empty range makes the as-needed bar disappear.
        verticalScrollBar()->setRange(0, 0);
    }
    m_settingScroll = false;
}

void DBCtrlGrid::onRowsChanged()
{
    keepCurrentInView();
    updateScrollBar();
    placeMemo();
    loadMemo();
    viewport()->update();
}

void DBCtrlGrid::onCurrentRowChanged()
{
    onRowsChanged();
}

void DBCtrlGrid::onRowChanged(int row)
{
    const Dataset* data = dataset();
    // Only an edit of the current row concerns the memo; loadMemo ignores it while the memo itself
    // is writing.
    if (data && row == data->currentRow())
        loadMemo();
    viewport()->update();
}

void DBCtrlGrid::onScrollValueChanged(int value)
{
    // Only moves made by the user on the bar reach the dataset.
    if (!m_settingScroll)
        moveTo(value);
}

void DBCtrlGrid::scrollContentsBy(int, int)
{
    // The panels are laid out from the current row; nothing scrolls by pixels.
}

void DBCtrlGrid::moveTo(int row)
{
    Dataset* data = dataset();
    // An empty dataset has no row to move to; this also covers moveTo(-1) from End on an empty
    // set.
    if (!data || !data->isOpen() || data->isEmpty())
        return;
    row = std::clamp(row, 0, data->recordCount() - 1);
    if (row != data->currentRow() && !guarded([&] { data->moveTo(row); }))
        updateScrollBar(); // refused: the bar goes back to where the dataset stands
}

void DBCtrlGrid::moveBy(int delta)
{
    const Dataset* data = dataset();
    if (data && data->isOpen() && data->currentRow() >= 0)
        moveTo(data->currentRow() + delta);
}

// ---------------------------------------------------------------------------
// The memo

void DBCtrlGrid::placeMemo()
{
    const Dataset* data = dataset();
    const Field* text = field(m_textField);
    // The memo's panel is the current row's offset from m_top.
    const int panel = data && data->isOpen() ? data->currentRow() - m_top : -1;
    if (!text || !data || data->currentRow() < 0 || panel < 0 || panel >= kVisiblePanels) {
        // Focus is handed to the grid before the memo hides, so keyboard focus stays inside the
        // grid.
        if (m_memo->hasFocus())
            setFocus(Qt::OtherFocusReason);
        m_memo->hide();
        return;
    }
    m_memo->setGeometry(textRect(panel));
    // The memo is read-only when the dataset cannot be modified or the field itself is read-only.
    m_memo->setReadOnly(!data->canModify() || text->isReadOnly());
    m_memo->show();
}

void DBCtrlGrid::loadMemo()
{
    // While the memo is writing its own text into the field, the field's echo must not reset the
    // memo under the cursor.
    if (m_writing)
        return;
    const Dataset* data = dataset();
    const Field* text = field(m_textField);
    const QString shown
        = text && data && data->isOpen() && data->currentRow() >= 0 ? text->asString() : QString();
    // Unchanged text is not set again, which would move the cursor and clear the undo history.
    if (m_memo->toPlainText() == shown)
        return;
    // m_loading tells onMemoChanged that this text comes from the field and must not be written
    // back.
    m_loading = true;
    m_memo->setPlainText(shown);
    m_loading = false;
}

void DBCtrlGrid::onMemoChanged()
{
    // Setting the value can run handlers that destroy the grid; self shows that, and the method
    // then touches no member.
    const QPointer<DBCtrlGrid> self(this);
    Dataset* data = dataset();
    Field* text = data ? data->findField(m_textField) : nullptr;
    if (!m_loading && text && data->isOpen() && data->currentRow() >= 0) {
        const QString typed = m_memo->toPlainText();
        if (typed != text->asString()) {
            m_writing = true;
            const bool written = guarded([&] { text->setValue(typed); });
            if (!self)
                return;
            m_writing = false;
            if (!written)
                loadMemo(); // the row refused the change: show what it holds
        }
    }
    // Emitted for every change of the memo, both typing and loading.
    Q_EMIT memoTextChanged();
}

// ---------------------------------------------------------------------------
// Painting

void DBCtrlGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QPalette& colors = palette();
    painter.fillRect(viewport()->rect(), colors.window());
    const Dataset* data = dataset();
    if (!data || !data->isOpen())
        return;
    const Field* date = field(m_dateField);
    const Field* time = field(m_timeField);
    const Field* text = field(m_textField);
    const int current = data->currentRow();
    const int margin = int(m_memo->document()->documentMargin());
    // Rows fill the panels in order, so the first panel without a row ends the loop.
    for (int panel = 0; panel < kVisiblePanels; ++panel) {
        const int row = rowAtPanel(panel);
        if (row < 0)
            break;
        const QRect caption = captionRect(panel);
        const QRect body = textRect(panel);
        painter.setPen(captionColor());
        // The date takes the upper half of the caption and the time the lower half.
        const int half = caption.height() / 2;
        const QRect dateArea(caption.left() + 3, caption.top() + 1, caption.width() - 5, half - 1);
        const QRect timeArea(caption.left() + 3, caption.top() + half, caption.width() - 5,
                             caption.height() - half - 1);
        if (date)
            drawCaptionText(painter, dateArea, data->displayText(row, date->index()));
        if (time)
            drawCaptionText(painter, timeArea, data->displayText(row, time->index()));
        // The current row's body is left unpainted while the memo covers it. The memo's document
        // margin is used so that painted text lines up with the editor's.
        if (row != current || m_memo->isHidden()) {
            painter.fillRect(body, colors.base());
            if (text) {
                painter.setPen(colors.color(QPalette::Text));
                painter.drawText(body.adjusted(margin, margin, -margin, -margin),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                 data->displayText(row, text->index()));
            }
        }
        painter.setPen(colors.color(QPalette::Mid));
        painter.drawLine(panelRect(panel).bottomLeft(), panelRect(panel).bottomRight());
    }
    // The focus frame marks the current row's caption only while the grid itself, not the memo,
    // has the focus.
    if (hasFocus() && current >= m_top && current < m_top + kVisiblePanels) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = captionRect(current - m_top).adjusted(1, 1, -1, -1);
        option.backgroundColor = colors.color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void DBCtrlGrid::drawCaptionText(QPainter& painter, const QRect& area, const QString& text) const
{
    // A long date or time format would be cut at the narrow caption; a
    // slightly smaller font keeps it whole.
    QFont small = font();
    // The pixel size drops one at a time until the text fits the area or reaches 8 pixels,
    // whichever comes first.
    for (int pixels = QFontInfo(small).pixelSize();
         pixels > 8 && QFontMetrics(small).horizontalAdvance(text) > area.width(); --pixels)
        small.setPixelSize(pixels - 1);
    painter.setFont(small);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.setFont(font());
}

void DBCtrlGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // New panel heights move the current row's body, so the memo follows it.
    placeMemo();
}

// ---------------------------------------------------------------------------
// Mouse, keys, focus

void DBCtrlGrid::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAtPanel(panelAt(event->position().toPoint()));
    // Clicks on empty panels or on the strip below them move nothing.
    if (row >= 0)
        moveTo(row);
    event->accept();
}

void DBCtrlGrid::wheelEvent(QWheelEvent* event)
{
    // One notch is 120 units. Turning down gives a negative y and moves forward, e.g. −240 moves
    // two rows. Deltas smaller than 120 round to 0 and are dropped.
    const int steps = -event->angleDelta().y() / 120;
    if (steps != 0)
        moveBy(steps);
    event->accept();
}

void DBCtrlGrid::keyPressEvent(QKeyEvent* event)
{
    // Keys the memo did not use come here too; they are the memo's.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    const QPointer<DBCtrlGrid> self(this);
    // The owner sees each key first and may destroy the grid in its handler, hence the check of
    // self.
    Q_EMIT keyDown(event->key(), event->modifiers());
    if (!self)
        return;
    const Dataset* data = dataset();
    const int rows = data && data->isOpen() ? data->recordCount() : 0;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        moveBy(-1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        moveBy(1);
        break;
    case Qt::Key_PageUp:
        moveBy(-kVisiblePanels);
        break;
    case Qt::Key_PageDown:
        moveBy(kVisiblePanels);
        break;
    case Qt::Key_Home:
        moveTo(0);
        break;
    case Qt::Key_End:
        moveTo(rows - 1);
        break;
    case Qt::Key_F2:
        editCurrent();
        break;
    case Qt::Key_Escape:
        // Escape cancels an edit in progress; otherwise it is ignored so that it can reach the
        // window.
        if (Dataset* editing = dataset(); editing && editing->isEditing()) {
            guarded([&] { editing->cancel(); });
            break;
        }
        event->ignore();
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        // The owner's to act on (keyDown); the grid adds and deletes no rows.
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DBCtrlGrid::editCurrent()
{
    if (m_memo->isVisible())
        m_memo->setFocus(Qt::OtherFocusReason);
}

// Walks up the parents, so both the grid itself and the memo count as inside.
bool DBCtrlGrid::contains(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == this)
            return true;
    }
    return false;
}

void DBCtrlGrid::onFocusChanged(QWidget* old, QWidget* now)
{
    // Focus moving into or out of the grid changes where the focus frame is drawn.
    if ((old && contains(old)) || (now && contains(now)))
        viewport()->update(); // the focus frame
    if (!now)
        return; // the program lost the focus; getting it back is no entry
    if (contains(now)) {
        // enter is emitted only on coming in from outside: moving between the grid and its memo
        // keeps m_focusInside set. No enter is emitted while LineEdit::leaveRefusalPending()
        // returns true.
        const bool entering = !m_focusInside;
        m_focusInside = true;
        if (entering && !LineEdit::leaveRefusalPending())
            Q_EMIT enter();
    } else if (now->window() == window()) {
        // Only another control of this window takes the focus away.
        m_focusInside = false;
    }
}
