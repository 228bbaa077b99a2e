/*
 * Saves a form's layout to the settings hive and puts it back. save writes the window placement,
 * the pane heights, the stored values and each registered grid's column layout inside one batch.
 * restore first reads everything into a Plan and only then applies it. readPlan and readColumns
 * drop any stored part that is incomplete or out of range, so applyPlan only gets values it can
 * use. A grid whose header has no sections yet gets its layout later through a queued
 * sectionCountChanged connection, kept in m_pending by grid name until it is applied or cancelled.
 */
#include "FormStorage.h"

#include "Messages.h"
#include "SettingsErrors.h"
#include "UserError.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace {

const QString kWindowState = QStringLiteral("WindowState");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kVisible = QStringLiteral("Visible");
const QString kActiveControl = QStringLiteral("ActiveControl");
const QString kCount = QStringLiteral("Count");

// More columns than any grid of the program will ever have: a count beyond it
// is not a layout this store wrote.
constexpr int kMaxColumns = 1000;

// These numbers are what WindowState holds on disk; readPlan ignores any other number and leaves
// the window state as it is.
enum StoredState : qint32
{
    Normal = 0,
    Maximised = 1,
    Minimised = 2
};

// For example, pane "Bottom" is stored under "Bottom_Height".
QString heightName(const QString& pane)
{
    return pane + QStringLiteral("_Height");
}

// Returns nullopt when the value is absent, so callers can tell a missing value from a stored 0.
std::optional<qint32> readOptionalInteger(const SettingsKey& key, const QString& name)
{
    if (!key.valueExists(name))
        return std::nullopt;
    return key.readInteger(name);
}

// True when the rectangle overlaps the available area of at least one screen, even by one pixel;
// with no screens listed the result is false.
bool onSomeScreen(const QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* screen) { return screen->availableGeometry().intersects(rect); });
}

} // namespace

FormStorage::FormStorage(SettingsHive& hive, QObject* parent)
    : QObject(parent)
    , m_hive(hive)
{ }

// A name set through setFormName wins. Without one, a null form gives an empty name; otherwise the
// class name is used, so two forms of one class share a key unless given names.
QString FormStorage::formName(const QWidget* form) const
{
    if (!m_formName.isEmpty() || !form)
        return m_formName;
    return QString::fromLatin1(form->metaObject()->className());
}

// Registering a name again keeps its first place in m_valueOrder but resets both its default and
// its current value to the new default.
void FormStorage::addStoredValue(const QString& name, const QVariant& defaultValue)
{
    Q_ASSERT(defaultValue.typeId() == QMetaType::Bool || defaultValue.typeId() == QMetaType::Int
             || defaultValue.typeId() == QMetaType::QString);
    if (!m_values.contains(name))
        m_valueOrder.append(name);
    m_values.insert(name, { defaultValue, defaultValue });
}

// An unregistered name yields an invalid QVariant.
QVariant FormStorage::storedValue(const QString& name) const
{
    const auto it = m_values.constFind(name);
    return it == m_values.constEnd() ? QVariant() : it->value;
}

// An unknown name is registered with the value as its default, which fixes its type. For a known
// name the value is converted to the default's type; if that fails the old value stays, so "abc"
// set on an Int value is ignored.
void FormStorage::setStoredValue(const QString& name, const QVariant& value)
{
    auto it = m_values.find(name);
    if (it == m_values.end()) {
        addStoredValue(name, value);
        return;
    }
    QVariant converted = value;
    if (converted.convert(it->defaultValue.metaType()))
        it->value = converted;
}

// Duplicates are ignored, so each pane is read and written once.
void FormStorage::addStoredHeight(const QString& objectName)
{
    if (!m_heights.contains(objectName))
        m_heights.append(objectName);
}

// Duplicates are ignored, so each grid is read and written once.
void FormStorage::addStoredColumns(const QString& objectName)
{
    if (!m_grids.contains(objectName))
        m_grids.append(objectName);
}

// With root "Software\App" and form class "MainForm", the path is "Software\App\MainForm".
QString FormStorage::formKeyPath(const QWidget* form) const
{
    return m_rootKey + QLatin1Char('\\') + formName(form);
}

QString FormStorage::columnsKeyPath(const QWidget* form, const QString& grid) const
{
    // With the example above and grid "Orders", the path is
    // "Software\App\MainForm.Orders_Columns": a sibling of the form's key, not a child of it.
    return formKeyPath(form) + QLatin1Char('.') + grid + QStringLiteral("_Columns");
}

bool FormStorage::restore(QWidget* form)
{
    // An inactive store or a null form counts as success and leaves the form untouched.
    if (!m_active || !form)
        return true;
    try {
        // Everything is read before anything is applied, so an error on the
        // way leaves the form as it was designed.
        const Plan plan = readPlan(form);
        applyPlan(form, plan);
        return true;
    } catch (const UserError& error) {
        messages().showError(error.text());
        return false;
    }
}

FormStorage::Plan FormStorage::readPlan(const QWidget* form) const
{
    Plan plan;
    // The key is opened without being created. When it is missing, the plan stays empty except for
    // the column layouts, which live under their own keys and are read regardless.
    const std::optional<SettingsKey> key = m_hive.openKey(formKeyPath(form), false);
    if (key) {
        // Each stored value is read with the reader that matches its default's type; names absent
        // from the key keep their current value.
        for (const QString& name : m_valueOrder) {
            if (!key->valueExists(name))
                continue;
            switch (m_values.value(name).defaultValue.typeId()) {
            case QMetaType::Bool:
                plan.values[name] = key->readBool(name);
                break;
            case QMetaType::Int:
                plan.values[name] = key->readInteger(name);
                break;
            default:
                plan.values[name] = key->readString(name);
                break;
            }
        }

        const std::optional<qint32> left = readOptionalInteger(*key, kLeft);
        const std::optional<qint32> top = readOptionalInteger(*key, kTop);
        const std::optional<qint32> width = readOptionalInteger(*key, kWidth);
        const std::optional<qint32> height = readOptionalInteger(*key, kHeight);
        // All four numbers must be present and the size must be positive, so a partial or
        // zero-sized geometry is dropped whole.
        if (left && top && width && height && *width > 0 && *height > 0) {
            const QRect rect(*left, *top, *width, *height);
            // A window placed on a screen that is gone could not be reached.
            if (onSomeScreen(rect))
                plan.geometry = rect;
        }
        if (const std::optional<qint32> state = readOptionalInteger(*key, kWindowState)) {
            if (*state == Normal)
                plan.state = Qt::WindowNoState;
            else if (*state == Maximised)
                plan.state = Qt::WindowMaximized;
            else if (*state == Minimised)
                plan.state = Qt::WindowMinimized;
        }
        if (const std::optional<qint32> visible = readOptionalInteger(*key, kVisible))
            plan.visible = *visible != 0;
        plan.activeControl = key->readString(kActiveControl);

        // When control layouts are not to be restored, the loop runs over an empty list and no
        // heights are read; negative heights are skipped.
        for (const QString& pane : m_controlLayoutsRestored ? m_heights : QStringList()) {
            const std::optional<qint32> paneHeight = readOptionalInteger(*key, heightName(pane));
            if (paneHeight && *paneHeight >= 0)
                plan.heights[pane] = *paneHeight;
        }
    }
    for (const QString& grid : m_controlLayoutsRestored ? m_grids : QStringList()) {
        if (std::optional<ColumnLayout> layout = readColumns(form, grid))
            plan.columns[grid] = std::move(*layout);
    }
    return plan;
}

std::optional<FormStorage::ColumnLayout> FormStorage::readColumns(const QWidget* form,
                                                                  const QString& grid) const
{
    const std::optional<SettingsKey> key = m_hive.openKey(columnsKeyPath(form, grid), false);
    if (!key)
        return std::nullopt;
    const std::optional<qint32> count = readOptionalInteger(*key, kCount);
    // A count that is missing, not positive or above kMaxColumns (for example 0 or 5000) rejects
    // the whole layout.
    if (!count || *count <= 0 || *count > kMaxColumns)
        return std::nullopt;
    ColumnLayout layout;
    QSet<QString> seen;
    for (qint32 i = 0; i < *count; ++i) {
        const QString index = QString::number(i);
        const QString fieldName = QStringLiteral("Column") + index;
        const std::optional<qint32> width = readOptionalInteger(*key, QStringLiteral("Width") + index);
        const std::optional<qint32> hidden = readOptionalInteger(*key, QStringLiteral("Hidden") + index);
        const QString field = key->readString(fieldName);
        // A column with an empty or repeated field name, a missing or negative width, or no Hidden
        // value invalidates the entire layout, so a half-written key is never applied.
        if (field.isEmpty() || seen.contains(field) || !width || *width < 0 || !hidden)
            return std::nullopt;
        seen.insert(field);
        layout.push_back({ field, *width, *hidden != 0 });
    }
    return layout;
}

void FormStorage::applyPlan(QWidget* form, const Plan& plan)
{
    for (const auto& [name, value] : plan.values)
        m_values[name].value = value;
    // This is set even when nothing was stored, which clears the value from an earlier restore.
    m_restoredVisible = plan.visible;

    // Geometry is set before the window state, so the stored rectangle is in place when the state
    // changes.
    if (plan.geometry)
        form->setGeometry(*plan.geometry);
    if (plan.state) {
        // Only the minimised, maximised and full-screen bits are replaced; any other bits the
        // window has are kept.
        const Qt::WindowStates others
            = form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
        form->setWindowState(others | *plan.state);
    }
    applyHeights(form, plan.heights);
    for (const auto& [gridName, layout] : plan.columns) {
        // A grid that is not found by its object name is skipped.
        if (auto* grid = form->findChild<QTableView*>(gridName))
            applyColumnsWhenReady(grid, layout);
    }
    if (!plan.activeControl.isEmpty()) {
        if (auto* control = form->findChild<QWidget*>(plan.activeControl))
            control->setFocus();
    }
}

void FormStorage::applyHeights(QWidget* form, const std::map<QString, int>& heights) const
{
    // Panes of one splitter are set together: setting them one by one would
    // let each new size push the ones set before.
    std::map<QSplitter*, QList<int>> splitterSizes;
    for (const auto& [paneName, height] : heights) {
        auto* pane = form->findChild<QWidget*>(paneName);
        if (!pane)
            continue;
        auto* splitter = qobject_cast<QSplitter*>(pane->parentWidget());
        if (!splitter) {
            pane->resize(pane->width(), height);
            continue;
        }
        // Each splitter's size list is fetched once, at its first pane, so later panes of the same
        // splitter edit that same list.
        auto [it, fresh] = splitterSizes.try_emplace(splitter);
        if (fresh) {
            it->second = splitter->sizes();
            // Before the first layout a splitter knows no sizes; the panes'
            // own wishes stand in for the ones not stored.
            const bool laidOut
                = std::any_of(it->second.begin(), it->second.end(), [](int size) { return size > 0; })
                && splitter->isVisible();
            // When the splitter has not been laid out, every entry is replaced by its widget's
            // size hint along the splitter's orientation; the stored heights then overwrite their
            // own panes.
            for (int i = 0; i < splitter->count() && !laidOut; ++i) {
                const QSize hint = splitter->widget(i)->sizeHint();
                it->second[i] = splitter->orientation() == Qt::Vertical ? hint.height() : hint.width();
            }
        }
        it->second[splitter->indexOf(pane)] = height;
    }
    for (const auto& [splitter, sizes] : splitterSizes)
        splitter->setSizes(sizes);
}

void FormStorage::applyColumnsWhenReady(QTableView* grid, const ColumnLayout& layout)
{
    // Any earlier wait for the same grid is cancelled first, so only the newest layout can land. A
    // header that already has sections gets the layout at once, and no wait is set even if it does
    // not fit.
    dropPending(grid->objectName());
    if (grid->horizontalHeader()->count() > 0) {
        applyColumns(grid, layout);
        return;
    }
    // The grid's dataset may open after the form is shown: wait for its
    // columns and take the layout once it fits. Queued, so the header is done
    // with its own change before sections move.
    const QString name = grid->objectName();
    // The flag is shared between the lambda copy held by the connection and m_pending, so
    // dropPending can switch the lambda off. The QPointer covers a grid deleted before a queued
    // call runs.
    auto waiting = std::make_shared<bool>(true);
    QPointer<QTableView> guardedGrid(grid);
    const QMetaObject::Connection connection = connect(
        grid->horizontalHeader(), &QHeaderView::sectionCountChanged, this,
        [this, name, guardedGrid, layout, waiting](int, int newCount) {
            // A count change whose columns do not fit leaves the wait in place for the next
            // change, such as a dataset reopened with other fields.
            if (*waiting && guardedGrid && newCount > 0 && applyColumns(guardedGrid, layout))
                dropPending(name);
        },
        Qt::QueuedConnection);
    m_pending.insert(name, { connection, waiting });
}

bool FormStorage::applyColumns(QTableView* grid, const ColumnLayout& layout)
{
    const QStringList fields = columnFields(grid);
    // The layout applies only if the grid's field names are unique and match the layout exactly in
    // number and names; otherwise nothing moves and false is returned.
    if (fields.size() != static_cast<qsizetype>(layout.size())
        || QSet<QString>(fields.begin(), fields.end()).size() != fields.size())
        return false;
    for (const Column& column : layout) {
        if (!fields.contains(column.field))
            return false;
    }
    QHeaderView* header = grid->horizontalHeader();
    // Positions are filled from left to right, and a move into position target shifts only
    // sections from target on. For fields A,B,C and layout C,A,B: C moves to 0, giving C,A,B, and
    // A and B are then already in place.
    for (int target = 0; target < static_cast<int>(layout.size()); ++target) {
        const Column& column = layout[target];
        const int logical = static_cast<int>(fields.indexOf(column.field));
        header->moveSection(header->visualIndex(logical), target);
        header->setSectionHidden(logical, column.hidden);
        // A hidden column keeps whatever section size it had; its stored width is not applied.
        if (!column.hidden)
            header->resizeSection(logical, column.width);
    }
    return true;
}

// A grid without a model, or with no sections, gives an empty list.
QStringList FormStorage::columnFields(const QTableView* grid)
{
    QStringList fields;
    const QAbstractItemModel* model = grid->model();
    const int count = grid->horizontalHeader()->count();
    for (int logical = 0; model && logical < count; ++logical) {
        QVariant field = model->headerData(logical, Qt::Horizontal, Qt::UserRole);
        if (!field.isValid() || field.toString().isEmpty())
            field = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole);
        fields.append(field.toString());
    }
    return fields;
}

// Does nothing for a grid that has no pending wait.
void FormStorage::dropPending(const QString& gridName)
{
    if (const auto it = m_pending.constFind(gridName); it != m_pending.constEnd()) {
        // A call already queued must find the wait over.
        *it->waiting = false;
        disconnect(it->connection);
        m_pending.erase(it);
    }
}

bool FormStorage::save(QWidget* form)
{
    if (!m_active || !form)
        return true;
    try {
        // Every write goes through the batch; commit is reached only when no write threw.
        SettingsHive::Batch batch(m_hive);
        std::optional<SettingsKey> key = m_hive.openKey(formKeyPath(form), true);
        // A key that cannot be opened or created is reported as a failure to set data for the
        // form.
        if (!key)
            throw UserError(SettingsErrors::failedToSetData(formName(form)));
        writePlacement(*key, form);
        for (const QString& paneName : m_heights) {
            if (const auto* pane = form->findChild<QWidget*>(paneName))
                key->writeInteger(heightName(paneName), pane->height());
        }
        // Values are written in registration order, each with the writer that matches its current
        // value's type.
        for (const QString& name : m_valueOrder) {
            const QVariant& value = m_values.value(name).value;
            switch (value.typeId()) {
            case QMetaType::Bool:
                key->writeBool(name, value.toBool());
                break;
            case QMetaType::Int:
                key->writeInteger(name, value.toInt());
                break;
            default:
                key->writeString(name, value.toString());
                break;
            }
        }
        // A grid that is not found is skipped, and its earlier stored layout stays as it was.
        for (const QString& gridName : m_grids) {
            if (const auto* grid = form->findChild<QTableView*>(gridName))
                writeColumns(form, gridName, grid);
        }
        batch.commit();
        return true;
    } catch (const UserError& error) {
        messages().showError(error.text());
        return false;
    }
}

void FormStorage::writePlacement(SettingsKey& key, const QWidget* form) const
{
    const Qt::WindowStates state = form->windowState();
    // Minimised wins when both the minimised and maximised bits are set; full-screen alone is
    // stored as Normal.
    key.writeInteger(kWindowState,
                     state & Qt::WindowMinimized       ? Minimised
                         : state & Qt::WindowMaximized ? Maximised
                                                       : Normal);
    // The normal geometry is the rectangle the window returns to from maximised or minimised. When
    // it is invalid, the current geometry is stored instead.
    QRect normal = form->normalGeometry();
    if (!normal.isValid())
        normal = form->geometry();
    key.writeInteger(kLeft, normal.x());
    key.writeInteger(kTop, normal.y());
    key.writeInteger(kWidth, normal.width());
    key.writeInteger(kHeight, normal.height());
    key.writeBool(kVisible, form->isVisible());
    const QWidget* focused = form->focusWidget();
    // The focus widget's name is stored only when the form is its ancestor; otherwise an empty
    // name is stored, which restore skips.
    key.writeString(kActiveControl,
                    focused && form->isAncestorOf(focused) ? focused->objectName() : QString());
}

void FormStorage::writeColumns(const QWidget* form, const QString& gridName, const QTableView* grid)
{
    const QStringList fields = columnFields(grid);
    // A grid whose dataset never opened has no columns to speak of: the
    // layout stored before is kept for the next run rather than wiped.
    if (fields.isEmpty())
        return;
    // Cancels any waiting layout, so a stored layout that arrives late cannot overwrite the one
    // just saved.
    dropPending(gridName);
    const QString path = columnsKeyPath(form, gridName);
    // The key is deleted and recreated so that entries from a wider earlier layout, such as
    // Column7 after shrinking to five columns, do not linger.
    m_hive.deleteKey(path);
    std::optional<SettingsKey> key = m_hive.openKey(path, true);
    if (!key)
        throw UserError(SettingsErrors::failedToSetData(gridName));
    const QHeaderView* header = grid->horizontalHeader();
    key->writeInteger(kCount, static_cast<qint32>(fields.size()));
    // Entries go by visual position, each naming its column's field through the logical index.
    // This is the order readColumns reads back and applyColumns rebuilds.
    for (int visual = 0; visual < fields.size(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const QString index = QString::number(visual);
        key->writeString(QStringLiteral("Column") + index, fields.at(logical));
        key->writeInteger(QStringLiteral("Width") + index, header->sectionSize(logical));
        key->writeBool(QStringLiteral("Hidden") + index, header->isSectionHidden(logical));
    }
}
