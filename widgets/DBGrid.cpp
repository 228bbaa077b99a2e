/*
 * Shows a dataset as a table, keeps the view's current cell and the dataset's current row in step,
 * and manages one in-place editor at a time. Data comes through a DatasetModel built in
 * setDataSource and dropped in detachSource. Cell changes made by the user move the dataset in
 * currentChanged; dataset moves come back through syncCurrentFromDataset, and the flags
 * m_syncingFromDataset and m_movingDataset stop each side from echoing the other. An open editor
 * is registered with PendingEdits so a post from elsewhere first writes its text through
 * commitEditor, and key, click and focus handlers write or keep the text before the grid moves on.
 */
#include "DBGrid.h"

#include "DBGridDelegate.h"
#include "DataSource.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "Field.h"
#include "Guard.h"
#include "LineEdit.h"
#include "MaskEdit.h"
#include "PendingEdits.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

namespace {

// Pixel width of the row indicator column; it is fixed because the indicator draws a mark, never
// text.
constexpr int kIndicatorWidth = 12;

// Gives a line edit's text or a combo box's current text, and an empty string for any other
// editor; used to recognise the same refused text offered again.
QString editorText(const QWidget* editor)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(editor))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->currentText();
    return {};
}

// Whether widget is ancestor or one of its children, also across window
// boundaries: a list's pop-up is a window whose parent is the list.
bool isWithin(const QWidget* widget, const QWidget* ancestor)
{
    // Starts at the widget itself, so a widget counts as within itself; a null widget gives false.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

// Keys after which an editor's text may differ.
bool changesText(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)
        || event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteStartOfWord)
        || event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine))
        return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    // Plain typing counts only as printable text without Ctrl, Alt or Meta: Shift+A gives "A" and
    // counts, Ctrl+A does not.
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

// The row indicator: the vertical header, one section per row, with a mark
// on the dataset's current row.
class DBGrid::IndicatorHeader final : public QHeaderView
{
public:
    // Fixed section sizes keep every row the same height; clickable sections send clicks to
    // onIndicatorClicked.
    explicit IndicatorHeader(DBGrid& grid)
        : QHeaderView(Qt::Vertical, &grid)
        , m_grid(grid)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(true);
        setHighlightSections(false);
    }

    // A fixed width: the indicator shows no text to measure.
    QSize sizeHint() const override { return { kIndicatorWidth, defaultSectionSize() }; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->save();
        // The base painting is wrapped in save and restore so its pen and brush do not carry into
        // the mark drawn below.
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        const Dataset* dataset = m_grid.dataset();
        // Only the current row of an open dataset gets a mark.
        if (!dataset || !dataset->isOpen() || logicalIndex != dataset->currentRow())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor color = palette().color(QPalette::ButtonText);
        const QPointF c = QRectF(rect).center();
        switch (dataset->state()) {
        case Dataset::State::Insert: {
            // A star: three strokes through the centre.
            painter->setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap));
            // Each stroke runs from a point 3.5 px from the centre at the given angle to its
            // mirror through the centre (c * 2 - p2), so each is 7 px long; angles 60 degrees
            // apart give six points.
            for (const double angle : { 90.0, 30.0, 150.0 }) {
                QLineF stroke = QLineF::fromPolar(3.5, angle).translated(c);
                painter->drawLine(QLineF(c * 2 - stroke.p2(), stroke.p2()));
            }
            break;
        }
        case Dataset::State::Edit:
            // A text cursor: a bar with serifs.
            painter->setPen(QPen(color, 1.2));
            // An 8 px bar with 4 px serifs half a pixel beyond each end.
            painter->drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
            painter->drawLine(QPointF(c.x() - 2, c.y() - 4.5), QPointF(c.x() + 2, c.y() - 4.5));
            painter->drawLine(QPointF(c.x() - 2, c.y() + 4.5), QPointF(c.x() + 2, c.y() + 4.5));
            break;
        default: {
            // Any state other than insert and edit gets a filled triangle pointing right, 5 px
            // wide and 8 px tall.
            QPainterPath triangle;
            triangle.moveTo(c.x() - 2.5, c.y() - 4);
            triangle.lineTo(c.x() + 2.5, c.y());
            triangle.lineTo(c.x() - 2.5, c.y() + 4);
            triangle.closeSubpath();
            painter->fillPath(triangle, color);
            break;
        }
        }
        painter->restore();
    }

private:
    DBGrid& m_grid;
};

// The title row: the fields' labels, clickable and movable, with a hook after
// each title is drawn.
class DBGrid::TitleHeader final : public QHeaderView
{
public:
    // Movable sections let the visual order differ from the model's column order, which is why
    // every public column number is a visual index mapped through logicalIndex and visualIndex.
    explicit TitleHeader(DBGrid& grid)
        : QHeaderView(Qt::Horizontal, &grid)
        , m_grid(grid)
    {
        setSectionsClickable(true);
        setSectionsMovable(true);
        setHighlightSections(false);
        setSortIndicatorShown(false);
        setStretchLastSection(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setMinimumSectionSize(8);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        painter->save();
        // The hook runs after the base painting, inside its own save and restore, so whatever a
        // handler does to the painter stays out of the next section.
        m_grid.titleDrawn(painter, rect, logicalIndex);
        painter->restore();
    }

private:
    DBGrid& m_grid;
};

// ---------------------------------------------------------------------------

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent)
{
    // The headers and delegate get this grid as their owner widget; the delegate is deleted
    // explicitly in the destructor.
    m_titles = new TitleHeader(*this);
    setHorizontalHeader(m_titles);
    m_indicator = new IndicatorHeader(*this);
    setVerticalHeader(m_indicator);
    m_delegate = new DBGridDelegate(*this);
    setItemDelegate(m_delegate);

    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No editing on a double click: that is the grid's dblClick event.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // Uniform rows: the view then places any of 100,000 rows without measuring.
    const int rowHeight = fontMetrics().height() + 4;
    m_indicator->setMinimumSectionSize(4);
    m_indicator->setDefaultSectionSize(rowHeight);

    // Tracking makes moves arrive without a button held; the header viewports are filtered so
    // their moves and tooltips reach eventFilter too.
    viewport()->setMouseTracking(true);
    for (QHeaderView* header :
         { static_cast<QHeaderView*>(m_titles), static_cast<QHeaderView*>(m_indicator) }) {
        header->setMouseTracking(true);
        header->viewport()->setMouseTracking(true);
        header->viewport()->installEventFilter(this);
    }
    connect(m_titles, &QHeaderView::sectionClicked, this, &DBGrid::onTitleClicked);
    connect(m_indicator, &QHeaderView::sectionClicked, this, &DBGrid::onIndicatorClicked);
    // Application-wide focus changes drive the enter signal in onFocusChanged.
    connect(qApp, &QApplication::focusChanged, this, &DBGrid::onFocusChanged);
}

DBGrid::~DBGrid()
{
    // What happens to the focus and to an open editor while the widgets go is
    // no event for this grid any more.
    disconnect(qApp, nullptr, this, nullptr);
    if (m_editor)
        PendingEdits::remove(*m_editor);
    delete m_delegate;
    m_delegate = nullptr;
}

Dataset* DBGrid::dataset() const
{
    return m_model ? m_model->dataset() : nullptr;
}

void DBGrid::setDataSource(DataSource* source)
{
    // Setting the same source again keeps the model, layout and current cell as they are.
    if (m_model && source == m_model->dataSource())
        return;
    detachSource();
    if (!source)
        return;
    m_source = source;
    m_model = new DatasetModel(*source, this);
    // Colours set before any source existed are kept in m_textColors and handed to each new model
    // here.
    for (auto it = m_textColors.cbegin(); it != m_textColors.cend(); ++it)
        m_model->setFieldForeground(it.key(), it.value());
    QItemSelectionModel* oldSelection = selectionModel();
    setModel(m_model);
    // setModel gives the view a new selection model and leaves the old one to its caller, so it is
    // deleted here.
    delete oldSelection;

    // Around a reset the visual order and widths are saved by field name; after it, widths go back
    // to defaults and the saved layout is laid over them, so a field new to the model keeps its
    // default width.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_layoutBeforeReset = columnLayout(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyDefaultWidths();
        setColumnLayout(m_layoutBeforeReset);
        syncCurrentFromDataset();
    });
    connect(&source->dataset(), &Dataset::currentRowChanged, this, &DBGrid::onDatasetCurrentRowChanged);
    connect(source, &DataSource::stateChange, this, &DBGrid::onDatasetStateChanged);
    // Losing either the source or its dataset detaches the grid.
    connect(source, &QObject::destroyed, this, &DBGrid::detachSource);
    connect(&source->dataset(), &QObject::destroyed, this, &DBGrid::detachSource);
    applyDefaultWidths();
    syncCurrentFromDataset();
}

void DBGrid::detachSource()
{
    if (!m_model)
        return;
    // The editor leaves PendingEdits first so that closing it does not run its discard callback,
    // and its text is not written.
    if (m_editor) {
        PendingEdits::remove(*m_editor);
        closeEditorDiscarding();
    }
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    if (Dataset* old = m_model->dataset())
        disconnect(old, nullptr, this, nullptr);
    DatasetModel* oldModel = m_model;
    QItemSelectionModel* oldSelection = selectionModel();
    m_model = nullptr;
    m_source = nullptr;
    setModel(nullptr);
    delete oldSelection;
    // Deleted later rather than now because detachSource can run from the destroyed signal of the
    // source or dataset.
    oldModel->deleteLater();
}

// ---------------------------------------------------------------------------
// Columns

int DBGrid::dataColumnCount() const
{
    return m_model ? m_model->columnCount() : 0;
}

int DBGrid::logicalColumn(int dataColumn) const
{
    if (dataColumn < 0 || dataColumn >= dataColumnCount())
        return -1;
    // A data column is a visual position: after dragging the third model column to the front, data
    // column 0 maps to logical column 2.
    return m_titles->logicalIndex(dataColumn);
}

Field* DBGrid::fieldAtDataColumn(int dataColumn) const
{
    const int column = logicalColumn(dataColumn);
    return column >= 0 ? m_model->fieldAt(column) : nullptr;
}

int DBGrid::dataColumnOfField(const QString& fieldName) const
{
    const int column = m_model ? m_model->columnOfField(fieldName) : -1;
    // -1 when there is no model or the field has no column.
    return column >= 0 ? m_titles->visualIndex(column) : -1;
}

int DBGrid::dataColumnWidth(int dataColumn) const
{
    const int column = logicalColumn(dataColumn);
    return column >= 0 ? m_titles->sectionSize(column) : 0;
}

void DBGrid::setDataColumnWidth(int dataColumn, int width)
{
    const int column = logicalColumn(dataColumn);
    if (column >= 0)
        m_titles->resizeSection(column, width);
}

QList<DBGrid::ColumnLayout> DBGrid::columnLayout() const
{
    QList<ColumnLayout> layout;
    // Entries follow the visual order, each with its field name and width.
    for (int i = 0; i < dataColumnCount(); ++i) {
        if (const Field* field = fieldAtDataColumn(i))
            layout.append({ field->name(), dataColumnWidth(i) });
    }
    return layout;
}

void DBGrid::setColumnLayout(const QList<ColumnLayout>& layout)
{
    if (!m_model)
        return;
    // Each entry still shown is moved into the next visual slot. For a layout [B, A] over visual
    // [A, B, C], B moves from 1 to 0 giving [B, A, C], and A is already at 1; fields not in the
    // layout end up after the listed ones.
    int target = 0;
    for (const ColumnLayout& entry : layout) {
        const int column = m_model->columnOfField(entry.fieldName);
        if (column < 0)
            continue; // a field no longer shown
        const int from = m_titles->visualIndex(column);
        if (from != target)
            m_titles->moveSection(from, target);
        // A width of zero or less keeps the current width.
        if (entry.width > 0)
            m_titles->resizeSection(column, entry.width);
        ++target;
    }
}

int DBGrid::defaultWidth(const Field& field) const
{
    const int characters = field.displayWidth() > 0 ? field.displayWidth() : 10;
    // For example, a '0' 7 px wide and no display width gives 10 characters: 7 * 10 + 4 = 74 px;
    // never less than 16 px.
    return std::max(fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters + 4, 16);
}

void DBGrid::applyDefaultWidths()
{
    for (int column = 0; m_model && column < m_model->columnCount(); ++column) {
        if (const Field* field = m_model->fieldAt(column))
            m_titles->resizeSection(column, defaultWidth(*field));
    }
}

void DBGrid::updateTitles()
{
    m_titles->viewport()->update();
}

void DBGrid::beginUpdate()
{
    // Nested calls count up; only the outermost pair switches updates off and on.
    if (m_updateLock++ == 0)
        setUpdatesEnabled(false);
}

void DBGrid::endUpdate()
{
    // An endUpdate without a matching beginUpdate is ignored.
    if (m_updateLock == 0)
        return;
    if (--m_updateLock == 0) {
        setUpdatesEnabled(true);
        // The headers are repainted too, as they are separate widgets.
        viewport()->update();
        m_titles->viewport()->update();
        m_indicator->viewport()->update();
    }
}

void DBGrid::setFieldTextColor(const QString& fieldName, const QColor& color)
{
    // An invalid colour removes the field's override; the choice is kept even with no model so a
    // later source gets it.
    if (color.isValid())
        m_textColors.insert(fieldName, color);
    else
        m_textColors.remove(fieldName);
    if (m_model)
        m_model->setFieldForeground(fieldName, color);
}

// ---------------------------------------------------------------------------
// Current cell

Field* DBGrid::selectedField() const
{
    if (!m_model)
        return nullptr;
    // Without a current cell the last known column is used, and failing that the first visual
    // column.
    int column = currentIndex().isValid() ? currentIndex().column() : m_lastColumn;
    if (column < 0 || column >= m_model->columnCount())
        column = logicalColumn(0);
    return m_model->fieldAt(column);
}

int DBGrid::selectedDataColumn() const
{
    const Field* field = selectedField();
    // The field's model column mapped back to its visual position.
    return field ? m_titles->visualIndex(m_model->columnOfField(*field)) : -1;
}

void DBGrid::setSelectedDataColumn(int dataColumn)
{
    const int column = logicalColumn(dataColumn);
    if (column < 0)
        return;
    // An editor in another column must write its text first; if that is refused nothing changes,
    // not even the remembered column.
    if (m_editor && m_editorIndex.column() != column) {
        if (!commitEditor())
            return;
        closeEditorDiscarding();
    }
    // Remembered even when no row can be selected, so the next sync uses this column.
    m_lastColumn = column;
    const Dataset* data = dataset();
    const int row = data && data->isOpen() ? data->currentRow() : -1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The flag tells currentChanged that this change comes from the dataset and must not move it.
    m_syncingFromDataset = true;
    selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::ClearAndSelect);
    m_syncingFromDataset = false;
}

void DBGrid::syncCurrentFromDataset()
{
    // The indicator is repainted first, since the mark may move even when nothing else changes.
    m_indicator->viewport()->update();
    const Dataset* data = dataset();
    if (!m_model || !data)
        return;
    const int row = data->isOpen() ? data->currentRow() : -1;
    // An editor on another row than the dataset's current one is closed without writing its text.
    if (m_editor && m_editorIndex.row() != row)
        closeEditorDiscarding();
    if (row < 0 || row >= m_model->rowCount())
        return;
    int column = currentIndex().isValid() ? currentIndex().column() : m_lastColumn;
    if (column < 0 || column >= m_model->columnCount())
        column = logicalColumn(0);
    if (column < 0)
        return;
    const QModelIndex index = m_model->index(row, column);
    if (currentIndex() != index) {
        m_syncingFromDataset = true;
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_syncingFromDataset = false;
    }
    // Scrolls even when the index was already current, so the current row always ends up in view.
    scrollTo(index);
}

void DBGrid::onDatasetCurrentRowChanged()
{
    // currentChanged is moving the dataset itself; only the mark needs repainting.
    if (m_movingDataset) {
        m_indicator->viewport()->update();
        return;
    }
    syncCurrentFromDataset();
}

void DBGrid::onDatasetStateChanged()
{
    m_indicator->viewport()->update();
    const Dataset* data = dataset();
    // After a post or a cancel from elsewhere the editor has nothing left to
    // write; an editor with the user's unwritten text stays.
    if (m_editor && !m_committing && data && !data->isEditing()
        && !DBGridDelegate::isEditorModified(m_editor))
        closeEditorDiscarding();
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base handling comes first; the column is recorded even for changes that came from the
    // dataset.
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        m_lastColumn = current.column();
    if (m_syncingFromDataset || !current.isValid())
        return;
    Dataset* data = dataset();
    if (!data || !data->isOpen() || current.row() == data->currentRow())
        return;
    // Leaving the row may post or drop it first; dropping a row being
    // inserted shifts the rows below it, so the target is found again after.
    const QPersistentModelIndex target(current);
    m_movingDataset = true;
    guarded([&] {
        data->checkBrowseMode();
        if (target.isValid())
            data->moveTo(target.row());
    });
    m_movingDataset = false;
    m_indicator->viewport()->update();
    // If the target row is gone or the dataset stayed elsewhere, the view is brought back to the
    // dataset's row on the next event loop turn, after the current selection change has finished.
    if (!target.isValid() || data->currentRow() != target.row())
        QTimer::singleShot(0, this, &DBGrid::syncCurrentFromDataset);
}

// The base search would jump to a row whose text starts with what was typed.
void DBGrid::keyboardSearch(const QString&)
{
    // Typing into a cell edits it; it never jumps to another row.
}

// ---------------------------------------------------------------------------
// Cells and hints

DBGrid::Cell DBGrid::cellAt(int x, int y) const
{
    // Rows and columns count from 1 for data; row 0 is the title row and column 0 the indicator,
    // in grid coordinates. For example, the first data cell of the second row gives row 2, column
    // 1. Anywhere else gives a default Cell.
    Cell cell;
    const QRect titles = m_titles->geometry();
    const QRect indicator = m_indicator->geometry();
    const QRect cells = viewport()->geometry();
    if (m_titles->isVisible() && y >= titles.top() && y <= titles.bottom()) {
        cell.row = 0;
    } else if (y >= cells.top() && y <= cells.bottom()) {
        const int row = rowAt(y - cells.top());
        cell.row = row >= 0 ? row + 1 : -1;
    }
    if (m_indicator->isVisible() && x >= indicator.left() && x <= indicator.right()) {
        cell.column = 0;
    } else if (x >= cells.left() && x <= cells.right()) {
        const int column = columnAt(x - cells.left());
        cell.column = column >= 0 ? m_titles->visualIndex(column) + 1 : -1;
    }
    if (cell.row < 0 || cell.column < 0)
        return {};
    return cell;
}

QRect DBGrid::titleCellRect(int dataColumn) const
{
    const int column = logicalColumn(dataColumn);
    if (column < 0)
        return {};
    // Built in the title viewport's coordinates, then moved into the grid's.
    const QRect rect(m_titles->sectionViewportPosition(column), 0, m_titles->sectionSize(column),
                     m_titles->viewport()->height());
    return rect.translated(m_titles->viewport()->mapTo(this, QPoint(0, 0)));
}

QRect DBGrid::dataCellRect(int dataColumn, int row) const
{
    const int column = logicalColumn(dataColumn);
    if (column < 0 || row < 0 || row >= m_model->rowCount())
        return {};
    // The row is a model row; the rectangle is moved from viewport into grid coordinates.
    return visualRect(m_model->index(row, column)).translated(viewport()->mapTo(this, QPoint(0, 0)));
}

void DBGrid::setHint(const QString& text)
{
    if (text == m_hint)
        return;
    const QString old = m_hint;
    m_hint = text;
    // A hint on show changes with the cell under the mouse.
    if (QToolTip::isVisible() && QToolTip::text() == old && !old.isEmpty()) {
        if (m_hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(QCursor::pos(), m_hint, this);
    }
}

void DBGrid::showHintAt(const QPoint& globalPos, QWidget* widget)
{
    if (m_hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, m_hint, widget);
}

void DBGrid::emitMouseMove(QWidget* source, QMouseEvent* event)
{
    // Moves from the viewport and both header viewports all come out in grid coordinates.
    const QPoint at = source->mapTo(this, event->position().toPoint());
    Q_EMIT mouseMove(event->modifiers(), at.x(), at.y());
}

bool DBGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // Tooltips show the grid's hint rather than any model data and are consumed.
        showHintAt(static_cast<QHelpEvent*>(event)->globalPos(), viewport());
        return true;
    }
    return QTableView::viewportEvent(event);
}

bool DBGrid::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_titles->viewport() || object == m_indicator->viewport()) {
        auto* widget = static_cast<QWidget*>(object);
        // Mouse moves are reported and passed on; tooltips are consumed.
        if (event->type() == QEvent::MouseMove) {
            emitMouseMove(widget, static_cast<QMouseEvent*>(event));
        } else if (event->type() == QEvent::ToolTip) {
            showHintAt(static_cast<QHelpEvent*>(event)->globalPos(), widget);
            return true;
        }
    }
    return QTableView::eventFilter(object, event);
}

void DBGrid::cellDrawn(QPainter* painter, const QRect& rect, int dataColumn, Field* field,
                       QStyle::State state)
{
    // Passes the dataset's field with the visual column to the drawColumnCell signal.
    Q_EMIT drawColumnCell(painter, rect, dataColumn, field, state);
}

void DBGrid::titleDrawn(QPainter* painter, const QRect& rect, int logicalIndex)
{
    // Columns without a field get no signal.
    if (Field* field = m_model ? m_model->fieldAt(logicalIndex) : nullptr)
        Q_EMIT drawTitleCell(painter, rect, m_titles->visualIndex(logicalIndex), field);
}

// ---------------------------------------------------------------------------
// Mouse

void DBGrid::onTitleClicked(int logicalIndex)
{
    Field* field = m_model ? m_model->fieldAt(logicalIndex) : nullptr;
    if (!field)
        return;
    // The handler may reopen the dataset, which takes any editor with it.
    if (m_editor) {
        if (!commitEditor())
            return;
        closeEditorDiscarding();
    }
    Q_EMIT titleClick(field, m_titles->visualIndex(logicalIndex));
}

void DBGrid::onIndicatorClicked(int row)
{
    // The section index is the model row.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    if (m_editor) {
        if (!commitEditor())
            return;
        closeEditorDiscarding();
    }
    // Keeps the current column, else the first visual one; setting the current index goes through
    // currentChanged, which moves the dataset.
    int column = currentIndex().isValid() ? currentIndex().column() : logicalColumn(0);
    if (column < 0)
        return;
    selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::ClearAndSelect);
}

void DBGrid::mousePressEvent(QMouseEvent* event)
{
    if (m_blockNextPress) {
        // This press took the focus from an editor whose text was refused.
        m_blockNextPress = false;
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press on another cell writes the editor first; if refused, the focus returns to the editor
    // and the press is swallowed.
    if (m_editor && index != QModelIndex(m_editorIndex)) {
        if (!commitEditor()) {
            m_editor->setFocus(Qt::OtherFocusReason);
            event->accept();
            return;
        }
        closeEditorDiscarding();
    }
    // Kept as a persistent index so release can compare it even after rows shift.
    m_pressIndex = index;
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPersistentModelIndex pressed = m_pressIndex;
    m_pressIndex = QPersistentModelIndex();
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_model)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click counts only when press and release are on the same cell and that cell became
    // current; a drag from one cell to another is no click.
    if (!index.isValid() || index != QModelIndex(pressed) || index != currentIndex())
        return;
    if (Field* field = m_model->fieldAt(index.column()))
        Q_EMIT cellClick(m_titles->visualIndex(index.column()), field, Qt::LeftButton);
}

void DBGrid::mouseMoveEvent(QMouseEvent* event)
{
    emitMouseMove(viewport(), event);
    QTableView::mouseMoveEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Checked before the base handling; dblClick fires only over a cell.
    const bool onCell = indexAt(event->position().toPoint()).isValid();
    QTableView::mouseDoubleClickEvent(event);
    if (onCell)
        Q_EMIT dblClick();
}

// ---------------------------------------------------------------------------
// Focus and keys

bool DBGrid::contains(const QWidget* widget) const
{
    // A list's pop-up belongs to its editor, and so to the grid.
    return isWithin(widget, this);
}

void DBGrid::onFocusChanged(QWidget*, QWidget* now)
{
    if (!now)
        return; // the program lost the focus; getting it back is no entry
    if (contains(now)) {
        const bool entering = !m_focusInside;
        m_focusInside = true;
        // Focus coming back from an editor's reclaim (m_refocusing) or from a line edit's refused
        // leave is no entry.
        if (entering && !m_refocusing && !LineEdit::leaveRefusalPending())
            Q_EMIT enter();
    } else if (now->window() == window()) {
        // Only another control of this window takes the focus away; a dialog,
        // a menu or another program holding it for a while does not.
        m_focusInside = false;
    }
}

void DBGrid::announceKey(QKeyEvent* event)
{
    // The same key event is reported once, though it may pass both the grid and an editor.
    if (event == m_announcedKey)
        return;
    Q_EMIT keyDown(event->key(), event->modifiers());
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    // A keyDown handler may delete the grid, so it is checked after the signal.
    const QPointer<DBGrid> self(this);
    announceKey(event);
    if (!self)
        return;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Esc cancels an edit in progress; otherwise the base class gets the key.
        if (Dataset* data = dataset(); data && data->isEditing()) {
            guarded([&] { data->cancel(); });
            event->accept();
            return;
        }
        break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // Nothing to write without an editor; the key stays with the grid
        // rather than pressing a dialog's default button.
        event->accept();
        return;
    default:
        break;
    }
    // A key that opens an editor comes back through it; it is announced once.
    m_announcedKey = event;
    QTableView::keyPressEvent(event);
    if (self)
        m_announcedKey = nullptr;
}

// ---------------------------------------------------------------------------
// The in-place editor

void DBGrid::editorOpened(QWidget* editor, const QModelIndex& index)
{
    m_editor = editor;
    m_editorIndex = index;
    // Each new editor starts with no refused text.
    m_refusedText.clear();
    Dataset* data = dataset();
    if (!data)
        return;
    const QPointer<QWidget> guard(editor);
    // The first callback writes the editor's text when something else needs it, throwing
    // OperationAborted on refusal; the second closes the editor without writing. Both do nothing
    // for an editor that is no longer the current one.
    PendingEdits::add(
        *data, *editor,
        [this, guard] {
            if (!guard || guard != m_editor)
                return;
            // Already refused and reported within the same user action.
            if (m_refusalPending && editorText(guard) == m_refusedText)
                throw OperationAborted();
            if (!commitEditor())
                throw OperationAborted();
        },
        [this, guard] {
            if (guard && guard == m_editor)
                closeEditorDiscarding();
        });
}

void DBGrid::editorClosing(QWidget* editor)
{
    // Editors other than the tracked one are not tracked and are ignored.
    if (editor != m_editor)
        return;
    PendingEdits::remove(*editor);
    m_editor = nullptr;
    m_editorIndex = QPersistentModelIndex();
    m_refusedText.clear();
}

void DBGrid::closeEditorDiscarding()
{
    if (QWidget* editor = m_editor) {
        // NoHint closes without writing.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        // closeEditor leaves an editor it does not know (after a reset) alone.
        if (m_editor == editor)
            editorClosing(editor);
    }
}

bool DBGrid::commitEditor()
{
    QWidget* editor = m_editor;
    if (!editor)
        return true;
    // m_committing stays set during the write so onDatasetStateChanged leaves this editor open.
    m_committing = true;
    // The result is cleared before the write so a stale result cannot be read as this one.
    m_delegate->clearWriteResult();
    commitData(editor);
    m_committing = false;
    const bool ok = m_delegate->lastWriteSucceeded();
    if (!ok) {
        // The refused text and the pending flag let a second request within the same event loop
        // turn fail at once.
        m_refusedText = editorText(editor);
        m_refusalPending = true;
        QTimer::singleShot(0, this, [this] { m_refusalPending = false; });
    }
    return ok;
}

bool DBGrid::ensureEditing()
{
    Dataset* data = dataset();
    // Editing needs an open dataset; an edit already in progress is kept.
    if (!data || !data->isOpen())
        return false;
    if (data->isEditing())
        return true;
    return guarded([&] {
        // The dataset is moved back to the editor's row first, then put into edit; the result is
        // guarded's.
        if (m_editorIndex.isValid() && data->currentRow() != m_editorIndex.row())
            data->moveTo(m_editorIndex.row());
        data->edit();
    });
}

bool DBGrid::editorEvent(QWidget* editor, QEvent* event)
{
    // A true result consumes the event and keeps it from the editor.
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Esc belongs to the editor, not to a window's shortcut.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        return editorKeyPress(editor, static_cast<QKeyEvent*>(event));
    case QEvent::FocusOut:
        return editorFocusOut(editor, static_cast<QFocusEvent*>(event));
    default:
        return false;
    }
}

bool DBGrid::editorKeyPress(QWidget* editor, QKeyEvent* event)
{
    const QPointer<DBGrid> self(this);
    const QPointer<QWidget> guard(editor);
    // True when the editor is still there to go on with.
    const auto announce = [&] {
        announceKey(event);
        // Gives false when a handler deleted the grid or the editor, or the editor is no longer
        // current.
        return self && guard && guard == m_editor;
    };
    // Accepted here so keys handled by the grid do not go on to the parent.
    event->accept();
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // The text goes into the field first, so that a handler that posts
        // on Enter posts it.
        if (!commitEditor())
            return true;
        if (announce())
            closeEditorDiscarding();
        return true;
    case Qt::Key_Escape:
        if (!announce())
            return true;
        // The first Esc restores the field's text into a changed editor; a second Esc on the
        // unchanged editor closes it and cancels the record's edit.
        if (DBGridDelegate::isEditorModified(editor)) {
            m_delegate->revertEditor(editor, m_editorIndex);
        } else {
            closeEditorDiscarding();
            if (Dataset* data = dataset(); data && data->isEditing())
                guarded([&] { data->cancel(); });
        }
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Alt with an arrow goes to the editor.
        if (event->modifiers() & Qt::AltModifier)
            break; // Alt+Down opens a lookup's list
        // Navigation writes the text first; a refusal keeps the editor and swallows the key.
        if (!announce() || !commitEditor())
            return true;
        closeEditorDiscarding();
        // The grid moves on as it would without an editor.
        QTableView::keyPressEvent(event);
        return true;
    default:
        break;
    }
    // A key that may change the text first puts the dataset into edit; if that fails the key is
    // swallowed and the text stays as it was.
    if (changesText(event) && !ensureEditing())
        return true;
    // False lets the editor handle the key; true swallows it when the editor has gone.
    return !announce();
}

bool DBGrid::editorFocusOut(QWidget* editor, QFocusEvent* event)
{
    // Another window, a message box or the editor's own pop-up is no leaving.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason
        || !editor->isActiveWindow())
        return false;
    // The focus going into the editor's own pop-up (a lookup's list, a
    // window of its own) is no leaving either.
    QWidget* now = QApplication::focusWidget();
    // focusWidget may be null; isWithin then gives false.
    if (isWithin(now, editor))
        return false;
    // A field taking the focus back after its own refusal: the editor keeps
    // its text for later.
    if (editor != m_editor || MaskEdit::isReclaimingFocus())
        return false;
    // Text written: the editor closes and the focus goes where the user sent it.
    if (commitEditor()) {
        closeEditorDiscarding();
        return false;
    }
    // The text stays in its editor, which takes the focus back; a click on
    // this grid that took the focus away does nothing.
    m_blockNextPress = now && contains(now);
    // The reclaim waits for the current focus change to finish; m_refocusing keeps it from
    // counting as an entry in onFocusChanged.
    QTimer::singleShot(0, this, [this, guard = QPointer<QWidget>(editor)] {
        m_blockNextPress = false;
        if (guard && guard == m_editor) {
            m_refocusing = true;
            MaskEdit::reclaimFocus(*guard);
            m_refocusing = false;
        }
    });
    return false;
}
