/*
 * Reads a query's rows through the connection's cached statements into one flat vector of cells,
 * with a fixed stride per row: first the query's own columns, then one rowid per origin table,
 * then one cell per calculated field. m_order lists the held rows by physical index, and m_visible
 * is the filtered subset that the row numbers in value(), setCurrent() and the signals refer to.
 * An edit works on a copy of one row in m_buffer. post() writes that copy to the target table by
 * rowid and then copies it back into the held row, while cancel() drops it. open() must succeed
 * before navigation or changes. A master source reopens the dataset whenever its key changes, and
 * the m_events hooks run before and after each step.
 */
#include "Dataset.h"

#include "Connection.h"
#include "DataSource.h"
#include "UserError.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

namespace {

// Maps the declared type by its prefix, ignoring case. "INTEGER" becomes Integer, or AutoIncrement
// for a rowid alias. "DATETIME" and "TIMESTAMP" become DateTime. Everything else becomes Text,
// including "DATE", "REAL", "BIGINT" and the empty declaration of an expression column.
FieldType typeFromDeclaration(const QString& declared, bool isRowidAlias)
{
    const QString upper = declared.toUpper();
    if (upper.startsWith(QLatin1String("INT")))
        return isRowidAlias ? FieldType::AutoIncrement : FieldType::Integer;
    if (upper.startsWith(QLatin1String("DATETIME")) || upper.startsWith(QLatin1String("TIMESTAMP")))
        return FieldType::DateTime;
    return FieldType::Text;
}

// Takes the first parenthesised whole number as the size, so "VARCHAR(40)" gives 40.
// "NUMERIC(10,2)" gives 0, because the digits must be followed directly by the closing
// parenthesis. No parenthesis also gives 0.
int sizeFromDeclaration(const QString& declared)
{
    static const QRegularExpression size(QStringLiteral(R"(\(\s*(\d+)\s*\))"));
    const QRegularExpressionMatch match = size.match(declared);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Two nulls are equal, and a null never equals a non-null value, not even an empty string or zero.
// Two non-null values are compared by QVariant's own operator==.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

// Where the rowids of the origin tables go in a "SELECT ..." statement: right
// after the keyword, so that "SELECT *" keeps its meaning.
qsizetype selectListStart(const QString& sql)
{
    // Returns the offset just past "SELECT" and its spaces; for "SELECT * FROM t" that is 7.
    // Returns -1 when the text does not start with SELECT (for example a WITH clause), so no
    // rowids are added.
    static const QRegularExpression select(QStringLiteral(R"(^\s*SELECT\s+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = select.match(sql);
    if (!match.hasMatch())
        return -1;
    // With DISTINCT, extra rowid columns would make rows distinct that the query means to merge,
    // so such a statement gets no rowids.
    if (sql.mid(match.capturedEnd(), 8).startsWith(QLatin1String("DISTINCT"), Qt::CaseInsensitive))
        return -1;
    return match.capturedEnd();
}

// A NUL or another control character gets past the length checks of the
// schema (SQLite's length() stops at a NUL) and is cut or misread by every
// reader of the file, so such text is refused before it reaches the row.
// Tabs and line breaks are ordinary text in a note.
void refuseControlCharacters(const QVariant& value)
{
    // Numbers, dates and nulls are not checked; only string values can carry the characters.
    if (value.typeId() != QMetaType::QString)
        return;
    const QString& text = *static_cast<const QString*>(value.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Other_Control covers the C0 and C1 control ranges; of these, only tab, line feed and
        // carriage return are let through.
        if (c.category() != QChar::Other_Control || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        // The code is four-digit upper-case hex and the position is 1-based, so a NUL as the first
        // character is reported as "U+0000 at position 1".
        const QString code = QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        throw UserError(QStringLiteral("The text contains a control character (U+%1 at position %2) that "
                                       "cannot be stored. Remove it or type the text again.")
                            .arg(code)
                            .arg(i + 1));
    }
}

} // namespace

// ---------------------------------------------------------------------------

QVariant Dataset::CalcRow::value(const QString& fieldName) const
{
    // Reads through the dataset's fieldValue on this row's cells, so a calculation handler can
    // read lookup and other calculated fields as well as data fields.
    const Field& field = m_dataset.fieldByName(fieldName);
    return m_dataset.fieldValue(field, m_cells);
}

void Dataset::CalcRow::setValue(const QString& fieldName, const QVariant& value)
{
    // Only calculated cells can be written here. The cells are whichever row is being calculated,
    // either a held row or the edit buffer.
    const Field& field = m_dataset.fieldByName(fieldName);
    if (field.kind() != FieldKind::Calculated)
        throw UserError(QStringLiteral("Field '%1' is not a calculated field").arg(fieldName));
    m_cells[m_dataset.cellOf(field)] = value;
}

// ---------------------------------------------------------------------------

Dataset::Dataset(Connection& connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
{ }

Dataset::~Dataset() = default;

void Dataset::setSql(const QString& sql)
{
    // Only stores the text; the new statement is used at the next open(). The update table is left
    // as it was.
    m_sql = sql;
}

void Dataset::setTableName(const QString& table)
{
    // The table becomes both the whole query and the target of every change.
    m_sql = QStringLiteral("SELECT * FROM ") + table;
    m_updateTable = table;
}

void Dataset::setUpdateTable(const QString& table)
{
    // A closed dataset emits nothing, because canModify() is false for it anyway.
    if (table == m_updateTable)
        return;
    m_updateTable = table;
    // Whether the rows can be changed may have changed with it.
    if (isOpen())
        Q_EMIT stateChange();
}

void Dataset::setParameter(const QString& name, const QVariant& value)
{
    // A second call with the same name replaces the value. Every parameter is bound by name at
    // each open() and refresh().
    m_parameters.insert(name, value);
}

void Dataset::setMasterSource(DataSource* master, const QString& masterField, const QString& detailField)
{
    // Drops every connection from the old master to this dataset, so that master can no longer
    // reopen it.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterField = masterField;
    m_detailField = detailField;
    if (m_master) {
        // Both a data change and a reset of the master's rows reach masterChanged(). That method
        // reopens only when the key has really changed, so repeated notifications cost only a
        // comparison.
        connect(m_master, &DataSource::dataChange, this, [this](int) { masterChanged(); });
        connect(&m_master->dataset(), &Dataset::rowsReset, this, [this] { masterChanged(); });
    }
}

// Callers must check that m_master is set. The key is null when the master is closed or empty, or
// when the master has no field by that name.
QVariant Dataset::masterKey() const
{
    const Dataset& master = m_master->dataset();
    if (!master.isOpen() || master.isEmpty())
        return {};
    const Field* field = master.findField(m_masterField);
    return field ? field->value() : QVariant();
}

void Dataset::masterChanged()
{
    if (!isOpen())
        return;
    const QVariant key = masterKey();
    // A null key equals a null key, so a master that stays empty does not reopen the detail.
    if (sameValue(key, m_masterKeyUsed))
        return;
    // Runs from the master's notification, where nothing may escape.
    try {
        close();
        open();
    } catch (const UserError&) {
        // The detail stays closed, as after any failed opening; the master's
        // own operation has succeeded and is not undone.
    }
}

Field& Dataset::addField(std::unique_ptr<Field> field)
{
    if (isOpen())
        throw UserError(QStringLiteral("Cannot add fields to an open dataset"));
    // The first explicit field discards the fields built from the columns at an earlier open(), so
    // a dataset's fields are either all built from its columns or all added by hand.
    if (m_defaultFields) {
        m_fields.clear();
        m_defaultFields = false;
    }
    m_fields.push_back(std::move(field));
    return *m_fields.back();
}

Field& Dataset::addDataField(const QString& name, FieldType type, int size)
{
    // The index given is the current field count, so each field's index equals its position in
    // m_fields.
    return addField(std::make_unique<Field>(*this, fieldCount(), name, FieldKind::Data, type, size));
}

Field& Dataset::addLookupField(const QString& name, const Field::Lookup& lookup, int size)
{
    Field& field = addField(
        std::make_unique<Field>(*this, fieldCount(), name, FieldKind::Lookup, FieldType::Text, size));
    field.setLookup(lookup);
    return field;
}

Field& Dataset::addCalculatedField(const QString& name, FieldType type)
{
    return addField(std::make_unique<Field>(*this, fieldCount(), name, FieldKind::Calculated, type, 0));
}

Field* Dataset::findField(const QString& name) const
{
    // Names are compared case-insensitively, and with duplicate names the first field wins.
    for (const auto& field : m_fields) {
        if (field->name().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

Field& Dataset::fieldByName(const QString& name) const
{
    Field* field = findField(name);
    if (!field)
        throw UserError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    return *field;
}

int Dataset::fieldIndex(const QString& name) const
{
    const Field* field = findField(name);
    return field ? field->index() : -1;
}

bool Dataset::canModify() const
{
    // Besides an open dataset and a dataset not set read-only, changes need a table that can
    // receive them and a rowid cell for that table, as worked out by targetTable().
    return isOpen() && !m_readOnly && !targetTable().isEmpty() && targetRowidCell() >= 0;
}

QString Dataset::targetTable() const
{
    // With an update table set, the result is the matching entry of m_rowidTables in the
    // statement's own spelling. It is empty when the query reads no column of that table.
    if (!m_updateTable.isEmpty()) {
        for (const QString& table : m_rowidTables) {
            if (table.compare(m_updateTable, Qt::CaseInsensitive) == 0)
                return table;
        }
        return {};
    }
    // Without an update table, only a query over exactly one table can be changed; a join of two
    // tables gives an empty name, which makes the dataset read-only.
    return m_rowidTables.size() == 1 ? m_rowidTables.front() : QString();
}

int Dataset::targetRowidCell() const
{
    const QString table = targetTable();
    // Rowid cells follow the query's columns in the order of m_rowidTables. With 5 columns and the
    // target second of two tables, the cell is 5 + 1 = 6.
    for (size_t i = 0; i < m_rowidTables.size(); ++i) {
        if (m_rowidTables[i] == table)
            return int(m_columns.size() + i);
    }
    return -1;
}

void Dataset::requireChangeableRow() const
{
    // m_current is -1 whenever no row is visible, including when the filter hides every row.
    if (m_current < 0)
        throw UserError(
            QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
    if (!canModify())
        throw UserError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
}

void Dataset::requireOpen() const
{
    if (!isOpen())
        throw UserError(
            QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
}

// ---------------------------------------------------------------------------
// Opening and closing

void Dataset::open()
{
    // Opening an open dataset does nothing and runs no hooks.
    if (isOpen())
        return;
    if (m_events.beforeOpen)
        m_events.beforeOpen(*this);
    if (!m_connection.isOpen())
        throw UserError(QStringLiteral("%1: The database is not connected.").arg(objectName()));

    // The plan is computed once per statement text, and the statement it names is prepared once by
    // the connection and reused.
    const Plan& plan = planFor(m_sql);
    Statement* statement = &m_connection.cachedStatement(plan.readSql);
    m_readSql = plan.readSql;
    m_columns = plan.columns;
    m_rowidTables = plan.rowidTables;
    // Builds the fields and the field-to-cell map before binding. It throws when an added data
    // field matches no column.
    prepareColumns();

    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it)
        statement->bind(it.key(), it.value());
    // The master's current key is bound under the detail field's name and remembered, so
    // masterChanged() and refresh() can tell whether it has changed.
    if (m_master) {
        m_masterKeyUsed = masterKey();
        statement->bind(m_detailField, m_masterKeyUsed);
    }
    try {
        loadRows(*statement, int(m_rowidTables.size()));
    } catch (...) {
        statement->reset();
        m_cells.clear();
        m_order.clear();
        m_visible.clear();
        throw;
    }
    statement->reset();

    // Rows are loaded before the filter is applied, so m_visible is built from the full m_order.
    // The signals then say: all rows replaced, state changed, every field changed (-1).
    m_state = State::Browse;
    rebuildVisible();
    // The first visible row becomes current, or -1 when no row passes the filter.
    m_current = m_visible.empty() ? -1 : 0;
    Q_EMIT rowsReset();
    Q_EMIT stateChange();
    Q_EMIT dataChange(-1);
    if (m_events.afterOpen)
        m_events.afterOpen(*this);
}

const Dataset::Plan& Dataset::planFor(const QString& sql)
{
    // What a statement's columns are and where they come from is worked out
    // once per statement text, not at every reopening of the same query.
    const auto found = m_plans.find(sql);
    if (found != m_plans.end())
        return found->second;

    Plan plan;
    // Preparing the plain text gives the column metadata. columnTable() is empty for expression
    // and literal columns, and such columns add no table.
    Statement& plain = m_connection.cachedStatement(sql);
    for (int c = 0; c < plain.columnCount(); ++c) {
        Column column { plain.columnName(c), plain.columnTable(c), plain.columnOrigin(c),
                        plain.columnDeclaredType(c) };
        // Each origin table is listed once, in the order its first column appears.
        if (!column.table.isEmpty()
            && std::find(plan.rowidTables.begin(), plan.rowidTables.end(), column.table)
                == plan.rowidTables.end())
            plan.rowidTables.push_back(column.table);
        plan.columns.push_back(column);
    }
    plain.reset();

    // The same statement carrying the rowid of each table it reads, so a row
    // can be addressed in whichever table receives the changes.
    plan.readSql = sql;
    const qsizetype listStart = selectListStart(sql);
    if (!plan.rowidTables.empty() && listStart >= 0) {
        QString rowids;
        for (size_t i = 0; i < plan.rowidTables.size(); ++i)
            rowids += QStringLiteral("%1.rowid AS \"orvanta_rowid_%2\", ").arg(plan.rowidTables[i]).arg(i);
        QString augmented = sql;
        augmented.insert(listStart, rowids);
        try {
            // Preparing the changed text is the test of whether the table names can be used as
            // they stand; on success the prepared statement also stays cached for open().
            m_connection.cachedStatement(augmented);
            plan.readSql = augmented;
        } catch (const UserError&) {
            plan.rowidTables.clear(); // an alias or a view: the rows cannot be addressed
        }
    } else {
        // A statement that does not start with a plain SELECT, or that reads no table column,
        // carries no rowids, and its rows cannot be changed.
        plan.rowidTables.clear();
    }
    return m_plans.emplace(sql, std::move(plan)).first->second;
}

void Dataset::prepareColumns()
{
    // Fields built from the columns are rebuilt at each open, so they follow the current
    // statement's columns.
    if (m_fields.empty() || m_defaultFields) {
        m_fields.clear();
        m_defaultFields = true;
        for (const Column& column : m_columns) {
            bool rowidAlias = false;
            if (!column.table.isEmpty()) {
                int primaryKey = 0;
                const QByteArray table = column.table.toUtf8();
                const QByteArray origin = column.origin.toUtf8();
                // Asks SQLite whether the origin column is part of the primary key. The return
                // code is not checked, so on failure primaryKey stays 0 and the column is not
                // taken as a rowid alias.
                sqlite3_table_column_metadata(m_connection.handle(), nullptr, table.constData(),
                                              origin.constData(), nullptr, nullptr, nullptr, &primaryKey,
                                              nullptr);
                // A primary-key column with an INT... declaration is typed AutoIncrement. After an
                // insert, writeRow() fills such a still-null cell with the new rowid.
                rowidAlias
                    = primaryKey != 0 && column.declaredType.toUpper().startsWith(QLatin1String("INT"));
            }
            m_fields.push_back(std::make_unique<Field>(*this, fieldCount(), column.name, FieldKind::Data,
                                                       typeFromDeclaration(column.declaredType, rowidAlias),
                                                       sizeFromDeclaration(column.declaredType)));
        }
    }

    // With 4 columns, 1 rowid table and 2 calculated fields, the calculated cells are 5 and 6 and
    // the stride is 7.
    const int calcBase = int(m_columns.size() + m_rowidTables.size());
    int calcCount = 0;
    m_fieldCell.assign(m_fields.size(), -1);
    for (const auto& field : m_fields) {
        if (field->kind() == FieldKind::Calculated) {
            m_fieldCell[size_t(field->index())] = calcBase + calcCount++;
        } else if (field->kind() == FieldKind::Data) {
            // A data field is tied to the first column with its name, ignoring case. Lookup fields
            // keep cell -1 and are worked out on each read.
            auto column = std::find_if(m_columns.begin(), m_columns.end(), [&](const Column& c) {
                return c.name.compare(field->name(), Qt::CaseInsensitive) == 0;
            });
            if (column == m_columns.end())
                throw UserError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), field->name()));
            m_fieldCell[size_t(field->index())] = int(column - m_columns.begin());
        }
    }
    m_stride = calcBase + calcCount;
}

void Dataset::loadRows(Statement& statement, int skip)
{
    m_cells.clear();
    m_order.clear();
    const int columns = int(m_columns.size());
    // Cells of data fields typed as dates are collected once, so each row converts only those
    // cells.
    std::vector<std::pair<int, FieldType>> converted;
    bool hasCalc = false;
    for (const auto& field : m_fields) {
        if (field->kind() == FieldKind::Data
            && (field->type() == FieldType::DateTime || field->type() == FieldType::Date
                || field->type() == FieldType::Time))
            converted.emplace_back(cellOf(*field), field->type());
        hasCalc = hasCalc || field->kind() == FieldKind::Calculated;
    }

    while (statement.step()) {
        const size_t base = m_cells.size();
        m_cells.resize(base + size_t(m_stride));
        QVariant* row = &m_cells[base];
        // The rowid columns come first in the result. The row's other columns go to the first
        // cells and the rowids go after them: with skip 2, result columns 0 and 1 land in cells
        // columns and columns + 1.
        for (int c = 0; c < columns; ++c)
            row[c] = statement.columnValue(skip + c);
        for (int t = 0; t < skip; ++t)
            row[columns + t] = statement.columnValue(t);
        for (const auto& [cell, type] : converted)
            convertCell(row[cell], type);
        // The physical index is the row's offset divided by the stride, so held rows are numbered
        // 0, 1, 2 in the order they were read.
        m_order.push_back(int(base / size_t(m_stride)));
    }
    if (hasCalc) {
        // Calculated fields are computed once every row is held, in held order.
        for (const int physical : m_order)
            computeCalcFields(cellsOf(physical));
    }
}

namespace {

// "yyyy-MM-ddTHH:mm:ss" (or with a blank for the T), read directly: this runs
// for every call note each time the current contact changes.
QDateTime parseStamp(const QString& text)
{
    // Reads length decimal digits starting at from into value, and fails on any character that is
    // not 0-9.
    const auto number = [&](qsizetype from, qsizetype length, int& value) {
        value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Only exactly 19 characters take the fast path. Text with fractional seconds, a time zone or
    // other forms falls through to Qt's ISO parser.
    if (text.size() == 19 && text.at(4) == u'-' && text.at(7) == u'-'
        && (text.at(10) == u'T' || text.at(10) == u' ') && text.at(13) == u':' && text.at(16) == u':'
        && number(0, 4, year) && number(5, 2, month) && number(8, 2, day) && number(11, 2, hour)
        && number(14, 2, minute) && number(17, 2, second)) {
        const QDateTime moment(QDate(year, month, day), QTime(hour, minute, second));
        // Digits that make an impossible date or time, such as month 13, give an invalid moment,
        // and the ISO parser is tried instead.
        if (moment.isValid())
            return moment;
    }
    return QDateTime::fromString(text, Qt::ISODate);
}

} // namespace

void Dataset::convertCell(QVariant& cell, FieldType type) const
{
    // Only text is converted; null cells and values SQLite returned as numbers stay as read.
    if (cell.isNull() || cell.typeId() != QMetaType::QString)
        return;
    const QString text = cell.toString();
    const QDateTime moment = parseStamp(text);
    switch (type) {
    case FieldType::Date:
        // A date-only text fails the 19-character parse and is read by QDate::fromString. Text
        // that fits neither form leaves an invalid QDate in the cell.
        cell = moment.isValid() ? QVariant(moment.date()) : QVariant(QDate::fromString(text, Qt::ISODate));
        break;
    case FieldType::Time:
        cell = moment.isValid() ? QVariant(moment.time()) : QVariant(QTime::fromString(text, Qt::ISODate));
        break;
    default:
        // A DateTime field whose text cannot be parsed keeps the text.
        if (moment.isValid())
            cell = moment;
        break;
    }
}

void Dataset::computeCalcFields(QVariant* cells)
{
    // Without a handler, calculated cells stay null.
    if (!m_events.calcFields)
        return;
    CalcRow row(*this, cells);
    m_events.calcFields(row);
}

void Dataset::close()
{
    if (!isOpen())
        return;
    if (m_events.beforeClose)
        m_events.beforeClose(*this);
    // An open edit is dropped without posting and without the cancel hooks. The fields and cached
    // plans are kept for the next open().
    m_buffer.clear();
    m_bufferPhysical = -1;
    m_modified = false;
    m_cells.clear();
    m_order.clear();
    m_visible.clear();
    m_current = -1;
    m_state = State::Inactive;
    m_masterKeyUsed = QVariant();
    Q_EMIT rowsReset();
    Q_EMIT stateChange();
    if (m_events.afterClose)
        m_events.afterClose(*this);
}

// ---------------------------------------------------------------------------
// Rows and values

QVariant* Dataset::cellsOf(int physical)
{
    // A physical index times the stride gives the row's first cell. There is no bounds check.
    return &m_cells[size_t(physical) * size_t(m_stride)];
}

const QVariant* Dataset::cellsOf(int physical) const
{
    return &m_cells[size_t(physical) * size_t(m_stride)];
}

const QVariant* Dataset::rowCells(int row) const
{
    // row is a visible row number, and m_visible.at throws std::out_of_range for any other number.
    // The row being edited or inserted is read from the buffer, so readers see unposted values.
    const int physical = m_visible.at(size_t(row));
    if (physical == m_bufferPhysical && !m_buffer.empty())
        return m_buffer.data();
    return cellsOf(physical);
}

QVariant Dataset::fieldValue(const Field& field, const QVariant* cells) const
{
    if (field.kind() == FieldKind::Lookup)
        return lookupValue(field, cells);
    const int cell = cellOf(field);
    // A field with no cell, such as one whose column is absent, reads as null.
    return cell >= 0 ? cells[cell] : QVariant();
}

QVariant Dataset::lookupValue(const Field& field, const QVariant* cells) const
{
    const Field::Lookup& lookup = field.lookup();
    const Field* key = findField(lookup.keyField);
    // A missing key field, a missing or closed other dataset, or a null key gives null.
    if (!key || !lookup.dataset || !lookup.dataset->isOpen())
        return {};
    const QVariant keyValue = fieldValue(*key, cells);
    if (keyValue.isNull())
        return {};
    const Dataset& other = *lookup.dataset;
    const int otherKey = other.fieldIndex(lookup.lookupKeyField);
    const int otherResult = other.fieldIndex(lookup.resultField);
    if (otherKey < 0 || otherResult < 0)
        return {};
    // Scans the other dataset's rows in order and returns the result field of the first row whose
    // key compares equal, so with duplicate keys the earliest row wins.
    for (int row = 0; row < other.recordCount(); ++row) {
        if (sameValue(other.value(row, otherKey), keyValue))
            return other.value(row, otherResult);
    }
    return {};
}

QVariant Dataset::value(int row, int fieldIndex) const
{
    // A row outside 0..recordCount()-1 gives null instead of throwing.
    if (row < 0 || row >= recordCount())
        return {};
    return fieldValue(fieldAt(fieldIndex), rowCells(row));
}

QString Dataset::displayText(int row, int fieldIndex) const
{
    return fieldAt(fieldIndex).displayText(value(row, fieldIndex));
}

QVariant Dataset::currentFieldValue(const Field& field) const
{
    if (m_current < 0 || m_current >= recordCount())
        return {};
    return fieldValue(field, rowCells(m_current));
}

void Dataset::setFieldValue(Field& field, const QVariant& value)
{
    requireOpen();
    if (field.kind() == FieldKind::Calculated)
        throw UserError(QStringLiteral("Field '%1' cannot be modified").arg(field.label()));
    // Control characters are refused before editing starts, so a refused value does not put the
    // dataset into Edit.
    refuseControlCharacters(value);
    if (!isEditing()) {
        if (m_current < 0)
            throw UserError(
                QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
        // A browse-mode write starts an edit, which needs a current row and a dataset that can be
        // changed.
        edit();
    }
    if (field.kind() == FieldKind::Lookup) {
        // Choosing a shown value stores the key of the row that shows it.
        const Field::Lookup& lookup = field.lookup();
        Field& key = fieldByName(lookup.keyField);
        // An empty or null choice clears the key field.
        if (value.isNull() || value.toString().isEmpty()) {
            setFieldValue(key, QVariant());
            return;
        }
        const Dataset* other = lookup.dataset;
        const int otherKey = other ? other->fieldIndex(lookup.lookupKeyField) : -1;
        const int otherResult = other ? other->fieldIndex(lookup.resultField) : -1;
        // The first row whose result text equals the value exactly (case-sensitive) supplies the
        // key, which is set through the key's own field. Both fields are then reported as changed.
        for (int row = 0; other && otherKey >= 0 && otherResult >= 0 && row < other->recordCount(); ++row) {
            if (other->value(row, otherResult).toString() == value.toString()) {
                setFieldValue(key, other->value(row, otherKey));
                Q_EMIT dataChange(field.index());
                return;
            }
        }
        // An unknown value leaves the key as it was, but any edit begun above stays open.
        throw UserError(
            QStringLiteral("'%1' is not a valid value for field '%2'").arg(value.toString(), field.label()));
    }
    QVariant& cell = m_buffer[size_t(cellOf(field))];
    // An equal value of another type still replaces the cell, so a typed value replaces text read
    // from the file.
    if (sameValue(cell, value) && cell.typeId() == value.typeId())
        return;
    cell = value;
    m_modified = true;
    // Calculated cells are recomputed on the buffer after every change, so the user sees them
    // before posting.
    computeCalcFields(m_buffer.data());
    Q_EMIT rowChanged(m_current);
    Q_EMIT dataChange(field.index());
}

// ---------------------------------------------------------------------------
// Navigation

void Dataset::setCurrent(int row, bool notify)
{
    // Clamps to the visible rows: with 3 rows, 5 becomes 2 and -1 becomes 0. With no rows, the
    // current row is -1.
    if (m_visible.empty())
        row = -1;
    else
        row = std::clamp(row, 0, recordCount() - 1);
    if (row == m_current && !notify)
        return;
    const bool moved = row != m_current;
    m_current = row;
    // Signals and afterScroll fire only when the current row really changes.
    if (moved) {
        Q_EMIT currentRowChanged(row);
        Q_EMIT dataChange(-1);
        if (m_events.afterScroll)
            m_events.afterScroll(*this);
    }
}

void Dataset::first()
{
    moveTo(0);
}

void Dataset::last()
{
    // On an empty dataset this asks for row -1, and setCurrent() keeps the current row at -1.
    moveTo(recordCount() - 1);
}

void Dataset::next()
{
    moveTo(m_current + 1);
}

void Dataset::prior()
{
    moveTo(m_current - 1);
}

void Dataset::moveTo(int row)
{
    requireOpen();
    // Any open edit is posted or dropped first, and a failing post stops the move.
    checkBrowseMode();
    setCurrent(row, false);
}

bool Dataset::locate(const QString& fieldName, const QVariant& value)
{
    requireOpen();
    const int index = fieldByName(fieldName).index();
    // Compares through value(), so lookup and calculated fields can be searched too. The first
    // match becomes current; with no match the current row stays.
    for (int row = 0; row < recordCount(); ++row) {
        if (sameValue(this->value(row, index), value)) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Changes

void Dataset::newRow(int position)
{
    requireOpen();
    checkBrowseMode();
    if (!canModify())
        throw UserError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    if (m_events.beforeInsert)
        m_events.beforeInsert(*this);

    // The new row's cells go at the end of m_cells. The held copy stays null until post() copies
    // the buffer into it.
    const int physical = int(m_cells.size() / size_t(m_stride));
    m_cells.resize(m_cells.size() + size_t(m_stride));
    m_buffer.assign(size_t(m_stride), QVariant());
    m_bufferPhysical = physical;
    if (m_master) {
        // A detail row starts with the master's key in its detail field, if that field is a data
        // field.
        if (const Field* field = findField(m_detailField); field && field->kind() == FieldKind::Data)
            m_buffer[size_t(cellOf(*field))] = masterKey();
    }
    computeCalcFields(m_buffer.data());

    // position may run from 0 to recordCount(); recordCount() itself means after the last row.
    position = std::clamp(position, 0, recordCount());
    // In m_order the new row goes before the physical row now at that visible position, keeping
    // both lists in the same order. With visible [4, 7, 9] and position 1, it goes before 7.
    const auto orderAt = m_current >= 0 && position < recordCount()
        ? std::find(m_order.begin(), m_order.end(), m_visible[size_t(position)])
        : m_order.end();
    m_order.insert(orderAt, physical);
    m_visible.insert(m_visible.begin() + position, physical);
    m_current = position;
    // A new row counts as unmodified until a value is set. checkBrowseMode() therefore drops an
    // untouched new row instead of storing it.
    m_modified = false;
    m_state = State::Insert;
    Q_EMIT rowInserted(position);
    Q_EMIT currentRowChanged(position);
    Q_EMIT stateChange();
    if (m_events.afterInsert)
        m_events.afterInsert(*this);
    Q_EMIT dataChange(-1);
}

void Dataset::insert()
{
    // Inserts before the current row, or at the top of an empty dataset.
    newRow(m_current < 0 ? 0 : m_current);
}

void Dataset::append()
{
    newRow(recordCount());
}

void Dataset::edit()
{
    requireOpen();
    if (isEditing())
        return;
    requireChangeableRow();
    if (m_events.beforeEdit)
        m_events.beforeEdit(*this);
    // The whole stride is copied, rowids and calculated cells included, so writeRow() can find the
    // rowid and compare against the held original.
    m_bufferPhysical = m_visible[size_t(m_current)];
    const QVariant* cells = cellsOf(m_bufferPhysical);
    m_buffer.assign(cells, cells + m_stride);
    m_modified = false;
    m_state = State::Edit;
    Q_EMIT stateChange();
    if (m_events.afterEdit)
        m_events.afterEdit(*this);
}

void Dataset::post()
{
    if (!isEditing())
        return;
    if (m_events.beforePost)
        m_events.beforePost(*this);
    for (const auto& field : m_fields) {
        // Only data fields are checked, and an empty string counts as missing.
        if (field->isRequired() && field->kind() == FieldKind::Data) {
            const QVariant value = m_buffer[size_t(cellOf(*field))];
            if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                throw UserError(QStringLiteral("Field '%1' must have a value").arg(field->label()));
        }
    }
    // If writing throws, the dataset stays in Insert or Edit with the buffer intact, so the user
    // can correct the values or cancel.
    writeRow();

    const bool wasInsert = m_state == State::Insert;
    // The buffer, including a new rowid, replaces the held row.
    std::copy(m_buffer.begin(), m_buffer.end(), cellsOf(m_bufferPhysical));
    leaveEditing();
    // A stored new row moves to the end of the rows. Row numbers after its old place shift, so a
    // full reset is reported instead of a single changed row.
    if (wasInsert && moveCurrentRowToEnd()) {
        Q_EMIT rowsReset();
        Q_EMIT currentRowChanged(m_current);
    } else {
        Q_EMIT rowChanged(m_current);
    }
    Q_EMIT stateChange();
    Q_EMIT dataChange(-1);
    if (m_events.afterPost)
        m_events.afterPost(*this);
}

bool Dataset::moveCurrentRowToEnd()
{
    // A row already last, or no current row, stays where it is.
    if (m_current < 0 || m_current >= recordCount() - 1)
        return false;
    const int physical = m_visible[size_t(m_current)];
    m_visible.erase(m_visible.begin() + m_current);
    m_visible.push_back(physical);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), physical), m_order.end());
    m_order.push_back(physical);
    m_current = recordCount() - 1;
    return true;
}

void Dataset::requireWritableFile() const
{
    if (m_connection.isReadOnly())
        throw UserError(QStringLiteral("The database file is open read-only (the file or its folder cannot "
                                       "be written), so the change cannot be saved."));
}

void Dataset::requireOneRowChanged() const
{
    // sqlite3_changes() gives the rows changed by the connection's latest INSERT, UPDATE or
    // DELETE. 0 means the rowid or the guarding values matched nothing.
    if (sqlite3_changes(m_connection.handle()) != 1)
        throw UserError(QStringLiteral("The record was changed or deleted by another program."));
}

void Dataset::writeRow()
{
    const QString table = targetTable();
    const int rowidCell = targetRowidCell();
    if (table.isEmpty() || rowidCell < 0)
        throw UserError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    requireWritableFile();

    struct Change
    {
        QString column;
        QVariant value;
        QVariant original;
        // Dates are read back converted, so their stored text cannot be
        // matched; such a column is guarded by the rowid alone.
        bool matchOriginal;
    };
    // Only an edit has an original to compare with; for an insert, original is null.
    const QVariant* original = m_state == State::Edit ? cellsOf(m_bufferPhysical) : nullptr;
    std::vector<Change> changes;
    std::vector<int> keyCells;
    for (const auto& field : m_fields) {
        if (field->kind() != FieldKind::Data)
            continue;
        const int cell = cellOf(*field);
        const Column& column = m_columns[size_t(cell)];
        // Only columns read from the target table's own columns are written; expression columns
        // and other tables' columns are skipped.
        if (column.table != table || column.origin.isEmpty())
            continue;
        // Key cells are collected before unchanged cells are skipped, so a null AutoIncrement cell
        // gets the rowid after an insert.
        if (field->type() == FieldType::AutoIncrement)
            keyCells.push_back(cell);
        const QVariant& value = m_buffer[size_t(cell)];
        // An edit writes only the columns that differ from what was read. An insert leaves out
        // null cells, so the table's defaults apply to them.
        if (original ? sameValue(original[cell], value) : value.isNull())
            continue;
        const bool isDate = field->type() == FieldType::DateTime || field->type() == FieldType::Date
            || field->type() == FieldType::Time;
        changes.push_back({ column.origin, value, original ? original[cell] : QVariant(), !isDate });
    }

    if (m_state == State::Insert) {
        QString sql;
        if (changes.empty()) {
            // A new row with nothing set is stored with every column at its default.
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        } else {
            QStringList names;
            QStringList marks;
            for (const Change& change : changes) {
                names.append(change.column);
                marks.append(QStringLiteral("?"));
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        }
        // Each distinct set of columns forms its own statement text, and each is prepared once and
        // cached.
        Statement& statement = m_connection.cachedStatement(sql);
        for (size_t i = 0; i < changes.size(); ++i)
            statement.bind(int(i) + 1, changes[i].value);
        statement.run();
        // The key is known as soon as the row is stored.
        const qint64 rowid = m_connection.lastInsertRowId();
        m_buffer[size_t(rowidCell)] = rowid;
        for (const int cell : keyCells) {
            if (m_buffer[size_t(cell)].isNull())
                m_buffer[size_t(cell)] = rowid;
        }
        return;
    }

    // An edit that changed no stored column writes nothing, and no one-row check runs.
    if (changes.empty())
        return;
    // The row is written only while each changed column still holds what was
    // read, so another program's change or delete of the same row is reported
    // instead of being overwritten or losing the user's text.
    QStringList assignments;
    QString conditions;
    for (const Change& change : changes) {
        assignments.append(change.column + QStringLiteral(" = ?"));
        // IS, unlike =, lets a null original match a stored null. Changing Name and Phone gives
        // "UPDATE t SET Name = ?, Phone = ? WHERE rowid = ? AND Name IS ? AND Phone IS ?".
        if (change.matchOriginal)
            conditions += QStringLiteral(" AND %1 IS ?").arg(change.column);
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                            .arg(table, assignments.join(QLatin1String(", ")), conditions);
    Statement& statement = m_connection.cachedStatement(sql);
    int position = 1;
    for (const Change& change : changes)
        statement.bind(position++, change.value);
    // The bind order follows the text: the new values, then the rowid, then the originals of the
    // guarded columns.
    statement.bind(position++, m_buffer[size_t(rowidCell)]);
    for (const Change& change : changes) {
        if (change.matchOriginal)
            statement.bind(position++, change.original);
    }
    statement.run();
    requireOneRowChanged();
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (m_events.beforeCancel)
        m_events.beforeCancel(*this);
    const bool wasInsert = m_state == State::Insert;
    const int physical = m_bufferPhysical;
    // The buffer is dropped before any signal, so readers see the held values again.
    leaveEditing();
    if (wasInsert) {
        // A cancelled new row leaves m_order and m_visible, but its cells stay allocated in
        // m_cells.
        dropCurrentRow(physical);
    } else {
        Q_EMIT rowChanged(m_current);
    }
    Q_EMIT stateChange();
    Q_EMIT dataChange(-1);
    if (m_events.afterCancel)
        m_events.afterCancel(*this);
}

void Dataset::remove()
{
    requireOpen();
    // Removing a row that is not yet stored is the same as cancelling it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    requireChangeableRow();
    if (m_events.beforeDelete)
        m_events.beforeDelete(*this);

    requireWritableFile();
    const int physical = m_visible[size_t(m_current)];
    Statement& statement
        = m_connection.cachedStatement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(targetTable()));
    // The rowid comes from the held row, not from the edit buffer.
    statement.bind(1, cellsOf(physical)[targetRowidCell()]);
    statement.run();
    // If no row was deleted, this throws and the row and any edit stay as they were.
    requireOneRowChanged();

    if (m_state == State::Edit) {
        leaveEditing();
        Q_EMIT stateChange();
    }
    dropCurrentRow(physical);
    Q_EMIT dataChange(-1);
    if (m_events.afterDelete)
        m_events.afterDelete(*this);
}

void Dataset::leaveEditing()
{
    m_buffer.clear();
    m_bufferPhysical = -1;
    m_modified = false;
    m_state = State::Browse;
}

// The next row moves up into the same number, and removing the last row makes the one before it
// current. With rows [a, b, c] and b current, c becomes row 1.
void Dataset::dropCurrentRow(int physical)
{
    const int row = m_current;
    m_order.erase(std::remove(m_order.begin(), m_order.end(), physical), m_order.end());
    m_visible.erase(m_visible.begin() + row);
    Q_EMIT rowRemoved(row);
    m_current = m_visible.empty() ? -1 : std::clamp(row, 0, recordCount() - 1);
    Q_EMIT currentRowChanged(m_current);
}

void Dataset::checkBrowseMode()
{
    if (!isEditing())
        return;
    // A changed edit is posted and an unchanged one dropped. A failing post throws and stops the
    // caller.
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::refresh()
{
    requireOpen();
    checkBrowseMode();

    // The current row is found again by its rowid; failing that, the position.
    const int keyCell
        = targetRowidCell() >= 0 ? targetRowidCell() : (m_rowidTables.empty() ? -1 : int(m_columns.size()));
    // The key is read before reloading, from the buffer or the held row.
    const QVariant key = (m_current >= 0 && keyCell >= 0) ? rowCells(m_current)[keyCell] : QVariant();
    const int oldRow = m_current;

    Statement& statement = m_connection.cachedStatement(m_readSql);
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it)
        statement.bind(it.key(), it.value());
    // The master key bound here is the one used at open(), not the master's current key.
    if (m_master)
        statement.bind(m_detailField, m_masterKeyUsed);

    // The old rows are kept aside and put back if reading fails, so a failed refresh leaves the
    // dataset as it was.
    std::vector<QVariant> cells = std::move(m_cells);
    std::vector<int> order = std::move(m_order);
    try {
        loadRows(statement, int(m_rowidTables.size()));
    } catch (...) {
        statement.reset();
        m_cells = std::move(cells);
        m_order = std::move(order);
        throw;
    }
    statement.reset();
    rebuildVisible();

    int row = -1;
    // The row with the same rowid becomes current again. Failing that, the old row number is kept,
    // clamped to the rows now visible.
    if (!key.isNull()) {
        for (size_t i = 0; i < m_visible.size(); ++i) {
            if (sameValue(cellsOf(m_visible[i])[keyCell], key)) {
                row = int(i);
                break;
            }
        }
    }
    if (row < 0)
        row = m_visible.empty() ? -1 : std::clamp(oldRow, 0, recordCount() - 1);
    m_current = row;
    Q_EMIT rowsReset();
    Q_EMIT dataChange(-1);
    if (m_events.afterRefresh)
        m_events.afterRefresh(*this);
}

// ---------------------------------------------------------------------------
// Filter

void Dataset::setFilter(const QString& expression)
{
    // Accepts only "<field> LIKE '<text>'", with '*' as the wildcard at either end; '%' is plain
    // text. "Name LIKE 'Sm*'" matches names that start with "Sm", ignoring case. The greedy
    // capture keeps inner quotes, so 'O'Brien' gives O'Brien.
    static const QRegularExpression like(
        QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s+LIKE\s+'(.*)'\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    int field = -1;
    QString needle;
    bool anchorStart = true;
    bool anchorEnd = true;
    // An empty or blank expression clears the filter field, so every row is shown.
    if (!expression.trimmed().isEmpty()) {
        const QRegularExpressionMatch match = like.match(expression);
        if (!match.hasMatch())
            throw UserError(
                QStringLiteral("%1: Invalid filter expression: %2").arg(objectName(), expression));
        field = fieldIndex(match.captured(1));
        if (field < 0)
            throw UserError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), match.captured(1)));
        // Only the wildcards at the two ends are wildcards: whatever the user
        // typed between them, quotes and asterisks included, is plain text.
        needle = match.captured(2);
        if (needle.startsWith(QLatin1Char('*'))) {
            anchorStart = false;
            needle.remove(0, 1);
        }
        if (needle.endsWith(QLatin1Char('*'))) {
            anchorEnd = false;
            needle.chop(1);
        }
    }
    // The filter is stored even while filtering is off, and it takes effect once filtering is on.
    // Applying it makes the first visible row current.
    m_filter = expression;
    m_filterField = field;
    m_filterNeedle = needle;
    m_filterAnchorStart = anchorStart;
    m_filterAnchorEnd = anchorEnd;
    if (m_filtered && isOpen()) {
        checkBrowseMode();
        rebuildVisible();
        m_current = m_visible.empty() ? -1 : 0;
        Q_EMIT rowsReset();
        Q_EMIT dataChange(-1);
    }
}

void Dataset::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    // A closed dataset only records the flag; open() applies the filter.
    if (!isOpen())
        return;
    checkBrowseMode();
    rebuildVisible();
    m_current = m_visible.empty() ? -1 : 0;
    Q_EMIT rowsReset();
    Q_EMIT dataChange(-1);
}

bool Dataset::matchesFilter(const QVariant* cells) const
{
    // A data field's text is read in place, not copied: this runs for every
    // held row at each keystroke of the fast search.
    const Field& field = fieldAt(m_filterField);
    QVariant looked;
    const QVariant* value = &looked;
    if (field.kind() == FieldKind::Data)
        value = &cells[cellOf(field)];
    else
        looked = fieldValue(field, cells);
    // A null value matches only a pattern that starts with '*' and has nothing else to match: '*'
    // and '**' match null, but '' does not.
    if (value->isNull())
        return m_filterNeedle.isEmpty() && !m_filterAnchorStart;
    QString converted;
    // Non-text values, such as numbers or dates, are converted to text for the comparison.
    const QString& text = value->typeId() == QMetaType::QString
        ? *static_cast<const QString*>(value->constData())
        : (converted = value->toString());
    if (m_filterAnchorStart && m_filterAnchorEnd)
        return text.compare(m_filterNeedle, Qt::CaseInsensitive) == 0;
    if (m_filterAnchorStart)
        return text.startsWith(m_filterNeedle, Qt::CaseInsensitive);
    if (m_filterAnchorEnd)
        return text.endsWith(m_filterNeedle, Qt::CaseInsensitive);
    return text.contains(m_filterNeedle, Qt::CaseInsensitive);
}

void Dataset::rebuildVisible()
{
    // With no filter in force, every held row is visible in held order; otherwise the visible rows
    // keep the order of m_order.
    if (!m_filtered || m_filterField < 0) {
        m_visible = m_order;
        return;
    }
    m_visible.clear();
    for (const int physical : m_order) {
        if (matchesFilter(cellsOf(physical)))
            m_visible.push_back(physical);
    }
}
