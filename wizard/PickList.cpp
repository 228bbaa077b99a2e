/*
 * Builds the pick tables and the list models over them. makeTable sorts the entries by name with a
 * stable sort that ignores case, then adds a suffix to a line only when its name occurs more than
 * once. A PickListModel holds only indexes into the table. take, takeAll and add move those
 * indexes between the two models of a page, and every change except move goes through replace,
 * which resets the model.
 */
#include "PickList.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>

namespace {

PickTable makeTable(std::vector<ListEntry> entries, const std::function<QString(const ListEntry&)>& telling)
{
    std::stable_sort(entries.begin(), entries.end(), [](const ListEntry& a, const ListEntry& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // Counting compares names exactly, while sorting ignores case: "Ann" and "ann" sort next to
    // each other but are not marked as shared.
    QHash<QString, int> uses;
    uses.reserve(qsizetype(entries.size()));
    for (const ListEntry& entry : entries)
        ++uses[entry.name];
    PickTable table;
    table.lines.reserve(entries.size());
    for (const ListEntry& entry : entries)
        table.lines.push_back(uses.value(entry.name) > 1 ? entry.name + telling(entry) : entry.name);
    table.entries = std::move(entries);
    return table;
}

} // namespace

PickTable makeContactTable(std::vector<ListEntry> contacts)
{
    return makeTable(std::move(contacts), [](const ListEntry& entry) {
        return entry.detail.isEmpty() ? QStringLiteral("  (#%1)").arg(entry.key)
                                      : QStringLiteral("  (") + entry.detail + QLatin1Char(')');
    });
}

PickTable makeFieldTable(std::vector<ListEntry> fieldTypes)
{
    return makeTable(std::move(fieldTypes),
                     [](const ListEntry& entry) { return QStringLiteral("  (#%1)").arg(entry.key); });
}

PickListModel::PickListModel(const PickTable& table, Order order, QObject* parent)
    : QAbstractListModel(parent)
    , m_table(table)
    , m_order(order)
{ }

int PickListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_positions.size());
}

QVariant PickListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // Display and tooltip both show the table line, reached through m_positions from the view row.
    return m_table.lines.at(size_t(m_positions.at(size_t(index.row()))));
}

std::vector<qint64> PickListModel::keys() const
{
    std::vector<qint64> result;
    result.reserve(m_positions.size());
    for (const int position : m_positions)
        result.push_back(m_table.entries.at(size_t(position)).key);
    return result;
}

void PickListModel::setAll()
{
    std::vector<int> all(m_table.entries.size());
    std::iota(all.begin(), all.end(), 0);
    replace(std::move(all));
}

std::vector<int> PickListModel::take(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    // Sorting and removing duplicates let one forward walk split the list. Example: rows {2,0,2}
    // become {0,2}, so of positions [5,8,9,1] the walk takes [5,9] and keeps [8,1].
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<int> taken;
    std::vector<int> kept;
    taken.reserve(rows.size());
    // std::min keeps the subtraction from wrapping when more rows are passed than there are lines.
    kept.reserve(m_positions.size() - std::min(m_positions.size(), rows.size()));
    auto next = rows.begin();
    for (int row = 0; row < int(m_positions.size()); ++row) {
        if (next != rows.end() && *next == row) {
            taken.push_back(m_positions[size_t(row)]);
            ++next;
        } else {
            kept.push_back(m_positions[size_t(row)]);
        }
    }
    replace(std::move(kept));
    return taken;
}

std::vector<int> PickListModel::takeAll()
{
    std::vector<int> taken = m_positions;
    replace({});
    return taken;
}

void PickListModel::add(const std::vector<int>& positions)
{
    std::vector<int> combined;
    combined.reserve(m_positions.size() + positions.size());
    // Merging needs m_positions ascending; setAll, take and this merge keep it so, and table
    // positions ascend with the sorted names, so a Sorted list shows name order.
    if (m_order == Order::Sorted) {
        std::vector<int> arriving = positions;
        std::sort(arriving.begin(), arriving.end());
        std::merge(m_positions.begin(), m_positions.end(), arriving.begin(), arriving.end(),
                   std::back_inserter(combined));
    } else {
        combined = m_positions;
        combined.insert(combined.end(), positions.begin(), positions.end());
    }
    replace(std::move(combined));
}

void PickListModel::move(int from, int to)
{
    const int count = int(m_positions.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // Qt's destination row counts positions before the moved row is removed, so a move down passes
    // to + 1: from 2 to 3 is passed as 4.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    const int position = m_positions[size_t(from)];
    m_positions.erase(m_positions.begin() + from);
    m_positions.insert(m_positions.begin() + to, position);
    endMoveRows();
}

void PickListModel::replace(std::vector<int> positions)
{
    // A whole reset is cheaper for a view of many lines than one signal per
    // removed line, and the moves change the lists in many places at once.
    beginResetModel();
    m_positions = std::move(positions);
    endResetModel();
}
