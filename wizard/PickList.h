#pragma once

#include "WizardData.h"

#include <QAbstractListModel>
#include <QString>
#include <vector>

// The lines one pair of the wizard's list boxes picks from (the contacts, or
// the field types), in the order the sorted lists show them, each with its
// key and the text of its line. Made once when the lists are filled; the list
// models refer to it by position.
struct PickTable
{
    std::vector<ListEntry> entries;
    std::vector<QString> lines;
};

// Sorts by name, letter case aside (ties keep the query's order), and shows
// the phone after the name of a contact whose name another contact shares,
// so the two lines can be told apart.
PickTable makeContactTable(std::vector<ListEntry> contacts);
// The same for field types; a shared name shows the type's key.
PickTable makeFieldTable(std::vector<ListEntry> fieldTypes);

// One list box of the wizard: a list of lines of a PickTable. A sorted list
// keeps its lines in the table's order whatever order they arrive in; an
// arranged list keeps the order in which lines arrive and are moved. The
// table must outlive the model. UI thread only.
class PickListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Order
    {
        Sorted,
        Arranged
    };

    PickListModel(const PickTable& table, Order order, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The table positions of the lines, top to bottom.
    const std::vector<int>& positions() const { return m_positions; }
    std::vector<qint64> keys() const;
    bool isEmpty() const { return m_positions.empty(); }

    void setAll();
    // Removes the lines at these rows and returns their table positions in
    // top-to-bottom order.
    std::vector<int> take(std::vector<int> rows);
    std::vector<int> takeAll();
    void add(const std::vector<int>& positions);
    // Moves one line; `to` is its row afterwards.
    void move(int from, int to);

private:
    void replace(std::vector<int> positions);

    const PickTable& m_table;
    Order m_order;
    std::vector<int> m_positions;
};
