/*
 * Writes contacts from an SQLite database as semicolon-separated text. SqliteExportSource runs
 * prepared statements through Query for the header columns, a contact count and the rows, each row
 * holding a client id, name, phone, a field name and a value. CsvExporter::write writes a header
 * line, then gathers consecutive rows with the same client into one ContactLine and writes it when
 * the client changes, so rows of one client must arrive together. LineWriter quotes cells and
 * buffers them, passing the text to the device once it reaches 65536 bytes at a line end. Progress
 * is reported every 256 contacts and can stop the export.
 */
#include "CsvExporter.h"

#include "WizardError.h"
#include "WizardStatements.h"

#include <QHash>
#include <QIODevice>
#include <sqlite3.h>

namespace {

// The size is checked only after a whole line, so the buffer can grow past it by one line; the
// reserve adds 4096 bytes for that.
constexpr qsizetype kFlushSize = 1 << 16;
constexpr qint64 kProgressEvery = 256;

// A NULL column gives a null view, written as an empty cell. The view points into SQLite's own
// memory and is only valid until the statement steps again.
QByteArrayView columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(statement, column)) : QByteArrayView();
}

// A prepared statement for the length of one read.
class Query
{
public:
    Query(sqlite3* db, const QString& sql)
        : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        // On failure the constructor throws WizardError carrying the connection's error message.
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            fail();
    }
    ~Query() { sqlite3_finalize(m_statement); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Returns true for each row and false once the statement is done; any other result code
    // throws.
    bool next()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    sqlite3_stmt* statement() const { return m_statement; }

private:
    [[noreturn]] void fail() const { throw WizardError(QString::fromUtf8(sqlite3_errmsg(m_db))); }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

bool needsQuotes(QByteArrayView text)
{
    for (const char c : text) {
        // The semicolon is the cell separator; quotes and line breaks inside a cell also need the
        // cell quoted.
        if (c == ';' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

// The characters that make a spreadsheet read a cell as a formula.
bool looksLikeFormula(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    const char first = text.front();
    return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

class LineWriter
{
public:
    LineWriter(QIODevice& device, const CsvOptions& options)
        : m_device(device)
        , m_options(options)
    {
        m_buffer.reserve(kFlushSize + 4096);
        // In spreadsheet mode the output starts with the UTF-8 byte order mark.
        if (m_options.forSpreadsheet)
            m_buffer.append("\xEF\xBB\xBF");
    }

    void cell(QByteArrayView text)
    {
        // A leading apostrophe is what spreadsheet programs take as "this is
        // text"; the quotes keep it together with the rest of the cell.
        const bool formula = m_options.forSpreadsheet && looksLikeFormula(text);
        // In spreadsheet mode =1+2 becomes "'=1+2"; in either mode a"b becomes "a""b", with each
        // inner quote doubled.
        if (formula || needsQuotes(text)) {
            m_buffer.append('"');
            if (formula)
                m_buffer.append('\'');
            for (const char c : text) {
                if (c == '"')
                    m_buffer.append('"');
                m_buffer.append(c);
            }
            m_buffer.append('"');
        } else {
            m_buffer.append(text);
        }
        // Every cell, the last on a line included, is followed by a semicolon.
        m_buffer.append(';');
    }

    void endLine()
    {
        m_buffer.append("\r\n", 2);
        if (m_buffer.size() >= kFlushSize)
            flush();
    }

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        // A short write throws with the device's error, leaving the buffer as it was.
        if (m_device.write(m_buffer) != m_buffer.size())
            throw WizardError(m_device.errorString());
        m_buffer.resize(0);
    }

private:
    QIODevice& m_device;
    const CsvOptions& m_options;
    QByteArray m_buffer;
};

// The line of the contact being read: its name, phone and one cell per column.
class ContactLine
{
public:
    explicit ContactLine(const std::vector<QByteArray>& columns)
        : m_cells(columns.size())
        , m_filled(columns.size(), false)
    {
        // Columns that share a name collect their indexes in header order under that one name.
        for (size_t i = 0; i < columns.size(); ++i)
            m_columnsByName[columns[i]].push_back(int(i));
    }

    bool isOpen() const { return m_open; }
    qint64 client() const { return m_client; }

    // Name and phone are copied because the row's views are only valid until the next row is read.
    // Clearing the filled flags is enough to reset the cells, since writeTo writes unfilled cells
    // as empty.
    void start(const ExportRowView& row)
    {
        m_open = true;
        m_client = row.client;
        assign(m_name, row.name);
        assign(m_phone, row.phone);
        std::fill(m_filled.begin(), m_filled.end(), false);
    }

    void place(const ExportRowView& row)
    {
        const auto found
            = m_columnsByName.constFind(QByteArray::fromRawData(row.field.data(), row.field.size()));
        if (found == m_columnsByName.cend())
            return;
        // Two field types may share a name: the first free column of that
        // name takes the value, the last one gathers any further values.
        const std::vector<int>& candidates = *found;
        for (const int column : candidates) {
            if (!m_filled[size_t(column)]) {
                assign(m_cells[size_t(column)], row.value);
                m_filled[size_t(column)] = true;
                return;
            }
        }
        // Example with two columns named Email and three Email values: the first goes to column 0,
        // the second to column 1, and the third is added to column 1 after a newline, which later
        // makes that cell quoted.
        QByteArray& cell = m_cells[size_t(candidates.back())];
        cell.append('\n');
        cell.append(row.value);
    }

    void writeTo(LineWriter& writer)
    {
        writer.cell(m_name);
        writer.cell(m_phone);
        for (size_t i = 0; i < m_cells.size(); ++i)
            writer.cell(m_filled[i] ? QByteArrayView(m_cells[i]) : QByteArrayView());
        writer.endLine();
        m_open = false;
    }

private:
    static void assign(QByteArray& target, QByteArrayView text)
    {
        target.resize(0);
        target.append(text);
    }

    QHash<QByteArray, std::vector<int>> m_columnsByName;
    std::vector<QByteArray> m_cells;
    std::vector<bool> m_filled;
    QByteArray m_name;
    QByteArray m_phone;
    qint64 m_client = 0;
    bool m_open = false;
};

} // namespace

std::vector<QByteArray> SqliteExportSource::columns()
{
    Query query(m_db, WizardStatements::kExportColumns);
    std::vector<QByteArray> result;
    while (query.next())
        result.emplace_back(columnText(query.statement(), 0).toByteArray());
    return result;
}

qint64 SqliteExportSource::expectedContacts()
{
    Query query(m_db, WizardStatements::kExportContactCount);
    // With no result row the count is 0.
    return query.next() ? sqlite3_column_int64(query.statement(), 0) : 0;
}

void SqliteExportSource::readRows(const std::function<bool(const ExportRowView&)>& visit)
{
    Query query(m_db, WizardStatements::kExportRows);
    sqlite3_stmt* statement = query.statement();
    while (query.next()) {
        // Columns 0 to 4 fill ExportRowView's members in declaration order, so the statement's
        // column order must match it.
        const ExportRowView row { sqlite3_column_int64(statement, 0), columnText(statement, 1),
                                  columnText(statement, 2), columnText(statement, 3),
                                  columnText(statement, 4) };
        // When visit returns false reading stops at once, and the Query destructor finalizes the
        // statement.
        if (!visit(row))
            return;
    }
}

CsvExporter::CsvExporter(ExportSource& source, CsvOptions options)
    : m_source(source)
    , m_options(options)
{ }

CsvExporter::Result CsvExporter::write(QIODevice& device, const Progress& progress)
{
    const std::vector<QByteArray> columns = m_source.columns();
    LineWriter writer(device, m_options);
    writer.cell("Name");
    writer.cell("Phone");
    for (const QByteArray& column : columns)
        writer.cell(column);
    writer.endLine();

    ContactLine line(columns);
    qint64 written = 0;
    bool stopped = false;
    m_source.readRows([&](const ExportRowView& row) {
        // A new client, or the very first row, closes the line being built and starts another from
        // this row.
        if (!line.isOpen() || row.client != line.client()) {
            if (line.isOpen()) {
                line.writeTo(writer);
                ++written;
                // After every 256th contact written the callback may return false. The export then
                // ends as Stopped without writing the open contact or flushing the buffer.
                if (progress && written % kProgressEvery == 0 && !progress(written)) {
                    stopped = true;
                    return false;
                }
            }
            line.start(row);
        }
        line.place(row);
        return true;
    });
    if (stopped)
        return Result::Stopped;
    // The last contact has no following client to close it, so it is written here.
    if (line.isOpen()) {
        line.writeTo(writer);
        ++written;
    }
    writer.flush();
    // A final report gives the total number of contacts; its return value is ignored.
    if (progress)
        progress(written);
    return Result::Written;
}
