#pragma once

#include "ContactBook.h"
#include "VCard.h"

class QIODevice;

namespace vcard {

struct ExportOptions
{
    Version version = Version::V40;
    QList<qint64> contactIds; // empty: every contact
};

// Writes contacts of the book as vCards, in key order. The first card carries
// the field types (all of them for a whole export, those in use for a pick)
// with their order, so that our own import puts them back as they were.
// Returns the number of cards written; throws vcard::Error or Cancelled.
int exportContacts(const ContactBook& book, QIODevice& device, const ExportOptions& options = {},
                   const std::function<bool(qint64 done, qint64 total)>& progress = {});

// The same into a file, written beside it under another name and moved into
// place only when complete, so a failure leaves any earlier file as it was.
int exportContactsToFile(const ContactBook& book, const QString& path, const ExportOptions& options = {},
                         const std::function<bool(qint64 done, qint64 total)>& progress = {});

} // namespace vcard
