#pragma once

#include "VCard.h"

#include <QByteArray>

class QIODevice;

namespace vcard {

// Writes cards as RFC 6350 (4.0) or RFC 2426 (3.0) say: UTF-8, CR LF line
// ends, lines folded at 75 octets without splitting a character, parameter
// values quoted where they hold ":", ";" or "," and their quotes and line
// breaks written as RFC 6868 carets. Property values are written as they
// stand: they are already escaped (escapeText, joinComponents).
// The device is owned by the caller and must stay open while writing.
class Writer
{
public:
    Writer(QIODevice& device, Version version);

    Version version() const { return m_version; }
    // Writes one card with the writer's version (the card's own is ignored).
    // Throws vcard::Error when the device refuses the bytes.
    void write(const Card& card);

    static QByteArray propertyLine(const Property& property);
    static QByteArray fold(const QByteArray& line);

private:
    void put(const QByteArray& bytes);

    QIODevice& m_device;
    Version m_version;
};

} // namespace vcard
