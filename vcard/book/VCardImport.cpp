/*
 * Builds an import plan in two stages. prepare reads each file, maps its cards to contacts and
 * checks every text against the book's column limits, without writing anything. commit then hands
 * all planned contacts and declared field types to ContactBook::addContacts, which adds them in
 * one transaction. A file with any error contributes only its error message, so the plan holds
 * only files that passed whole. The plan also lists the field type names the book does not yet
 * know.
 */
#include "VCardImport.h"

#include "VCardError.h"
#include "VCardReader.h"

#include <QFile>
#include <QSet>

namespace vcard {
namespace {

QString located(const QString& file, int line, const QString& message)
{
    // A positive line gives "a.vcf:12: text"; a line of 0 or less gives "a.vcf: text".
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message)
                    : QStringLiteral("%1: %2").arg(file, message);
}

QString tooLong(const QString& cardName, const QString& what, qsizetype size, int limit)
{
    return QStringLiteral("the card \"%1\" has %2 of %3 characters; at most %4 fit")
        .arg(cardName, what)
        .arg(size)
        .arg(limit);
}

} // namespace

QString checkFits(const Contact& contact, const ColumnLimits& limits)
{
    const QString& name = contact.name;
    // Lengths count code points as SQLite does, so a character outside the Basic Multilingual
    // Plane counts once, not twice.
    if (const qsizetype size = characterCount(name); size > limits.name)
        return tooLong(name, QStringLiteral("a name"), size, limits.name);
    if (const qsizetype size = characterCount(contact.phone); size > limits.phone)
        return tooLong(name, QStringLiteral("a phone number \"%1\"").arg(contact.phone), size, limits.phone);
    // Checks stop at the first fault, so each card yields at most one message.
    for (const FieldValue& field : contact.fields) {
        if (const qsizetype size = characterCount(field.fieldType); size > limits.fieldTypeName)
            return tooLong(name, QStringLiteral("a field type name \"%1\"").arg(field.fieldType), size,
                           limits.fieldTypeName);
        if (field.fieldType.trimmed().isEmpty())
            return QStringLiteral("the card \"%1\" has a field without a type name").arg(name);
        if (const qsizetype size = characterCount(field.value); size > limits.value)
            return tooLong(name, QStringLiteral("a value for \"%1\"").arg(field.fieldType), size,
                           limits.value);
    }
    for (const CallNote& note : contact.notes) {
        if (const qsizetype size = characterCount(note.text); size > limits.note)
            return tooLong(name, QStringLiteral("a call note"), size, limits.note);
    }
    // An empty string means the contact fits.
    return {};
}

ImportPlan ImportPlan::prepare(const ContactBook& book, const QStringList& files,
                               const MappingOptions& options, const Progress& progress)
{
    ImportPlan plan;
    for (const QString& file : files)
        plan.addFile(book, file, options, progress);
    return plan;
}

void ImportPlan::addFile(const ContactBook& book, const QString& file, const MappingOptions& options,
                         const Progress& progress)
{
    FileOutcome outcome;
    outcome.file = file;
    QList<PlannedContact> planned;
    QList<FieldType> declared;
    try {
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("cannot be read: %1").arg(input.errorString()));
        // The whole file is read into memory and parsed before any card is mapped.
        const QList<Card> cards = Reader::read(input.readAll(), progress);
        for (const Card& card : cards) {
            MappedCard mapped = contactFromCard(card, options);
            // Cards that map to nothing are counted, not planned.
            if (mapped.empty) {
                ++outcome.emptyCards;
                continue;
            }
            const QString fault = checkFits(mapped.contact, book.limits());
            if (!fault.isEmpty())
                throw Error(fault, card.firstLine);
            declared += mapped.declaredTypes;
            planned.append({ std::move(mapped.contact), file, card.firstLine });
        }
        for (const FieldType& type : declared) {
            // Declared types are checked as well, since they may name types that no contact uses.
            if (characterCount(type.name) > book.limits().fieldTypeName || type.name.trimmed().isEmpty())
                throw Error(QStringLiteral("the field type \"%1\" does not fit").arg(type.name));
        }
    } catch (const Error& error) {
        outcome.error = located(file, error.line(), error.message());
        // A failed file reports only its error; empty cards counted before the fault are dropped
        // with the rest.
        outcome.emptyCards = 0;
        m_files.append(outcome);
        return;
    }
    outcome.contacts = int(planned.size());
    m_files.append(outcome);
    // Results are merged only after the whole file has passed, so a bad file leaves the plan as it
    // was.
    m_declared += declared;
    // Declared types are noted first, so m_newFieldTypes lists them in declaration order ahead of
    // those met only in contacts.
    for (const FieldType& type : declared)
        noteNewFieldTypes(book, {}, { type });
    for (const PlannedContact& contact : planned)
        noteNewFieldTypes(book, contact.contact, {});
    m_contacts += planned;
}

void ImportPlan::noteNewFieldTypes(const ContactBook& book, const Contact& contact,
                                   const QList<FieldType>& declared)
{
    auto note = [&](const QString& name) {
        // A name is new only if the book resolves it to no existing type, by exact name or by
        // case, and it is not already listed.
        if (!m_newFieldTypes.contains(name) && !book.existingFieldType(name))
            m_newFieldTypes += name;
    };
    for (const FieldType& type : declared)
        note(type.name);
    for (const FieldValue& field : contact.fields)
        note(field.fieldType);
}

bool ImportPlan::hasErrors() const
{
    for (const FileOutcome& outcome : m_files) {
        if (!outcome.error.isEmpty())
            return true;
    }
    return false;
}

QStringList ImportPlan::errors() const
{
    QStringList result;
    for (const FileOutcome& outcome : m_files) {
        if (!outcome.error.isEmpty())
            result += outcome.error;
    }
    return result;
}

void ImportPlan::commit(ContactBook& book, const Progress& progress) const
{
    QList<Contact> contacts;
    contacts.reserve(m_contacts.size());
    // Only the contacts go to the book; their source file and line stay in the plan.
    for (const PlannedContact& planned : m_contacts)
        contacts.append(planned.contact);
    // Declared types from all files go together, and addContacts keeps the first order given for a
    // repeated name.
    book.addContacts(contacts, m_declared, progress);
}

} // namespace vcard
