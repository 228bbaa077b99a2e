/*
 * Holds the value-level helpers for parsed cards: version text, parameter lookups, TYPE and PREF
 * interpretation, component splitting, group labels and the text escapes of values. Property::text
 * and Property::components undo escapes that the reader leaves in value, and escapeText and
 * joinComponents produce them when writing.
 */
#include "VCard.h"

namespace vcard {

QString versionText(Version version)
{
    switch (version) {
    case Version::V21:
        return QStringLiteral("2.1");
    case Version::V30:
        return QStringLiteral("3.0");
    case Version::V40:
        break;
    }
    // Version::V40, and any value the switch does not return for, gives "4.0".
    return QStringLiteral("4.0");
}

std::optional<Version> versionFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("2.1"))
        return Version::V21;
    if (trimmed == QLatin1String("3.0"))
        return Version::V30;
    if (trimmed == QLatin1String("4.0"))
        return Version::V40;
    return std::nullopt;
}

QStringList Property::parameterValues(const QString& parameterName) const
{
    QStringList values;
    // Values of every parameter of that name are joined in the order they were written, so
    // TYPE=a;TYPE=b gives both.
    for (const Parameter& parameter : parameters) {
        if (parameter.name == parameterName)
            values += parameter.values;
    }
    return values;
}

QStringList Property::types() const
{
    QStringList result;
    for (const QString& written : parameterValues(QStringLiteral("TYPE"))) {
        // 4.0 allows TYPE="work,voice" quoted as one value.
        for (const QString& part : written.split(QLatin1Char(','), Qt::SkipEmptyParts))
            result += part.trimmed().toLower();
    }
    return result;
}

bool Property::hasType(const QString& type) const
{
    return types().contains(type);
}

// The smallest numeric PREF wins among several, and values that do not parse are ignored;
// TYPE=pref counts as 1 only when no numeric PREF was found.
std::optional<int> Property::preference() const
{
    std::optional<int> best;
    for (const QString& written : parameterValues(QStringLiteral("PREF"))) {
        bool ok = false;
        const int pref = written.trimmed().toInt(&ok);
        if (ok && (!best || pref < *best))
            best = pref;
    }
    if (!best && hasType(QStringLiteral("pref")))
        best = 1;
    return best;
}

QString Property::text() const
{
    return unescapeText(value);
}

QStringList Property::components() const
{
    QStringList parts;
    QString current;
    // A backslash and the character after it are copied as a pair, so "a\;b;c" splits into "a;b"
    // and "c". A backslash as the last character is copied alone.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            current += c;
            current += value.at(++i);
        } else if (c == QLatin1Char(';')) {
            parts += unescapeText(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts += unescapeText(current);
    return parts;
}

void Property::addParameter(const QString& parameterName, const QStringList& values)
{
    parameters.append(Parameter { parameterName, values });
}

const Property* Card::find(const QString& name) const
{
    for (const Property& property : properties) {
        if (property.name == name)
            return &property;
    }
    return nullptr;
}

// The group is matched without regard to case, and the first X-ABLABEL of that group decides.
QString Card::groupLabel(const Property& property) const
{
    if (property.group.isEmpty())
        return {};
    for (const Property& other : properties) {
        if (other.name == QLatin1String("X-ABLABEL")
            && other.group.compare(property.group, Qt::CaseInsensitive) == 0) {
            QString label = other.text().trimmed();
            if (label.startsWith(QLatin1String("_$!<")) && label.endsWith(QLatin1String(">!$_")))
                label = label.mid(4, label.size() - 8);
            return label;
        }
    }
    return {};
}

QString escapeText(const QString& text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\':
            result += QLatin1String("\\\\");
            break;
        case ',':
            result += QLatin1String("\\,");
            break;
        case ';':
            result += QLatin1String("\\;");
            break;
        // A CR LF pair and a lone CR both become a single "\n".
        case '\r':
            // A CR LF pair is one line break.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            result += QLatin1String("\\n");
            break;
        case '\n':
            result += QLatin1String("\\n");
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString unescapeText(const QString& escaped)
{
    // Text without any backslash has nothing to undo and is returned as it is.
    if (!escaped.contains(QLatin1Char('\\')))
        return escaped;
    QString result;
    result.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        // A backslash at the very end has no escape to start and is kept as written.
        if (c != QLatin1Char('\\') || i + 1 == escaped.size()) {
            result += c;
            continue;
        }
        const QChar next = escaped.at(++i);
        switch (next.unicode()) {
        case 'n':
        case 'N':
            result += QLatin1Char('\n');
            break;
        case '\\':
        case ',':
        case ';':
        case ':':
            result += next;
            break;
        default:
            // Not an escape that any version defines: keep it as written.
            result += c;
            result += next;
        }
    }
    return result;
}

// Each part is escaped before joining, so a ";" inside a part becomes "\;" and cannot split the
// value when it is read.
QString joinComponents(const QStringList& parts)
{
    QStringList escaped;
    escaped.reserve(parts.size());
    for (const QString& part : parts)
        escaped += escapeText(part);
    return escaped.join(QLatin1Char(';'));
}

} // namespace vcard
