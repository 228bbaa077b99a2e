/*
 * Turns the bytes of a vCard file into cards. The parser first handles the byte order mark or
 * UTF-16, then decides once whether the whole file is valid UTF-8 or falls back to windows-1252.
 * It splits the data into physical lines and joins them into logical lines: quoted-printable soft
 * breaks, folded continuation lines and base64 continuation lines. Each logical line then goes
 * through a BEGIN/END state machine that builds the current card and skips a nested 2.1 AGENT
 * card. Every fault throws vcard::Error with the physical line, and a progress callback that
 * returns false throws vcard::Cancelled.
 */
#include "VCardReader.h"

#include "VCardError.h"

#include <QIODevice>
#include <QStringDecoder>
#include <map>
#include <memory>

namespace vcard {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Expects a character accepted by isHex; "| 0x20" lower-cases A to F so that both cases share one
// formula.
int hexValue(char c)
{
    if (c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

QByteArray decodeQuotedPrintable(const QByteArray& bytes)
{
    QByteArray result;
    result.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // The "i + 2 < size" check means both hex digits must be present, so a "=" too close to
        // the end stays literal.
        if (c == '=' && i + 2 < bytes.size() && isHex(bytes.at(i + 1)) && isHex(bytes.at(i + 2))) {
            result += char(hexValue(bytes.at(i + 1)) * 16 + hexValue(bytes.at(i + 2)));
            i += 2;
        } else {
            // A lone "=" that starts no escape is taken as written.
            result += c;
        }
    }
    return result;
}

// RFC 6868: ^n is a line break, ^' a double quote, ^^ a caret.
QString decodeCarets(const QString& value)
{
    if (!value.contains(QLatin1Char('^')))
        return value;
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // Only ^n, ^' and ^^ are decoded; "^^n" gives "^n", because the second caret is consumed
        // by the first, and any other caret is kept.
        if (c == QLatin1Char('^') && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            if (next == QLatin1Char('n')) {
                result += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('\'')) {
                result += QLatin1Char('"');
                ++i;
                continue;
            }
            if (next == QLatin1Char('^')) {
                result += QLatin1Char('^');
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

bool isEncodingWord(const QString& word)
{
    return word == QLatin1String("QUOTED-PRINTABLE") || word == QLatin1String("BASE64")
        || word == QLatin1String("B") || word == QLatin1String("8BIT") || word == QLatin1String("7BIT");
}

// The position of the ":" that ends a property's name and parameters, passing
// over quoted parameter values; -1 when there is none.
qsizetype headEnd(const QByteArray& line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted)
            return i;
    }
    return -1;
}

// Whether the parameters of a property line name an encoding word; most
// lines have no parameters at all, and those are passed over at once.
struct HeadWords
{
    bool quotedPrintable = false;
    bool base64 = false;
};

// Finds the encoding by substring search on the upper-cased head, so both
// "ENCODING=QUOTED-PRINTABLE" and the bare 2.1 word "QUOTED-PRINTABLE" match.
HeadWords headWords(const QByteArray& line)
{
    const qsizetype end = headEnd(line);
    const QByteArrayView head = end < 0 ? QByteArrayView(line) : QByteArrayView(line).first(end);
    if (!head.contains(';'))
        return {};
    const QByteArray upper = head.toByteArray().toUpper();
    return { upper.contains("QUOTED-PRINTABLE"), upper.contains("BASE64") };
}

class Parser
{
public:
    Parser(const QByteArray& data, const Reader::Progress& progress)
        : m_data(data)
        , m_progress(progress)
    { }

    QList<Card> run()
    {
        skipByteOrderMark();
        // UTF-8 validity is judged once for the whole file after the mark, so one bad byte makes
        // every value without a CHARSET use the fallback decoder.
        m_utf8 = isValidUtf8(m_data.mid(m_start));
        int lineNumber = 0;
        qsizetype position = m_start;
        while (position < m_data.size()) {
            qsizetype end = m_data.indexOf('\n', position);
            if (end < 0)
                end = m_data.size();
            QByteArray raw = m_data.mid(position, end - position);
            if (raw.endsWith('\r'))
                raw.chop(1);
            // Line numbers count physical lines from 1, the ones Error reports; a trailing CR is
            // chopped so that CR LF files split the same way.
            position = end + 1;
            ++lineNumber;
            takePhysicalLine(raw, lineNumber);
            // The callback is asked every 1024 lines with bytes done and the total; a false answer
            // cancels the read.
            if (m_progress && (lineNumber & 1023) == 0 && !m_progress(position, m_data.size()))
                throw Cancelled();
        }
        // The last logical line is still pending after the loop and must be flushed before the
        // open-card check.
        flushPending();
        if (m_card)
            throw Error(QStringLiteral("the card that begins on this line is not closed by END:VCARD; "
                                       "the file may be cut short"),
                        m_card->firstLine);
        if (m_cards.isEmpty())
            throw Error(QStringLiteral("the file holds no vCard (no BEGIN:VCARD)"), 1);
        // The final call reports completion only, and its answer is ignored.
        if (m_progress)
            m_progress(m_data.size(), m_data.size());
        return m_cards;
    }

private:
    void skipByteOrderMark()
    {
        if (m_data.startsWith("\xEF\xBB\xBF")) {
            // Starting after the three-byte mark keeps it out of the first line's property name.
            m_start = 3;
        } else if (m_data.startsWith("\xFF\xFE") || m_data.startsWith("\xFE\xFF")) {
            // Some desktop programs save UTF-16; read it as the UTF-8 it spells.
            QStringDecoder decoder(m_data.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                                 : QStringDecoder::Utf16BE);
            const QString text = decoder(m_data.mid(2));
            // m_start stays 0 here; line numbers then count lines of the converted text.
            m_data = text.toUtf8();
        }
    }

    static bool isValidUtf8(const QByteArray& bytes)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString ignored = decoder(bytes);
        return !decoder.hasError();
    }

    // The order of the checks matters. A quoted-printable line ending in "=" takes the next line
    // whatever it begins with, even a blank or a colon, and only after that are folding and base64
    // continuation considered.
    void takePhysicalLine(const QByteArray& raw, int lineNumber)
    {
        if (m_hasPending) {
            if (m_pendingQuotedPrintable && m_pending.endsWith('=')) {
                // A soft line break of quoted-printable text.
                m_pending.chop(1);
                m_pending += raw;
                return;
            }
            if (!raw.isEmpty() && isBlank(raw.at(0))) {
                // 2.1 keeps the blank that a fold was made before; later versions drop it.
                m_pending += m_version == Version::V21 ? raw : raw.mid(1);
                return;
            }
            // A base64 continuation line need not be indented; any non-empty line without a head
            // colon is taken as more data.
            if (m_pendingBase64 && !raw.isEmpty() && headEnd(raw) < 0) {
                m_pending += raw;
                return;
            }
            flushPending();
        }
        // A blank line ends the pending logical line and is itself skipped.
        if (raw.trimmed().isEmpty())
            return;
        m_pending = raw;
        m_pendingLine = lineNumber;
        m_hasPending = true;
        const HeadWords words = headWords(raw);
        m_pendingQuotedPrintable = words.quotedPrintable;
        m_pendingBase64 = words.base64;
    }

    void flushPending()
    {
        if (!m_hasPending)
            return;
        m_hasPending = false;
        takeLogicalLine(m_pending, m_pendingLine);
        m_pending.clear();
    }

    void takeLogicalLine(const QByteArray& line, int lineNumber)
    {
        const qsizetype colon = headEnd(line);
        if (colon < 0) {
            if (!m_card)
                throw notAVCard(lineNumber);
            // Lines inside a nested AGENT card are dropped, even malformed ones.
            if (m_nested > 0)
                return;
            throw Error(QStringLiteral("this line is not a vCard property (it has no \":\")"), lineNumber);
        }
        const QByteArray head = line.left(colon);
        const QByteArray rawValue = line.mid(colon + 1);
        const QByteArray upperHead = head.trimmed().toUpper();
        if (upperHead == "BEGIN") {
            begin(rawValue.trimmed().toUpper(), lineNumber);
            return;
        }
        if (upperHead == "END") {
            end(rawValue.trimmed().toUpper(), lineNumber);
            return;
        }
        if (!m_card)
            throw notAVCard(lineNumber);
        if (m_nested > 0)
            return;
        Property property = parseHead(head, lineNumber);
        property.value = decodeValue(property, rawValue);
        // Recorded for every property, so only a BEGIN:VCARD that directly follows an AGENT with
        // an empty value opens a nested card.
        m_lastWasAgent = property.name == QLatin1String("AGENT") && property.value.trimmed().isEmpty();
        // VERSION is not kept as a property; it sets the card's version and the folding rule for
        // the lines that follow.
        if (property.name == QLatin1String("VERSION")) {
            const std::optional<Version> version = versionFromText(property.value);
            if (!version)
                throw Error(QStringLiteral("unknown vCard version \"%1\"; versions 2.1, 3.0 and 4.0 are read")
                                .arg(property.value.trimmed()),
                            lineNumber);
            m_version = *version;
            m_card->version = *version;
            return;
        }
        m_card->properties.append(std::move(property));
    }

    Error notAVCard(int lineNumber) const
    {
        if (m_cards.isEmpty())
            return Error(QStringLiteral("this is not a vCard file: BEGIN:VCARD expected"), lineNumber);
        return Error(QStringLiteral("text between two cards: BEGIN:VCARD expected"), lineNumber);
    }

    void begin(const QByteArray& what, int lineNumber)
    {
        if (!m_card) {
            if (what != "VCARD")
                throw notAVCard(lineNumber);
            m_card = Card {};
            m_card->firstLine = lineNumber;
            // A card counts as 3.0 until its VERSION line says otherwise.
            m_card->version = Version::V30;
            m_version = Version::V30;
            m_lastWasAgent = false;
            return;
        }
        // Once nested, every further BEGIN only deepens the nesting, whatever it names, and END
        // undoes one level.
        if (m_nested > 0 || (m_lastWasAgent && what == "VCARD")) {
            // A 2.1 AGENT's own card: not a contact of this file.
            ++m_nested;
            return;
        }
        // The error points at the unclosed card's first line and names the new BEGIN in the text.
        if (what == "VCARD")
            throw Error(QStringLiteral("the card that begins on this line is not closed by END:VCARD "
                                       "before the next BEGIN:VCARD (line %1)")
                            .arg(lineNumber),
                        m_card->firstLine);
        throw Error(QStringLiteral("BEGIN:%1 inside a card").arg(QString::fromLatin1(what)), lineNumber);
    }

    void end(const QByteArray& what, int lineNumber)
    {
        if (!m_card)
            throw Error(
                QStringLiteral("END:%1 without a BEGIN:VCARD before it").arg(QString::fromLatin1(what)),
                lineNumber);
        if (m_nested > 0) {
            --m_nested;
            m_lastWasAgent = false;
            return;
        }
        if (what != "VCARD")
            throw Error(QStringLiteral("END:%1 where END:VCARD closes the card begun on line %2")
                            .arg(QString::fromLatin1(what))
                            .arg(m_card->firstLine),
                        lineNumber);
        // A card is kept only when END:VCARD closes it at the outer level.
        m_cards.append(std::move(*m_card));
        m_card.reset();
    }

    QString decodeText(const QByteArray& bytes) const
    {
        return m_utf8 ? QString::fromUtf8(bytes) : defaultDecoder()(bytes);
    }

    // Created on first use, so files that are valid UTF-8 never build it; when windows-1252 is not
    // available, Latin-1 is used.
    QStringDecoder& defaultDecoder() const
    {
        if (!m_fallback) {
            m_fallback = std::make_unique<QStringDecoder>("windows-1252", QStringDecoder::Flag::Stateless);
            if (!m_fallback->isValid())
                m_fallback = std::make_unique<QStringDecoder>(QStringDecoder::Latin1,
                                                              QStringDecoder::Flag::Stateless);
        }
        return *m_fallback;
    }

    Property parseHead(const QByteArray& headBytes, int lineNumber) const
    {
        const QString head = decodeText(headBytes);
        Property property;
        property.line = lineNumber;
        qsizetype i = 0;
        while (i < head.size() && head.at(i) != QLatin1Char(';'))
            ++i;
        QString name = head.left(i).trimmed();
        // The group is everything before the last dot of the name, so "item1.TEL" gives group
        // "item1".
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) {
            property.group = name.left(dot);
            name = name.mid(dot + 1);
        }
        property.name = name.toUpper();
        if (property.name.isEmpty())
            throw Error(QStringLiteral("a property without a name"), lineNumber);
        // After the name, each ";" starts a parameter; a parameter without "=" is a bare 2.1 word,
        // and an empty one (";;") is skipped.
        while (i < head.size() && head.at(i) == QLatin1Char(';')) {
            ++i;
            const qsizetype nameStart = i;
            while (i < head.size() && head.at(i) != QLatin1Char('=') && head.at(i) != QLatin1Char(';'))
                ++i;
            const QString parameterName = head.mid(nameStart, i - nameStart).trimmed().toUpper();
            if (i < head.size() && head.at(i) == QLatin1Char('=')) {
                ++i;
                property.addParameter(parameterName, parameterValues(head, i));
            } else if (!parameterName.isEmpty()) {
                // 2.1 writes "TEL;CELL;VOICE" and "NOTE;QUOTED-PRINTABLE".
                property.addParameter(isEncodingWord(parameterName) ? QStringLiteral("ENCODING")
                                                                    : QStringLiteral("TYPE"),
                                      { parameterName });
            }
        }
        return property;
    }

    // Advances i past the values, stopping at ";" or at the end. A quoted value keeps its inner
    // blanks and runs to the end when its quote is never closed, and any text after a closing
    // quote up to "," or ";" is dropped.
    static QStringList parameterValues(const QString& head, qsizetype& i)
    {
        QStringList values;
        while (true) {
            QString value;
            if (i < head.size() && head.at(i) == QLatin1Char('"')) {
                const qsizetype close = head.indexOf(QLatin1Char('"'), i + 1);
                const qsizetype stop = close < 0 ? head.size() : close;
                value = head.mid(i + 1, stop - i - 1);
                i = close < 0 ? head.size() : close + 1;
                while (i < head.size() && head.at(i) != QLatin1Char(',') && head.at(i) != QLatin1Char(';'))
                    ++i;
            } else {
                const qsizetype start = i;
                while (i < head.size() && head.at(i) != QLatin1Char(',') && head.at(i) != QLatin1Char(';'))
                    ++i;
                value = head.mid(start, i - start).trimmed();
            }
            values += decodeCarets(value);
            if (i < head.size() && head.at(i) == QLatin1Char(','))
                ++i;
            else
                return values;
        }
    }

    QString decodeValue(const Property& property, const QByteArray& rawValue)
    {
        const QStringList encodings = property.parameterValues(QStringLiteral("ENCODING"));
        const QString encoding = encodings.isEmpty() ? QString() : encodings.first().toUpper();
        // Base64 values are kept as their undecoded text, not decoded into bytes.
        if (encoding == QLatin1String("BASE64") || encoding == QLatin1String("B"))
            return QString::fromLatin1(rawValue);
        // Quoted-printable is undone to bytes first, and those bytes are then decoded by the
        // CHARSET decoder or the file-wide one.
        const QByteArray bytes
            = encoding == QLatin1String("QUOTED-PRINTABLE") ? decodeQuotedPrintable(rawValue) : rawValue;
        const QStringList charsets = property.parameterValues(QStringLiteral("CHARSET"));
        if (charsets.isEmpty())
            return decodeText(bytes);
        const QString charset = charsets.first().trimmed().toUpper();
        QStringDecoder& decoder = decoderFor(charset, property.line);
        QString text = decoder(bytes);
        // With a declared CHARSET, bytes that do not fit it refuse the file instead of being
        // replaced.
        if (decoder.hasError())
            throw Error(QStringLiteral("the text of %1 is not valid %2 as its CHARSET says")
                            .arg(property.name, charset),
                        property.line);
        return text;
    }

    // Keeps one decoder per charset name for the whole file; an unknown name throws at the
    // property's line.
    QStringDecoder& decoderFor(const QString& charset, int lineNumber)
    {
        auto found = m_decoders.find(charset);
        if (found == m_decoders.end()) {
            auto decoder = std::make_unique<QStringDecoder>(charset.toLatin1().constData(),
                                                            QStringDecoder::Flag::Stateless);
            if (!decoder->isValid())
                throw Error(QStringLiteral("unknown character set \"%1\"").arg(charset), lineNumber);
            found = m_decoders.emplace(charset, std::move(decoder)).first;
        }
        // A decoder that failed once keeps its error flag; start each value afresh.
        if (found->second->hasError())
            found->second = std::make_unique<QStringDecoder>(charset.toLatin1().constData(),
                                                             QStringDecoder::Flag::Stateless);
        return *found->second;
    }

    QByteArray m_data;
    // Holds a reference to the caller's callback, which has to outlive run().
    const Reader::Progress& m_progress;
    qsizetype m_start = 0;
    bool m_utf8 = true;
    mutable std::unique_ptr<QStringDecoder> m_fallback;
    // Keyed by the trimmed, upper-cased CHARSET value, so "utf-8" and "UTF-8" share a decoder.
    std::map<QString, std::unique_ptr<QStringDecoder>> m_decoders;

    // The logical line being gathered from physical lines, kept until a line arrives that does not
    // continue it.
    QByteArray m_pending;
    int m_pendingLine = 0;
    bool m_hasPending = false;
    bool m_pendingQuotedPrintable = false;
    bool m_pendingBase64 = false;

    QList<Card> m_cards;
    std::optional<Card> m_card;
    Version m_version = Version::V30;
    // The depth of BEGIN lines inside a nested AGENT card; while it is above 0, properties are not
    // read.
    int m_nested = 0;
    bool m_lastWasAgent = false;
};

} // namespace

QList<Card> Reader::read(const QByteArray& data, const Progress& progress)
{
    if (data.trimmed().isEmpty())
        throw Error(QStringLiteral("the file is empty"), 1);
    return Parser(data, progress).run();
}

QList<Card> Reader::read(QIODevice& device, const Progress& progress)
{
    // Reads the whole device into memory first; the parser works only on a complete byte array.
    return read(device.readAll(), progress);
}

} // namespace vcard
