#pragma once

#include "VCard.h"

#include <QByteArray>
#include <QList>
#include <functional>

class QIODevice;

namespace vcard {

// Reads the vCard files that phones, web mail services and desktop address
// books write, versions 2.1, 3.0 and 4.0, leniently: LF or CR LF, a byte-order
// mark, folded lines, QUOTED-PRINTABLE with soft line breaks and CHARSET,
// parameters with or without "TYPE=", grouped properties, inline binary data
// (PHOTO, 2.1 base64 blocks), a 2.1 AGENT card nested in another. Text is
// UTF-8 unless a property names its CHARSET or the file is not valid UTF-8,
// when it is read as Windows-1252 (a superset of Latin-1 for text).
//
// What cannot be read as a card throws vcard::Error with the line: a file that
// is not a vCard, a card without END:VCARD, END or BEGIN out of place, an
// unknown VERSION, a CHARSET that is unknown or that the bytes do not match.
// A plain class without state between calls; any thread.
class Reader
{
public:
    // Told the bytes read so far and the total now and then; returning false
    // stops the read with vcard::Cancelled.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    static QList<Card> read(const QByteArray& data, const Progress& progress = {});
    static QList<Card> read(QIODevice& device, const Progress& progress = {});
};

} // namespace vcard
