/*
 * Times the report wizard on the benchmark database and hands each figure to print as a name, a
 * value and a unit. The first-page figure is the median of three fresh wizards. The move-all and
 * work-table figures come from one wizard driven by clicking its controls by object name; Back
 * runs untimed between the timed Next clicks. The CSV export then alternates five CsvExporter runs
 * with five runs of the external sqlite3 tool over the same view. The work tables are filled only
 * for that export and are emptied again at the end.
 */
#include "WizardBench.h"

#include "CsvExporter.h"
#include "TfrmWizard.h"
#include "WizardData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Median wall time of a few runs, in milliseconds; `prepare` runs untimed
// before each one.
double medianOf(int runs, const std::function<void()>& work, const std::function<void()>& prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // Takes the upper median: three runs sorted as [4, 5, 9] give index 1, so 5 ms; with an even
    // count the later of the two middle times wins. runs must be at least 1, since times is
    // indexed unchecked.
    return times[times.size() / 2];
}

void click(const TfrmWizard& wizard, const char* name)
{
    // findChild searches all descendants by object name. A missing control is only noted on stderr
    // and the bench goes on.
    if (auto* button = wizard.findChild<QAbstractButton*>(QString::fromLatin1(name)))
        button->click();
    else
        std::fprintf(stderr, "wizard bench: no control %s\n", name);
}

std::vector<qint64> firstFieldTypes(const WizardData& data, int count)
{
    std::vector<qint64> keys;
    QSqlQuery query(data.database());
    // Yields the lowest count keys in key order, or fewer when the table holds fewer rows.
    query.exec(QStringLiteral("SELECT ParamID FROM Parametrs ORDER BY ParamID LIMIT %1").arg(count));
    while (query.next())
        keys.push_back(query.value(0).toLongLong());
    return keys;
}

void exportTo(WizardData& data, const QString& fileName)
{
    // QSaveFile writes to a temporary file and replaces fileName only at commit(), so each run
    // writes the whole file anew.
    QSaveFile file(fileName);
    file.open(QIODevice::WriteOnly);
    SqliteExportSource source(data.handle());
    CsvExporter(source).write(file);
    file.commit();
}

bool sqliteToolWrites(const QString& databasePath, const QString& fileName)
{
    QProcess tool;
    tool.setStandardOutputFile(fileName);
    tool.start(QStringLiteral("sqlite3"),
               { QStringLiteral("-csv"), databasePath, QStringLiteral("SELECT * FROM ClientParamReport;") });
    // Waits with no time limit. A tool that cannot start makes waitForFinished return false, so
    // the result is true only for a normal exit with code 0.
    return tool.waitForFinished(-1) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace

void runWizardBench(const QString& databasePath,
                    const std::function<void(const char*, double, const char*)>& print)
{
    WizardData data(databasePath);

    // The first page: every contact read, sorted and shown.
    const double page1Ms = medianOf(3, [&] {
        TfrmWizard wizard(data, QStringLiteral("000-000-0000;0;_"));
        wizard.show();
        // Handles the events the show queued inside the timed span, so the figure includes the
        // page being laid out and painted.
        QCoreApplication::processEvents();
    });
    print("wizard_fill_page1", page1Ms, "ms");

    // Every contact picked, then Next on page 2 fills the work tables one key
    // at a time; Back and Next again refill them.
    {
        TfrmWizard wizard(data, QStringLiteral("000-000-0000;0;_"));
        wizard.show();
        QCoreApplication::processEvents();
        click(wizard, "rgListType1");
        QElapsedTimer moveTimer;
        moveTimer.start();
        click(wizard, "btAddAll");
        QCoreApplication::processEvents();
        print("wizard_move_all_contacts", double(moveTimer.nsecsElapsed()) / 1e6, "ms");
        // This first Next reaches page 2 untimed; each timed Next below then moves on to the last
        // page and fills the work tables.
        click(wizard, "btNext");
        bool onLastPage = false;
        // The first prepare finds onLastPage false and clicks nothing. Runs two and three click
        // Back first, so each of the three timed Next clicks refills the tables.
        const double fillMs = medianOf(
            3,
            [&] {
                click(wizard, "btNext");
                onLastPage = true;
            },
            [&] {
                if (onLastPage)
                    click(wizard, "btBack");
            });
        // Counted after the last fill, so the row count is what the final Next left in
        // ReportClients.
        QSqlQuery count(data.database());
        count.exec(QStringLiteral("SELECT count(*) FROM ReportClients"));
        count.next();
        print("wizard_fill_work_tables", fillMs, "ms");
        print("wizard_picked_contacts", count.value(0).toDouble(), "rows");
        wizard.close();
    }

    // The export of all contacts with ten picked fields, beside the sqlite3
    // tool writing the same view, run in turns.
    data.fillWorkTables({ std::nullopt, firstFieldTypes(data, 10) });
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("wizard.csv"));
    const QString theirs = dir.filePath(QStringLiteral("sqlite3.csv"));
    std::vector<double> exportTimes;
    std::vector<double> toolTimes;
    bool toolRan = true;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        exportTo(data, ours);
        exportTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        // The tool runs first on every pass; the && keeps any earlier failure, so one failed run
        // out of five drops all the baseline figures.
        toolRan = sqliteToolWrites(databasePath, theirs) && toolRan;
        toolTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(exportTimes.begin(), exportTimes.end());
    std::sort(toolTimes.begin(), toolTimes.end());
    // Five sorted times give index 2, the third and true median.
    const double exportMs = exportTimes[exportTimes.size() / 2];
    const double toolMs = toolTimes[toolTimes.size() / 2];
    print("wizard_export_csv", exportMs, "ms");
    print("wizard_export_csv_bytes", double(QFileInfo(ours).size()), "bytes");
    if (toolRan) {
        print("wizard_export_csv_baseline_sqlite3", toolMs, "ms");
        print("wizard_export_csv_baseline_bytes", double(QFileInfo(theirs).size()), "bytes");
        // A ratio above 1 means the exporter is slower: 30 ms against 20 ms prints 1.5 x.
        print("ratio_wizard_export_csv", exportMs / toolMs, "x");
    } else {
        std::fputs("wizard bench: the sqlite3 tool did not run (Debian package sqlite3)\n", stderr);
    }
    // Empties the work tables that the export filled, so the database is left with none.
    data.emptyWorkTables();
}
