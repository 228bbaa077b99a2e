#include "BenchData.h"

#include "DemoData.h"
#include "Schema.h"
#include "Statement.h"
#include "UserError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The mark a benchmark database carries: a table no program of ours reads.
constexpr const char* kMarkTable = "OrvantaBench";

class Database
{
public:
    Database(const QString& path, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
            const QString error = sqliteErrorText(m_db);
            sqlite3_close(m_db);
            throw UserError(QStringLiteral("%1: %2").arg(path, error));
        }
    }
    ~Database() { sqlite3_close(m_db); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// The number of contacts the mark records; -1 when the file has no mark.
qint64 markedContacts(const QString& path)
{
    // Read as a file nobody changes: no lock, nothing created beside it.
    const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
        + QStringLiteral("?immutable=1");
    const Database db(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    try {
        Statement mark(db.handle(), QStringLiteral("SELECT contacts FROM %1").arg(QLatin1String(kMarkTable)));
        return mark.step() ? mark.columnValue(0).toLongLong() : -1;
    } catch (const UserError&) {
        return -1; // not a database, or not one of the benchmark's
    }
}

void generate(const QString& path, int contacts)
{
    Schema::createFile(path);
    const Database db(path, SQLITE_OPEN_READWRITE);
    DemoOptions options;
    options.contacts = contacts;
    options.fieldTypes = 20;
    options.minValues = options.maxValues = 10;
    options.minNotes = options.maxNotes = 5;
    options.seed = 2026;
    generateDemoData(db.handle(), options);
    Statement(db.handle(),
              QStringLiteral("CREATE TABLE %1 (contacts INTEGER)").arg(QLatin1String(kMarkTable)))
        .run();
    Statement mark(db.handle(), QStringLiteral("INSERT INTO %1 VALUES (?)").arg(QLatin1String(kMarkTable)));
    mark.bind(1, contacts);
    mark.run();
    Statement(db.handle(), QStringLiteral("ANALYZE")).run();
}

void removeDatabaseFiles(const QString& path)
{
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

namespace BenchData {

QString defaultPath(int contacts)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/orvanta-light");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/bench-%1.sdb").arg(contacts);
}

void ensure(const QString& path, int contacts)
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        const qint64 marked = markedContacts(path);
        if (marked == contacts)
            return;
        if (marked < 0)
            throw UserError(QStringLiteral("%1 was not made by tesmora-bench; it is left as it is. Give the "
                                           "path of a new file.")
                                .arg(path));
        throw UserError(QStringLiteral("%1 is a benchmark database of %2 contacts; give --contacts %2 or the "
                                       "path of a new file.")
                            .arg(path)
                            .arg(marked));
    }

    // Made under another name and put in place only when complete, so an
    // interrupted run leaves no half-made database under the name given, and
    // a file that appears there meanwhile is not replaced.
    const QString making = path + QStringLiteral(".making-%1").arg(QCoreApplication::applicationPid());
    std::fprintf(stderr, "Generating %s with %d contacts...\n", qPrintable(path), contacts);
    try {
        generate(making, contacts);
    } catch (...) {
        removeDatabaseFiles(making);
        throw;
    }
    const QByteArray from = QFile::encodeName(making);
    const QByteArray to = QFile::encodeName(path);
    const int placed = ::link(from.constData(), to.constData()) == 0 ? 0 : errno;
    removeDatabaseFiles(making);
    if (placed != 0)
        throw UserError(
            QStringLiteral("Cannot create %1: %2").arg(path, QString::fromLocal8Bit(strerror(placed))));
}

} // namespace BenchData
