/*
 * Turns cards into vCard text on a QIODevice. write frames each card with BEGIN, VERSION and END
 * lines, builds each property with propertyLine, folds it with fold and passes the whole card to
 * put, which throws on a short write. propertyLine escapes and quotes parameter values but copies
 * the property value unchanged. The static helpers keep no state.
 */
#include "VCardWriter.h"

#include "VCardError.h"

#include <QIODevice>

namespace vcard {
namespace {

// Octets per physical line before CR LF. A continuation line's leading space counts toward it, so
// continuation lines carry 74 octets of content.
constexpr qsizetype kLineOctets = 75;

// "^" is doubled first, so a literal caret is not read as the start of an escape. CR is dropped
// and LF becomes "^n". For example, a"b;c becomes "a^'b;c", quoted because of the ";".
QString parameterValueText(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('^'))
            text += QLatin1String("^^");
        else if (c == QLatin1Char('"'))
            text += QLatin1String("^'");
        else if (c == QLatin1Char('\n'))
            text += QLatin1String("^n");
        else if (c != QLatin1Char('\r'))
            text += c;
    }
    if (text.contains(QLatin1Char(':')) || text.contains(QLatin1Char(';')) || text.contains(QLatin1Char(',')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

} // namespace

Writer::Writer(QIODevice& device, Version version)
    : m_device(device)
    , m_version(version)
{ }

void Writer::write(const Card& card)
{
    QByteArray bytes = "BEGIN:VCARD\r\nVERSION:" + versionText(m_version).toLatin1() + "\r\n";
    for (const Property& property : card.properties)
        bytes += fold(propertyLine(property));
    bytes += "END:VCARD\r\n";
    put(bytes);
}

QByteArray Writer::propertyLine(const Property& property)
{
    QString line;
    if (!property.group.isEmpty())
        line += property.group + QLatin1Char('.');
    line += property.name;
    for (const Parameter& parameter : property.parameters) {
        line += QLatin1Char(';') + parameter.name + QLatin1Char('=');
        QStringList values;
        for (const QString& value : parameter.values)
            values += parameterValueText(value);
        line += values.join(QLatin1Char(','));
    }
    line += QLatin1Char(':') + property.value;
    return line.toUtf8();
}

QByteArray Writer::fold(const QByteArray& line)
{
    QByteArray folded;
    folded.reserve(line.size() + line.size() / 64 * 3 + 2);
    qsizetype position = 0;
    qsizetype room = kLineOctets;
    // For a 200-byte ASCII line, the first piece is 75 bytes, the next is 74 and the last 51, each
    // followed by CR LF, with the two continuations starting with a space.
    while (line.size() - position > room) {
        qsizetype cut = position + room;
        // Never between the bytes of one UTF-8 character.
        while (cut > position + 1 && (uchar(line.at(cut)) & 0xC0) == 0x80)
            --cut;
        folded += line.mid(position, cut - position);
        folded += "\r\n ";
        position = cut;
        room = kLineOctets - 1;
    }
    folded += line.mid(position);
    folded += "\r\n";
    return folded;
}

void Writer::put(const QByteArray& bytes)
{
    // A partial write counts as a failure, just as -1 does.
    if (m_device.write(bytes) != bytes.size())
        throw Error(QStringLiteral("the file cannot be written: %1").arg(m_device.errorString()));
}

} // namespace vcard
