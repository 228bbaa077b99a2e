// Measures the store and the main window on a large generated database. Each
// figure is printed as the minimum, median and maximum of its runs, beside a
// baseline that does the same work without the store: the same rows read by
// statements prepared once into the same in-memory values, or the same names
// scanned in memory held as the dataset holds them.
//
// A figure of another part of the program is one more function, in a file of
// its own in this folder, called from main below and printing through
// BenchTiming.h.
#include "BenchData.h"
#include "BenchTiming.h"
#include "Connection.h"
#include "PaneBench.h"
#include "ReportBench.h"
#include "SortState.h"
#include "Statement.h"
#include "TdbTesmora.h"
#include "UserError.h"
#include "VCardBench.h"
#include "WizardBench.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kDefaultContacts = 100000;

// A plain SQLite connection of the baselines, beside the program's own.
class PlainDatabase
{
public:
    explicit PlainDatabase(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~PlainDatabase() { sqlite3_close(m_db); }
    PlainDatabase(const PlainDatabase&) = delete;
    PlainDatabase& operator=(const PlainDatabase&) = delete;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// Reads every row of a prepared statement into values as the dataset holds
// them (integers, numbers, texts as QString), into storage that is kept.
void readRows(sqlite3_stmt* statement, std::vector<QVariant>& cells)
{
    cells.clear();
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                cells.emplace_back(qint64(sqlite3_column_int64(statement, c)));
                break;
            case SQLITE_FLOAT:
                cells.emplace_back(sqlite3_column_double(statement, c));
                break;
            case SQLITE_NULL:
                cells.emplace_back();
                break;
            default:
                cells.emplace_back(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                      sqlite3_column_bytes(statement, c)));
                break;
            }
        }
    }
    sqlite3_reset(statement);
}

// Opening the contact list on all contacts, against reading the same columns
// (and the rowid the dataset adds) with a statement prepared once.
void benchOpenContacts(TdbTesmora& module, PlainDatabase& plain)
{
    Dataset contacts(module.cnTesmora);
    contacts.setSql(SortState().contactsStatement());
    const Timing store = measure(
        9, [&] { contacts.open(); }, [&] { contacts.close(); });
    Statement baseline(
        plain.handle(),
        QStringLiteral("SELECT Customers.rowid, Customers.IdClient, Customers.Phone, Customers.Client "
                       "FROM Customers ORDER BY Customers.Client;"));
    std::vector<QVariant> cells;
    const Timing base = measure(9, [&] { readRows(baseline.handle(), cells); });
    printFigure("open_contacts", store);
    printFigure("open_contacts_baseline", base);
    printRatio("ratio_open_contacts", store, base);
}

// Moving to the next contact: its field values and call notes follow. The
// baseline reads the same columns of the same contacts, in the same order,
// with the two statements prepared once.
void benchMoveContact(TdbTesmora& module, PlainDatabase& plain)
{
    constexpr int kMoves = 201;
    Dataset& contacts = module.taCustomers;
    contacts.first();
    const int idField = contacts.fieldIndex(QStringLiteral("IdClient"));
    std::vector<qint64> keys;
    for (int row = 1; row <= kMoves && row < contacts.recordCount(); ++row)
        keys.push_back(contacts.value(row, idField).toLongLong());
    const Timing store = measure(int(keys.size()), [&] { contacts.next(); });

    Statement fields(
        plain.handle(),
        QStringLiteral("SELECT Parametrs.rowid, ClientParam.rowid, ClientParam.IdClient, "
                       "ClientParam.ParamID, ClientParam.Value, Parametrs.ParamDescr, Parametrs.TypeID "
                       "FROM Parametrs INNER JOIN ClientParam ON Parametrs.ParamID = ClientParam.ParamID "
                       "WHERE (((ClientParam.IdClient)=?)) ORDER BY Parametrs.ParamDescr;"));
    Statement notes(plain.handle(),
                    QStringLiteral("SELECT CallHistory.rowid, * FROM CallHistory "
                                   "WHERE (((CallHistory.IdClient)=?)) ORDER BY CallHistory.Date DESC;"));
    std::vector<QVariant> fieldCells;
    std::vector<QVariant> noteCells;
    size_t next = 0;
    const Timing base = measure(int(keys.size()), [&] {
        const qint64 key = keys[next++];
        sqlite3_bind_int64(fields.handle(), 1, key);
        readRows(fields.handle(), fieldCells);
        sqlite3_bind_int64(notes.handle(), 1, key);
        readRows(notes.handle(), noteCells);
    });
    printFigure("move_contact", store);
    printFigure("move_contact_baseline", base);
    printRatio("ratio_move_contact", store, base);
}

// A name filter of two letters on the held contacts, against a scan of the
// same names held the same way (each a QString in a QVariant), and against
// SQL's LIKE reading the same columns.
void benchFilterName(TdbTesmora& module, PlainDatabase& plain)
{
    Dataset contacts(module.cnTesmora);
    contacts.setSql(SortState().contactsStatement());
    contacts.open();
    const QString needle = QStringLiteral("AN");
    const Timing store = measure(
        9,
        [&] {
            contacts.setFilter(QStringLiteral("Client LIKE '*") + needle + QStringLiteral("*'"));
            contacts.setFiltered(true);
        },
        [&] { contacts.setFiltered(false); });

    const int nameField = contacts.fieldIndex(QStringLiteral("Client"));
    std::vector<QVariant> names;
    for (int row = 0; row < contacts.recordCount(); ++row)
        names.push_back(contacts.value(row, nameField));
    std::vector<int> matching;
    const Timing scan = measure(9, [&] {
        matching.clear();
        for (size_t i = 0; i < names.size(); ++i) {
            const QVariant& name = names[i];
            if (name.typeId() == QMetaType::QString
                && static_cast<const QString*>(name.constData())->contains(needle, Qt::CaseInsensitive))
                matching.push_back(int(i));
        }
    });

    Statement like(
        plain.handle(),
        QStringLiteral("SELECT Customers.rowid, Customers.IdClient, Customers.Phone, Customers.Client "
                       "FROM Customers WHERE Customers.Client LIKE '%AN%' ORDER BY Customers.Client;"));
    std::vector<QVariant> cells;
    const Timing sql = measure(9, [&] { readRows(like.handle(), cells); });

    printFigure("filter_name", store);
    printFigure("filter_name_scan_baseline", scan);
    printFigure("filter_name_sql_like_baseline", sql);
    printRatio("ratio_filter_name_to_scan", store, scan);
    printRatio("ratio_filter_name_to_sql_like", store, sql);
}

void printPeakMemory()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    printValue("peak_memory", double(usage.ru_maxrss) / 1024.0, "MB");
}

struct Options
{
    QString path;
    int contacts = kDefaultContacts;
};

// Reads the command line; prints the help or an error and exits on either.
Options readOptions(const QApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Measures Orvanta Light on a generated database. Without PATH the database is kept in the "
        "user's cache folder, one per size. A PATH that does not exist is made; an existing file "
        "is used only when this tool made it with the same number of contacts, and is never "
        "deleted or changed."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("The benchmark database (optional)."),
                                 QStringLiteral("[PATH]"));
    const QCommandLineOption contacts(
        QStringLiteral("contacts"), QStringLiteral("Number of contacts (default %1).").arg(kDefaultContacts),
        QStringLiteral("N"));
    parser.addOption(contacts);
    parser.process(app);

    Options options;
    if (parser.isSet(contacts)) {
        bool ok = false;
        options.contacts = parser.value(contacts).toInt(&ok);
        if (!ok || options.contacts < 1) {
            std::fprintf(stderr, "tesmora-bench: --contacts takes a whole number of at least 1\n");
            std::exit(1);
        }
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.size() > 1) {
        std::fprintf(stderr, "tesmora-bench: give at most one PATH (see --help)\n");
        std::exit(1);
    }
    options.path = paths.isEmpty() ? BenchData::defaultPath(options.contacts)
                                   : QFileInfo(paths.front()).absoluteFilePath();
    return options;
}

} // namespace

int main(int argc, char* argv[])
{
    // The panes are measured through real widgets, drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tesmora-bench"));
    const Options options = readOptions(app);

    try {
        BenchData::ensure(options.path, options.contacts);
        std::printf("database: %s (%d contacts)\n", qPrintable(options.path), options.contacts);
        {
            // The read-only baseline connection closes first, so the program's
            // connection, closing last, takes the -wal and -shm files away.
            TdbTesmora module;
            PlainDatabase plain(options.path);
            module.connectTo(Connection::connectionStringFor(options.path));
            module.openDatasets(SortState());

            benchOpenContacts(module, plain);
            benchMoveContact(module, plain);
            benchFilterName(module, plain);
        }
        printPeakMemory();
        runPaneBench(options.path);
        runReportBench(std::max(1, options.contacts / 10));
        runWizardBench(options.path, printValue);
        runVCardBench(options.contacts, printValue);
    } catch (const UserError& error) {
        std::fprintf(stderr, "tesmora-bench: %s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
