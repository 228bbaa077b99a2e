#pragma once

#include "Contact.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct sqlite3;

namespace vcard {

// The largest text each column takes, in characters, as the file declares it.
struct ColumnLimits
{
    int name = 50; // Customers.Client
    int phone = 20; // Customers.Phone
    int fieldTypeName = 50; // Parametrs.ParamDescr
    int value = 255; // ClientParam.Value
    int note = 255; // CallHistory.CallDescr
};

// A contact's line in a list to pick from.
struct ContactEntry
{
    qint64 id = 0;
    QString name;
    QString phone;
};

// The contact book in one database file, on a connection of its own (SQLite,
// foreign keys on, a busy timeout so that it waits for the program's writes):
// reads contacts with their fields and call notes, and adds contacts in one
// transaction. Every value travels as a bound parameter. Field types are
// found by name and created when missing; none is ever renamed or removed.
// Owns its connection; one thread at a time.
class ContactBook
{
public:
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // Opens an existing contact book; throws vcard::Error when the file is
    // missing or is not one.
    explicit ContactBook(const QString& path);
    ~ContactBook();
    ContactBook(const ContactBook&) = delete;
    ContactBook& operator=(const ContactBook&) = delete;

    const QString& path() const { return m_path; }
    const ColumnLimits& limits() const { return m_limits; }

    QList<ContactEntry> contactList() const; // by name
    QList<FieldType> fieldTypes() const; // by key
    // The contacts with the given keys, or all of them; by key.
    QList<Contact> readContacts(const QList<qint64>& ids = {}, const Progress& progress = {}) const;

    // The existing field type a name resolves to: the same name exactly, or
    // for an unprotected name the same name in other letter case.
    std::optional<QString> existingFieldType(const QString& name) const;

    // Adds the contacts and the field types they need, in one transaction:
    // all or nothing. declared gives the order of field types to be created;
    // others get the next free order. Throws vcard::Error (or Cancelled when
    // progress says stop) with nothing changed.
    void addContacts(const QList<Contact>& contacts, const QList<FieldType>& declared = {},
                     const Progress& progress = {});

private:
    void exec(const char* sql) const;
    void readLimits();
    void loadFieldTypes();
    qint64 fieldTypeId(const QString& name, const QHash<QString, int>& declaredOrder);

    QString m_path;
    sqlite3* m_db = nullptr;
    ColumnLimits m_limits;
    // Field type names to their keys; the lowest key where a name repeats.
    QHash<QString, qint64> m_fieldTypes;
    int m_maxOrder = 0;
};

} // namespace vcard
