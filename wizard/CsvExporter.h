#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <vector>

class QIODevice;
struct sqlite3;

// One row of ClientParamReport as the export reads it. The texts are UTF-8
// and valid only during the call that hands the row over.
struct ExportRowView
{
    qint64 client = 0;
    QByteArrayView name;
    QByteArrayView phone;
    QByteArrayView field;
    QByteArrayView value;
};

// Where the export's data comes from: the column list (ExportParams) and the
// rows (ClientParamReport). Throws WizardError when the data cannot be read.
class ExportSource
{
public:
    virtual ~ExportSource() = default;
    // The field names of the value columns, in column order, UTF-8.
    virtual std::vector<QByteArray> columns() = 0;
    // How many contact lines to expect, for the progress; 0 when unknown.
    virtual qint64 expectedContacts() = 0;
    // Hands every row over in order until visit returns false.
    virtual void readRows(const std::function<bool(const ExportRowView&)>& visit) = 0;
};

// The views of the database on the wizard's connection, read with plain
// SQLite calls: a million rows go through without a copy each.
class SqliteExportSource final : public ExportSource
{
public:
    explicit SqliteExportSource(sqlite3* db)
        : m_db(db)
    { }
    std::vector<QByteArray> columns() override;
    qint64 expectedContacts() override;
    void readRows(const std::function<bool(const ExportRowView&)>& visit) override;

private:
    sqlite3* m_db;
};

struct CsvOptions
{
    // For spreadsheet programs: a UTF-8 byte-order mark first, and a cell a
    // spreadsheet would read as a formula written as text.
    bool forSpreadsheet = false;
};

// Writes the export file: a header "Name;Phone;" and the field names, then
// one line per contact (one run of rows of one contact key) with its name,
// its phone and one cell per column, every cell ending with ";" and every
// line with CR LF, in UTF-8. A value goes into the column of its field
// whatever order its rows come in; two values for one column share the cell,
// one per line. A cell holding ";", a double quote, CR or LF is written in
// double quotes with inner quotes doubled, so no value can shift a column or
// split a line. A plain class over a QIODevice, usable without any window.
class CsvExporter
{
public:
    // Told the number of contact lines written so far; false stops the export.
    using Progress = std::function<bool(qint64 contacts)>;

    enum class Result
    {
        Written,
        Stopped
    };

    CsvExporter(ExportSource& source, CsvOptions options = {});

    // Throws WizardError when the source fails or the device refuses bytes.
    Result write(QIODevice& device, const Progress& progress = {});

private:
    ExportSource& m_source;
    CsvOptions m_options;
};
