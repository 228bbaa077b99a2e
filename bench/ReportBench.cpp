/*
 * Builds its own database, then times the report's three steps in the order each feeds the next.
 * fillDatabase fills a fresh file in a temporary folder, runReportBench opens it under the named
 * Qt SQL connection, and readReportRows reads the rows. The rows are then laid out into pages, and
 * the pages are painted to a PDF. Plain SQLite reads the same view as a baseline. Each figure is
 * the median of kRuns runs.
 */
#include "ReportBench.h"

#include "ReportLayout.h"
#include "ReportPainter.h"
#include "ReportRows.h"
#include "Schema.h"
#include "TQRListForm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

// This is the number of field types each contact gets a value for. The ReportParams insert below
// picks the same five types with its literal 5, so the two must change together.
constexpr int kFields = 5;
constexpr int kRuns = 3;
const QString kConnection = QStringLiteral("report-bench");

// Times every run, the first included, and returns the middle time after sorting. With three runs
// of 12, 9 and 30 ms, the result is 12.
double medianMs(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void show(const char* name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

void exec(sqlite3* db, const char* sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Contacts with a value for each of the first kFields field types, all picked.
void fillDatabase(const QString& path, int contacts)
{
    Schema::createFile(path);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    exec(db, "BEGIN");
    sqlite3_stmt* contact = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Customers (Client, Phone) VALUES (?, ?)", -1, &contact, nullptr);
    sqlite3_stmt* value = nullptr;
    // A single step of this statement writes the bound text as a value for each field type whose
    // ParamID is at most the bound limit. That gives each contact up to kFields values without
    // looping over the field types.
    sqlite3_prepare_v2(db,
                       "INSERT INTO ClientParam (IdClient, ParamID, Value) "
                       "SELECT ?, ParamID, ? FROM Parametrs WHERE ParamID <= ?",
                       -1, &value, nullptr);
    for (int i = 0; i < contacts; ++i) {
        // Indexes are padded to five digits so that the names sort in insert order. For example,
        // contact 42 becomes "Contact 00042 of the benchmark". Past 99,999 the padding no longer
        // keeps that order.
        const QByteArray name
            = QStringLiteral("Contact %1 of the benchmark").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        // Each phone is 5550000000 plus the index, which is ten digits and fits the 000-000-0000
        // mask given to the layout below.
        const QByteArray phone = QByteArray::number(5550000000LL + i);
        sqlite3_bind_text(contact, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(contact, 2, phone.constData(), int(phone.size()), SQLITE_TRANSIENT);
        sqlite3_step(contact);
        sqlite3_reset(contact);
        const QByteArray text
            = QStringLiteral("A value of contact %1, long enough to be a real one").arg(i).toUtf8();
        sqlite3_bind_int64(value, 1, sqlite3_last_insert_rowid(db));
        sqlite3_bind_text(value, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(value, 3, kFields);
        sqlite3_step(value);
        sqlite3_reset(value);
    }
    sqlite3_finalize(contact);
    sqlite3_finalize(value);
    exec(db, "INSERT INTO ReportClients (IdClient) SELECT IdClient FROM Customers");
    exec(db,
         "INSERT INTO ReportParams (ParamID) SELECT ParamID FROM Parametrs WHERE ParamID <= 5 ORDER BY "
         "ParamID");
    exec(db, "COMMIT");
    exec(db, "ANALYZE");
    sqlite3_close(db);
}

// The baseline: the same view stepped to the end with plain SQLite calls.
size_t readWithSqlite(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT IdClient, Client, Phone, ParamDescr, Value FROM ClientParamReport", -1,
                       &statement, nullptr);
    size_t rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 1; c < 5; ++c) {
            sqlite3_column_text(statement, c);
            bytes += size_t(sqlite3_column_bytes(statement, c));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    // Returns the row count, plus one only when no text bytes were read at all, so the byte total
    // is used. runReportBench compares this count with the number of rows the report read.
    return rows + (bytes == 0 ? 1 : 0);
}

} // namespace

void runReportBench(int contacts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.sdb"));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    fillDatabase(path, contacts);
    {
        // This handle lives only inside the block, so no copy of it is left when removeDatabase
        // runs at the end.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(path);
        db.open();
    }

    ReportRows read;
    // read keeps the rows of the last run. The layout below lays out those rows, so reading must
    // come before layout.
    const double readMs = medianMs([&] { read = readReportRows(kConnection); });
    size_t baselineRows = 0;
    const double readBaseMs = medianMs([&] { baselineRows = readWithSqlite(path); });

    const ReportLayout layout(EditMask(QStringLiteral("000-000-0000;0;_")));
    std::vector<ReportPage> pages;
    const double layoutMs
        = medianMs([&] { pages = layout.layOut(QStringLiteral("All contacts"), read.rows); });
    // Starts true and is ANDed with each run's result, so a single failed paint in any run leaves
    // it false.
    bool written = true;
    const double pdfMs = medianMs([&] {
        // Each run builds a fresh printer and overwrites the same file, so the size shown at the
        // end is that of the last run's PDF.
        QPrinter printer(QPrinter::HighResolution);
        setUpReportPrinter(printer, QStringLiteral("All contacts"));
        printer.setOutputFileName(pdf);
        printer.setOutputFormat(QPrinter::PdfFormat);
        written = paintReportPages(printer, pages) && written;
    });
    if (!read.ok() || !written || read.rows.size() != baselineRows)
        std::fprintf(stderr, "report bench: %s\n",
                     read.ok() ? "the PDF was not written" : qPrintable(read.error));

    show("report_rows", double(read.rows.size()), "rows");
    show("report_pages", double(pages.size()), "pages");
    show("report_read_rows", readMs, "ms");
    show("report_read_rows_baseline", readBaseMs, "ms");
    show("report_layout", layoutMs, "ms");
    show("report_pdf", pdfMs, "ms");
    show("report_layout_and_pdf", layoutMs + pdfMs, "ms");
    show("report_pdf_size", double(QFileInfo(pdf).size()) / 1024.0 / 1024.0, "MB");
    QSqlDatabase::removeDatabase(kConnection);
}
