/*
 * Opens a contact book database on a read-write connection, checks that its four tables exist, and
 * caches the column sizes the schema declares and the field types by name. Reads walk whole tables
 * through prepared statements and group the rows by contact key. Writes run inside one immediate
 * transaction. fieldTypeId creates missing field types along the way and keeps m_fieldTypes and
 * m_maxOrder in step with the table. On any failure the transaction is rolled back and the cache
 * is reloaded, so the cache does not keep the keys of rows that were undone.
 */
#include "ContactBook.h"

#include "SqlStatement.h"
#include "VCardError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace vcard {
namespace {

// Progress is reported once per this many added contacts and once more at the end; with 1200
// contacts the callback sees 500, 1000 and 1200.
constexpr int kProgressStep = 500;

// "VARCHAR(50)" gives 50; anything else keeps the default.
int declaredSize(sqlite3* db, const char* table, const char* column, int fallback)
{
    const QByteArray sql = QByteArray("PRAGMA table_info(") + table + ")";
    SqlStatement info(db, sql.constData());
    // Takes the parenthesised number of the declared type: "VARCHAR(50)" and "VARCHAR( 50 )" both
    // give 50, while "TEXT" gives the fallback.
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    while (info.step()) {
        if (info.text(1) != QLatin1String(column))
            continue;
        const QRegularExpressionMatch match = size.match(info.text(2));
        // The row with the column's name decides; a column the table lacks falls through to the
        // fallback below.
        return match.hasMatch() ? match.captured(1).toInt() : fallback;
    }
    return fallback;
}

bool tellProgress(const ContactBook::Progress& progress, qint64 done, qint64 total)
{
    // No callback means go on; otherwise a false answer means stop.
    return !progress || progress(done, total);
}

} // namespace

ContactBook::ContactBook(const QString& path)
    : m_path(path)
{
    // A missing file, or a directory, is rejected here with a message of its own before SQLite is
    // asked to open it.
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("%1: the database file is not found").arg(path));
    // SQLite hands back a handle even when opening fails, so the catch below closes m_db in every
    // case.
    const int rc
        = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    try {
        if (rc != SQLITE_OK)
            throw Error(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(m_db))));
        // A locked database is retried for up to five seconds before a statement fails as busy.
        sqlite3_busy_timeout(m_db, 5000);
        // Foreign keys are a per-connection setting in SQLite and are off by default, so they are
        // turned on at each open.
        exec("PRAGMA foreign_keys = ON");
        SqlStatement tables(m_db,
                            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                            "('Customers', 'Parametrs', 'ClientParam', 'CallHistory')");
        tables.step();
        // All four tables must exist; a lower count means the file is some other database.
        if (tables.integer(0) != 4)
            throw Error(QStringLiteral("%1: the file is not a contact book of Orvanta Light").arg(path));
        readLimits();
        loadFieldTypes();
    } catch (const Error& error) {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here.
        sqlite3_close(m_db);
        m_db = nullptr;
        // Messages built above already start with the path; those from exec or SqlStatement carry
        // only the engine's text and get the path put in front.
        if (error.message().startsWith(path))
            throw;
        throw Error(QStringLiteral("%1: %2").arg(path, error.message()));
    }
}

ContactBook::~ContactBook()
{
    sqlite3_close(m_db);
}

void ContactBook::exec(const char* sql) const
{
    char* message = nullptr;
    // The message sqlite3_exec allocated is preferred and freed; without one, the connection's
    // last error is used.
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw Error(text);
    }
}

void ContactBook::readLimits()
{
    // Each limit keeps its ColumnLimits default when the schema declares no size for the column.
    m_limits.name = declaredSize(m_db, "Customers", "Client", m_limits.name);
    m_limits.phone = declaredSize(m_db, "Customers", "Phone", m_limits.phone);
    m_limits.fieldTypeName = declaredSize(m_db, "Parametrs", "ParamDescr", m_limits.fieldTypeName);
    m_limits.value = declaredSize(m_db, "ClientParam", "Value", m_limits.value);
    m_limits.note = declaredSize(m_db, "CallHistory", "CallDescr", m_limits.note);
}

void ContactBook::loadFieldTypes()
{
    // The cache is rebuilt from scratch, which also drops types that a rolled-back transaction had
    // created.
    m_fieldTypes.clear();
    m_maxOrder = 0;
    SqlStatement types(m_db, "SELECT ParamID, ParamDescr, TypeID FROM Parametrs ORDER BY ParamID");
    while (types.step()) {
        const QString name = types.text(1);
        // Rows come by ascending key, so where a name repeats, the first and lowest key stays.
        if (!m_fieldTypes.contains(name))
            m_fieldTypes.insert(name, types.integer(0));
        // The highest order over all rows, repeated names included, is the base for the order of
        // new types.
        m_maxOrder = std::max(m_maxOrder, int(types.integer(2)));
    }
}

QList<ContactEntry> ContactBook::contactList() const
{
    QList<ContactEntry> entries;
    // Ties on name are broken by key, so the list order is stable.
    SqlStatement select(m_db, "SELECT IdClient, Client, Phone FROM Customers ORDER BY Client, IdClient");
    while (select.step())
        entries.append({ select.integer(0), select.text(1), select.text(2) });
    return entries;
}

QList<FieldType> ContactBook::fieldTypes() const
{
    QList<FieldType> types;
    SqlStatement select(m_db, "SELECT ParamDescr, TypeID FROM Parametrs ORDER BY ParamID");
    while (select.step())
        types.append({ select.text(0), int(select.integer(1)) });
    return types;
}

QList<Contact> ContactBook::readContacts(const QList<qint64>& ids, const Progress& progress) const
{
    // An empty id list means every contact; an id that matches no contact simply adds nothing.
    const QSet<qint64> wanted(ids.begin(), ids.end());
    QList<Contact> contacts;
    // Maps each kept contact's key to its index in contacts, so that field and note rows, read in
    // separate whole-table passes, land on their owner without one query per contact.
    QHash<qint64, qsizetype> positions;
    SqlStatement customers(m_db, "SELECT IdClient, Client, Phone FROM Customers ORDER BY IdClient");
    while (customers.step()) {
        const qint64 id = customers.integer(0);
        if (!wanted.isEmpty() && !wanted.contains(id))
            continue;
        positions.insert(id, contacts.size());
        contacts.append({ customers.text(1), customers.text(2), {}, {} });
    }
    // Progress counts the three passes, not rows: 1 of 3 after the contacts, 2 after the fields, 3
    // after the notes.
    if (!tellProgress(progress, 1, 3))
        throw Cancelled();
    SqlStatement values(m_db,
                        "SELECT ClientParam.IdClient, Parametrs.ParamDescr, ClientParam.Value "
                        "FROM ClientParam JOIN Parametrs ON Parametrs.ParamID = ClientParam.ParamID "
                        "ORDER BY ClientParam.IdClient, ClientParam.rowid");
    while (values.step()) {
        const auto found = positions.constFind(values.integer(0));
        // Rows that belong to contacts not asked for are skipped.
        if (found != positions.constEnd())
            contacts[*found].fields.append({ values.text(1), values.text(2) });
    }
    if (!tellProgress(progress, 2, 3))
        throw Cancelled();
    SqlStatement notes(m_db, "SELECT IdClient, Date, CallDescr FROM CallHistory ORDER BY IdClient, CallID");
    while (notes.step()) {
        const auto found = positions.constFind(notes.integer(0));
        if (found != positions.constEnd())
            contacts[*found].notes.append({ notes.text(1), notes.text(2) });
    }
    // Everything has been read by now, so the answer to the last report is ignored.
    tellProgress(progress, 3, 3);
    return contacts;
}

std::optional<QString> ContactBook::existingFieldType(const QString& name) const
{
    // An exact match wins, for protected names too.
    if (m_fieldTypes.contains(name))
        return name;
    // A protected name that the book lacks resolves to nothing rather than to a differently cased
    // type.
    if (isProtectedFieldType(name))
        return std::nullopt;
    std::optional<QString> found;
    qint64 foundId = 0;
    for (auto it = m_fieldTypes.constBegin(); it != m_fieldTypes.constEnd(); ++it) {
        // Case-insensitive matching skips the protected types, so "e-mail" does not resolve to
        // "E-mail"; among several matches, such as "Phone" with key 3 and "PHONE" with key 7, the
        // lowest key wins.
        if (!isProtectedFieldType(it.key()) && it.key().compare(name, Qt::CaseInsensitive) == 0
            && (!found || it.value() < foundId)) {
            found = it.key();
            foundId = it.value();
        }
    }
    return found;
}

qint64 ContactBook::fieldTypeId(const QString& name, const QHash<QString, int>& declaredOrder)
{
    // A known name, exact or in another case, reuses the existing key and creates nothing.
    if (const std::optional<QString> existing = existingFieldType(name))
        return m_fieldTypes.value(*existing);
    const auto declared = declaredOrder.constFind(name);
    // A declared order is used as given; otherwise the type gets one past the highest so far, for
    // example 8 when the largest TypeID is 7.
    const int order = declared != declaredOrder.constEnd() ? *declared : m_maxOrder + 1;
    SqlStatement insert(m_db, "INSERT INTO Parametrs (ParamDescr, TypeID) VALUES (?, ?)");
    insert.bind(1, name);
    insert.bind(2, qint64(order));
    insert.run();
    const qint64 id = sqlite3_last_insert_rowid(m_db);
    // The cache and the maximum order are updated at once, so later calls in the same transaction
    // reuse this type and number new ones after it.
    m_fieldTypes.insert(name, id);
    m_maxOrder = std::max(m_maxOrder, order);
    return id;
}

void ContactBook::addContacts(const QList<Contact>& contacts, const QList<FieldType>& declared,
                              const Progress& progress)
{
    QHash<QString, int> declaredOrder;
    for (const FieldType& type : declared) {
        // The first declaration of a name sets its order; later duplicates are ignored.
        if (!declaredOrder.contains(type.name))
            declaredOrder.insert(type.name, type.order);
    }
    // Waits for the program's own writes (busy timeout) rather than failing.
    exec("BEGIN IMMEDIATE");
    try {
        // Declared types first, in their order, so that they keep their keys' order too.
        for (const FieldType& type : declared)
            fieldTypeId(type.name, declaredOrder);
        // The three inserts are prepared once and rebound for each row; run() resets them and
        // clears their bindings after each step.
        SqlStatement customer(m_db, "INSERT INTO Customers (Client, Phone) VALUES (?, ?)");
        SqlStatement value(m_db, "INSERT INTO ClientParam (IdClient, ParamID, Value) VALUES (?, ?, ?)");
        SqlStatement note(m_db, "INSERT INTO CallHistory (IdClient, Date, CallDescr) VALUES (?, ?, ?)");
        qint64 done = 0;
        for (const Contact& contact : contacts) {
            customer.bind(1, contact.name);
            customer.bind(2, contact.phone);
            customer.run();
            // The new contact's key, used for its field and note rows.
            const qint64 id = sqlite3_last_insert_rowid(m_db);
            for (const FieldValue& field : contact.fields) {
                value.bind(1, id);
                // A field whose type was not declared creates that type on first use, in the order
                // the fields are met.
                value.bind(2, fieldTypeId(field.fieldType, declaredOrder));
                value.bind(3, field.value);
                value.run();
            }
            for (const CallNote& call : contact.notes) {
                note.bind(1, id);
                note.bind(2, call.date);
                note.bind(3, call.text);
                note.run();
            }
            // Cancel is checked only every kProgressStep contacts; the throw lands in the catch
            // below and rolls everything back.
            if (++done % kProgressStep == 0 && !tellProgress(progress, done, contacts.size()))
                throw Cancelled();
        }
        exec("COMMIT");
        // This report comes after COMMIT, so its answer no longer matters.
        tellProgress(progress, contacts.size(), contacts.size());
    } catch (...) {
        // The rollback's own result is ignored, so the exception that is rethrown is the one that
        // caused the rollback.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        // The types created inside the transaction are gone again.
        try {
            loadFieldTypes();
        } catch (const Error&) {
            // If reloading fails too, the cache is emptied rather than left holding keys that no
            // longer exist.
            m_fieldTypes.clear();
        }
        throw;
    }
}

} // namespace vcard
