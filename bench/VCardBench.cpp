/*
 * Times vCard import and export against plain SQLite inserts of the same contacts. runVCardBench
 * generates the contacts once and writes them all to one cards file. Before each run it makes a
 * fresh book file, untimed, and then times either the prepared-statement inserts or the import of
 * that cards file. Export then reads the book that the first import run filled. Each figure is the
 * median of kRuns runs, and both ratios divide by the same insert baseline.
 */
#include "VCardBench.h"

#include "Schema.h"
#include "VCardExport.h"
#include "VCardImport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kRuns = 3;

struct GeneratedContact
{
    QByteArray name;
    QByteArray phone;
    QByteArray email;
    QByteArray company;
    QByteArray note;
};

std::vector<GeneratedContact> generate(int cards)
{
    std::vector<GeneratedContact> contacts;
    contacts.reserve(size_t(cards));
    for (int i = 0; i < cards; ++i) {
        const QByteArray n = QByteArray::number(i);
        contacts.push_back({ "Contact " + n + " Surname", "555-" + QByteArray::number(1000000 + i),
                             "person" + n + "@example.org", "Company " + QByteArray::number(i % 997),
                             "Met at the fair, table " + QByteArray::number(i % 50) });
    }
    return contacts;
}

// FN, TEL, EMAIL, ORG and NOTE: five properties a card.
QByteArray cardsFile(const std::vector<GeneratedContact>& contacts)
{
    QByteArray data;
    // Reserves about 200 bytes a card up front to cut reallocation while the cards are appended.
    data.reserve(qsizetype(contacts.size()) * 200);
    for (const GeneratedContact& c : contacts)
        data += "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + c.name + "\r\nTEL;TYPE=voice:" + c.phone
            + "\r\nEMAIL:" + c.email + "\r\nORG:" + c.company + "\r\nNOTE:" + c.note + "\r\nEND:VCARD\r\n";
    return data;
}

// before runs untimed ahead of each timed work. Both get the run's index, so each run can use
// files of its own. With kRuns of 3, the result is the second-smallest time.
template<typename Work, typename Before> double medianMs(Work work, Before before)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        before(i);
        QElapsedTimer timer;
        timer.start();
        work(i);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Returns 0 when no field type has that description.
qint64 paramId(sqlite3* db, const char* name)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT ParamID FROM Parametrs WHERE ParamDescr = ?", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
    const qint64 id = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return id;
}

// With SQLITE_STATIC, SQLite does not copy the bytes, so the QByteArray must stay alive until the
// statement has been stepped. Here the contacts vector outlives every step.
void bindText(sqlite3_stmt* statement, int position, const QByteArray& text)
{
    sqlite3_bind_text(statement, position, text.constData(), int(text.size()), SQLITE_STATIC);
}

// The baseline: the same rows (a contact and its three values) inserted with
// prepared statements in one transaction, on a connection set up as the
// contact book's is.
void plainInsert(const QString& path, const std::vector<GeneratedContact>& contacts)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    const qint64 email = paramId(db, "E-mail");
    const qint64 company = paramId(db, "Company");
    const qint64 comment = paramId(db, "Comment");
    // IMMEDIATE takes the write lock at the start, so every insert below runs inside one
    // transaction that already holds it.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* customer = nullptr;
    sqlite3_stmt* value = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Customers (Client, Phone) VALUES (?, ?)", -1, &customer, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO ClientParam (IdClient, ParamID, Value) VALUES (?, ?, ?)", -1, &value,
                       nullptr);
    for (const GeneratedContact& c : contacts) {
        bindText(customer, 1, c.name);
        bindText(customer, 2, c.phone);
        sqlite3_step(customer);
        sqlite3_reset(customer);
        // The name and phone go into Customers. The rowid of that row becomes the IdClient of the
        // three value rows, so each contact is four inserted rows.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        const std::pair<qint64, const QByteArray*> values[]
            = { { email, &c.email }, { company, &c.company }, { comment, &c.note } };
        for (const auto& [param, text] : values) {
            sqlite3_bind_int64(value, 1, id);
            sqlite3_bind_int64(value, 2, param);
            bindText(value, 3, *text);
            sqlite3_step(value);
            sqlite3_reset(value);
        }
    }
    sqlite3_finalize(customer);
    sqlite3_finalize(value);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

void runVCardBench(int cardCount, const std::function<void(const char*, double, const char*)>& print)
{
    QTemporaryDir dir;
    const std::vector<GeneratedContact> contacts = generate(cardCount);
    const QString cards = dir.filePath(QStringLiteral("cards.vcf"));
    {
        QFile file(cards);
        file.open(QIODevice::WriteOnly);
        file.write(cardsFile(contacts));
    }
    // Gives each kind and run a book file of its own; for example, the third baseline run uses
    // plain-2.sdb.
    auto book = [&](const char* kind, int run) {
        return dir.filePath(QStringLiteral("%1-%2.sdb").arg(QLatin1String(kind)).arg(run));
    };

    // createFile runs untimed before each run, so the timing covers only the inserts into an empty
    // book.
    const double baselineMs = medianMs([&](int run) { plainInsert(book("plain", run), contacts); },
                                       [&](int run) { Schema::createFile(book("plain", run)); });
    // imported and exported keep the counts of the last run.
    int imported = 0;
    const double importMs = medianMs(
        [&](int run) {
            vcard::ContactBook target(book("import", run));
            const vcard::ImportPlan plan = vcard::ImportPlan::prepare(target, { cards });
            plan.commit(target);
            imported = int(plan.contacts().size());
        },
        [&](int run) { Schema::createFile(book("import", run)); });
    int exported = 0;
    const double exportMs = medianMs(
        [&](int run) {
            // Every export run reads import-0.sdb, the book the first import run filled, so export
            // must come after import.
            const vcard::ContactBook source(book("import", 0));
            exported
                = vcard::exportContactsToFile(source, dir.filePath(QStringLiteral("out-%1.vcf").arg(run)));
        },
        [](int) {});

    print("vcard_cards", double(imported), "cards");
    print("vcard_exported", double(exported), "cards");
    print("vcard_import", importMs, "ms");
    print("vcard_export", exportMs, "ms");
    print("vcard_insert_baseline", baselineMs, "ms");
    // Both ratios divide by the insert baseline, since there is no plain export figure to compare
    // with.
    print("ratio_vcard_import", importMs / baselineMs, "x");
    print("ratio_vcard_export", exportMs / baselineMs, "x");
}
