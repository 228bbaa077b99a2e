#pragma once

#include "ContactBook.h"
#include "VCardMapping.h"

#include <QStringList>

namespace vcard {

// A contact read from a file, with where it came from.
struct PlannedContact
{
    Contact contact;
    QString file;
    int line = 0; // the card's BEGIN:VCARD
};

// What one file gave.
struct FileOutcome
{
    QString file;
    int contacts = 0;
    int emptyCards = 0; // cards without name, phone, field or note: left out
    // "file:line: what is wrong" when nothing of the file can be imported.
    QString error;
};

// An import prepared from files, to be looked at before it is committed:
// every file read and mapped, every value checked against the columns of the
// contact book (a value that does not fit refuses the file, with the card
// named; nothing is ever cut). A file with any fault contributes nothing; the
// others can still be committed, all in one transaction. Plain values; the
// contact book is used only during prepare() and commit().
class ImportPlan
{
public:
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // Throws vcard::Cancelled when progress says stop.
    static ImportPlan prepare(const ContactBook& book, const QStringList& files,
                              const MappingOptions& options = {}, const Progress& progress = {});

    const QList<FileOutcome>& files() const { return m_files; }
    const QList<PlannedContact>& contacts() const { return m_contacts; }
    // Field types that committing creates, in the order of first use.
    const QStringList& newFieldTypes() const { return m_newFieldTypes; }
    bool hasErrors() const;
    QStringList errors() const;

    // Adds the contacts of the files without faults; throws vcard::Error or
    // vcard::Cancelled with nothing changed.
    void commit(ContactBook& book, const Progress& progress = {}) const;

private:
    void addFile(const ContactBook& book, const QString& file, const MappingOptions& options,
                 const Progress& progress);
    void noteNewFieldTypes(const ContactBook& book, const Contact& contact, const QList<FieldType>& declared);

    QList<FileOutcome> m_files;
    QList<PlannedContact> m_contacts;
    QList<FieldType> m_declared;
    QStringList m_newFieldTypes;
};

// What is wrong with a contact for these columns, or an empty text.
QString checkFits(const Contact& contact, const ColumnLimits& limits);

} // namespace vcard
