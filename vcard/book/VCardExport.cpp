/*
 * Reads the chosen contacts from the book in one go, then writes one vCard per contact through
 * Writer and passes the field type list with the first card only. The file variant wraps this in a
 * QSaveFile, so the target file is replaced only when the whole export succeeds.
 */
#include "VCardExport.h"

#include "VCardError.h"
#include "VCardMapping.h"
#include "VCardWriter.h"

#include <QSaveFile>
#include <QSet>

namespace vcard {

int exportContacts(const ContactBook& book, QIODevice& device, const ExportOptions& options,
                   const std::function<bool(qint64 done, qint64 total)>& progress)
{
    const QList<Contact> contacts = book.readContacts(options.contactIds);
    QList<FieldType> declared = book.fieldTypes();
    // For a pick, only the field types that some picked contact uses travel along; a whole export
    // keeps all types, used or not.
    if (!options.contactIds.isEmpty()) {
        QSet<QString> used;
        for (const Contact& contact : contacts) {
            for (const FieldValue& field : contact.fields)
                used.insert(field.fieldType);
        }
        declared.removeIf([&](const FieldType& type) { return !used.contains(type.name); });
    }
    Writer writer(device, options.version);
    qint64 done = 0;
    for (const Contact& contact : contacts) {
        writer.write(cardFromContact(contact, options.version, done == 0 ? declared : QList<FieldType>()));
        // Progress is asked every 1000 cards; a cancel throws, and the file variant then discards
        // the partial file.
        if (++done % 1000 == 0 && progress && !progress(done, contacts.size()))
            throw Cancelled();
    }
    if (progress)
        progress(contacts.size(), contacts.size());
    return int(contacts.size());
}

int exportContactsToFile(const ContactBook& book, const QString& path, const ExportOptions& options,
                         const std::function<bool(qint64 done, qint64 total)>& progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString()));
    int written = 0;
    try {
        written = exportContacts(book, file, options, progress);
    } catch (const Error& error) {
        file.cancelWriting();
        throw Error(QStringLiteral("%1: %2").arg(path, error.message()));
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw Error(QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString()));
    return written;
}

} // namespace vcard
