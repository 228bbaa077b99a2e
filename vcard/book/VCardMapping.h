#pragma once

#include "Contact.h"
#include "VCard.h"

// The one statement of how cards and contacts map onto each other (the help
// page vcard-mapping.html says the same in words):
//
//   card                                   contact
//   FN, or N when FN is missing            name
//   the preferred voice or cell TEL        Phone: digits and + * # , ( ) - . / and blanks, as typed
//   EMAIL                                  field "E-mail"
//   URL                                    field "Web-site"
//   TEL of type fax                        field "Fax"
//   other TEL: cell / pager / home / work  fields "Mobile", "Pager", "Home phone", "Work phone";
//              any other                   its X-ABLabel, else "Other phone"
//   ADR, ORG                               fields "Address", "Company" (parts joined by ", ")
//   BDAY                                   field "Birthday" (19800517 read as 1980-05-17)
//   NOTE, TITLE                            fields "Comment", "Position"
//   anything else                          only when asked: a field named by its X-ABLabel
//                                          or by the property's name
//   no name at all                         the phone, else the first e-mail, else the company
//
// Export writes the inverse; a field of any other type as X-TESMORA-FIELD with
// its type's name, each call note as X-TESMORA-CALL with its date, and on the
// first card the field types with their order (X-TESMORA-FIELDTYPE). A card
// with our PRODID is read back exactly: its name and phone as written.
// Plain functions; any thread.
namespace vcard {

inline const QString kProductId = QStringLiteral("-//Nuvek//Orvanta Light vCard//EN");

struct MappingOptions
{
    // Keep properties that map to nothing as fields named after them.
    bool keepOtherProperties = false;
};

struct MappedCard
{
    Contact contact;
    QList<FieldType> declaredTypes; // X-TESMORA-FIELDTYPE of our own files
    bool empty = false; // no name, phone, field or note: nothing to import
};

MappedCard contactFromCard(const Card& card, const MappingOptions& options = {});

// declaredTypes go on this card (the first of a file) so that a field type
// keeps its order, and one without values is not lost.
Card cardFromContact(const Contact& contact, Version version, const QList<FieldType>& declaredTypes = {});

// Keeps the characters a phone number may hold.
QString phoneCharacters(const QString& text);

} // namespace vcard
