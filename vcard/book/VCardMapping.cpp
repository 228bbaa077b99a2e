/*
 * Translates between parsed cards and contacts, in both directions, through the same lookup
 * tables. contactFromCard walks a card's properties once. It skips the TEL chosen as the phone,
 * turns other TELs and mapped properties into fields, and turns the program's own X- properties
 * back into fields, call notes and declared field types; the name is settled last, from FN, N or
 * fallbacks. cardFromContact writes the inverse, with fieldProperty choosing each field's
 * property. A card whose PRODID equals kProductId counts as the program's own, and its values are
 * then taken as written rather than cleaned.
 */
#include "VCardMapping.h"

#include <QRegularExpression>
#include <QUuid>

namespace vcard {
namespace {

const QString kFieldProperty = QStringLiteral("X-TESMORA-FIELD");
const QString kCallProperty = QStringLiteral("X-TESMORA-CALL");
const QString kFieldTypeProperty = QStringLiteral("X-TESMORA-FIELDTYPE");
const QString kNameParameter = QStringLiteral("X-NAME");
const QString kDateParameter = QStringLiteral("X-DATE");
const QString kOrderParameter = QStringLiteral("X-ORDER");

// Decides how a property's value is read into a field and written back out.
enum class Shape
{
    Text, // the value as text
    Uri, // a URI: written without text escapes
    Parts, // ORG: parts joined by ", "
    Address, // ADR: the street first
    Date, // BDAY
};

struct PropertyMapping
{
    const char* property;
    const char* fieldType;
    Shape shape;
};

// Properties that map onto one field type each, both ways.
const PropertyMapping kPropertyMappings[] = {
    { "EMAIL", "E-mail", Shape::Text },   { "URL", "Web-site", Shape::Uri },
    { "ADR", "Address", Shape::Address }, { "ORG", "Company", Shape::Parts },
    { "BDAY", "Birthday", Shape::Date },  { "NOTE", "Comment", Shape::Text },
    { "TITLE", "Position", Shape::Text },
};

struct NumberMapping
{
    const char* type; // TEL's TYPE, lower case
    const char* fieldType;
};

// Numbers other than the contact's phone, by the first of these types they
// carry; fax wins over home or work.
const NumberMapping kNumberMappings[] = {
    { "fax", "Fax" },         { "cell", "Mobile" },     { "pager", "Pager" },
    { "home", "Home phone" }, { "work", "Work phone" },
};
const QString kOtherPhone = QStringLiteral("Other phone");

// Types that make a TEL something other than a voice line.
const char* const kNotVoice[] = { "fax", "pager", "modem", "bbs", "video", "textphone", "text", "msg" };

// Properties that are part of the card's frame, used for the name, or
// binary: never kept as fields.
const char* const kNeverKept[]
    = { "PRODID", "FN",        "N",     "UID",     "REV",   "PHOTO", "LOGO",         "SOUND",
        "KEY",    "X-ABLABEL", "AGENT", "VERSION", "BEGIN", "END",   "CLIENTPIDMAP", "X-ABUID" };

// Besides the fixed list, any property with the program's own prefix is dropped, so that an
// unknown one of its own never turns into a field when other properties are kept.
bool isNeverKept(const QString& name)
{
    for (const char* never : kNeverKept) {
        if (name == QLatin1String(never))
            return true;
    }
    return name.startsWith(QLatin1String("X-TESMORA-"));
}

const PropertyMapping* mappingForProperty(const QString& name)
{
    for (const PropertyMapping& mapping : kPropertyMappings) {
        if (name == QLatin1String(mapping.property))
            return &mapping;
    }
    return nullptr;
}

const PropertyMapping* mappingForFieldType(const QString& fieldType)
{
    for (const PropertyMapping& mapping : kPropertyMappings) {
        if (fieldType == QLatin1String(mapping.fieldType))
            return &mapping;
    }
    return nullptr;
}

const NumberMapping* numberMappingForFieldType(const QString& fieldType)
{
    for (const NumberMapping& mapping : kNumberMappings) {
        if (fieldType == QLatin1String(mapping.fieldType))
            return &mapping;
    }
    return nullptr;
}

// Types come lower case from Property::types, so TYPE=FAX and TYPE=fax are both caught.
bool isVoiceNumber(const Property& tel)
{
    const QStringList types = tel.types();
    for (const char* notVoice : kNotVoice) {
        if (types.contains(QLatin1String(notVoice)))
            return false;
    }
    return true;
}

// Removes a leading "tel:" in any case, as used by TEL values written as URIs.
QString numberText(const Property& tel)
{
    QString text = tel.text().trimmed();
    if (text.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        text = text.mid(4);
    return text;
}

// Fallback order: a TYPE from kNumberMappings, then the X-ABLabel of the TEL's group, then "Other
// phone".
QString numberFieldType(const Card& card, const Property& tel)
{
    const QStringList types = tel.types();
    for (const NumberMapping& mapping : kNumberMappings) {
        if (types.contains(QLatin1String(mapping.type)))
            return QString::fromLatin1(mapping.fieldType);
    }
    const QString label = card.groupLabel(tel);
    return label.isEmpty() ? kOtherPhone : label;
}

// Trims each part and drops empty ones, so ORG "Acme;;Sales " gives "Acme, Sales".
QString joinedParts(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            kept += trimmed;
    }
    return kept.join(QStringLiteral(", "));
}

// Pads to the seven ADR components so that indexing cannot run past the end; ";;1 Main
// St;Springfield;;12345;USA" gives "1 Main St, Springfield, 12345, USA".
QString addressText(const Property& adr)
{
    // post office box; extended address; street; locality; region; postal code; country
    QStringList parts = adr.components();
    while (parts.size() < 7)
        parts += QString();
    return joinedParts({ parts[2], parts[1], parts[0], parts[3], parts[4], parts[5], parts[6] });
}

// Only the eight-digit basic form is rewritten, as "19800517" to "1980-05-17"; any other text is
// returned unchanged.
QString dateText(const QString& text)
{
    static const QRegularExpression basic(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch match = basic.match(text);
    if (match.hasMatch())
        return match.captured(1) + QLatin1Char('-') + match.captured(2) + QLatin1Char('-')
            + match.captured(3);
    return text;
}

// For the program's own cards (ours) a value is read just as cardFromContact wrote it, and nothing
// is trimmed or rejoined.
QString valueFor(const Property& property, Shape shape, bool ours)
{
    switch (shape) {
    case Shape::Text:
        // 2.1 quoted-printable text carries CR LF line breaks; the program keeps LF.
        return ours ? property.text() : property.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    case Shape::Uri:
        // Own files write URIs unescaped, so the raw value is kept rather than unescaped by
        // text().
        return ours ? property.value : property.text().trimmed();
    case Shape::Parts:
        return ours ? property.text() : joinedParts(property.components());
    case Shape::Address:
        // Own files put the whole address into the street component, so only that component is
        // read back.
        return ours ? property.components().value(2) : addressText(property);
    case Shape::Date:
        // Our 4.0 files write 1980-05-17 as 19800517: both read back as the former.
        return dateText(ours ? property.text() : property.text().trimmed());
    }
    return property.text();
}

// Builds the name in reading order from prefixes, given, additional, family and suffixes;
// "Doe;John,Paul;;Dr.;Jr." gives "Dr. John Paul Doe Jr.".
QString nameFromN(const Property& n)
{
    // family; given; additional; prefixes; suffixes
    QStringList parts = n.components();
    // Pads to five components so that the fixed indexes below exist.
    while (parts.size() < 5)
        parts += QString();
    QStringList words;
    for (const QString& part : { parts[3], parts[1], parts[2], parts[0], parts[4] }) {
        // 3.0 and 4.0 list several given names or prefixes with commas.
        for (const QString& word : part.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!word.trimmed().isEmpty())
                words += word.trimmed();
        }
    }
    return words.join(QLatin1Char(' '));
}

// The contact's phone: the most preferred voice or cell number, the first
// one when none says.
const Property* choosePhone(const Card& card, bool ours)
{
    const Property* chosen = nullptr;
    int chosenPreference = 0;
    for (const Property& property : card.properties) {
        if (property.name != QLatin1String("TEL") || !isVoiceNumber(property))
            continue;
        const std::optional<int> preference = property.preference();
        if (ours && !preference)
            continue;
        const int rank = preference.value_or(1000);
        if (!chosen || rank < chosenPreference) {
            chosen = &property;
            chosenPreference = rank;
        }
    }
    return chosen;
}

// Returns only the first value of the parameter, and an empty string when it is absent.
QString parameter(const Property& property, const QString& name)
{
    const QStringList values = property.parameterValues(name);
    return values.isEmpty() ? QString() : values.first();
}

Property makeProperty(const QString& name, const QString& value)
{
    Property property;
    property.name = name;
    property.value = value;
    return property;
}

// Only the YYYY-MM-DD form can be written as BDAY; fieldProperty writes any other value as an own
// field.
bool isExportableDate(const QString& value)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return date.match(value).hasMatch();
}

// A URI is written without escapes, so a value that holds a backslash or a line break would not
// read back the same, and it falls through to an own field instead.
bool isExportableUri(const QString& value)
{
    return !value.isEmpty() && !value.contains(QLatin1Char('\\')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r'));
}

// Tries, in order, the number types, "Other phone" and the property mappings; whatever is left,
// including a Uri or Date value that cannot be written in its property's form, becomes an own
// field property named by the X-NAME parameter.
Property fieldProperty(const FieldValue& field, Version version)
{
    const bool v3 = version == Version::V30;
    if (const NumberMapping* number = numberMappingForFieldType(field.fieldType)) {
        Property tel = makeProperty(QStringLiteral("TEL"), escapeText(field.value));
        QStringList types { QString::fromLatin1(number->type) };
        if (types.first() == QLatin1String("home") || types.first() == QLatin1String("work"))
            types += QStringLiteral("voice");
        // 3.0 gets upper-case types; reading lower-cases them again through Property::types.
        if (v3) {
            for (QString& type : types)
                type = type.toUpper();
        }
        tel.addParameter(QStringLiteral("TYPE"), types);
        return tel;
    }
    // Written without TYPE and without a group, so reading it back ends in numberFieldType's
    // "Other phone" fallback.
    if (field.fieldType == kOtherPhone)
        return makeProperty(QStringLiteral("TEL"), escapeText(field.value));
    if (const PropertyMapping* mapping = mappingForFieldType(field.fieldType)) {
        const QString name = QString::fromLatin1(mapping->property);
        switch (mapping->shape) {
        case Shape::Text: {
            Property property = makeProperty(name, escapeText(field.value));
            if (v3 && name == QLatin1String("EMAIL"))
                property.addParameter(QStringLiteral("TYPE"), { QStringLiteral("INTERNET") });
            return property;
        }
        case Shape::Uri:
            if (isExportableUri(field.value))
                return makeProperty(name, field.value);
            break;
        case Shape::Parts:
            return makeProperty(name, escapeText(field.value));
        case Shape::Address:
            // The whole address goes into the street component; valueFor reads it back from there
            // for own cards.
            return makeProperty(name, joinComponents({ {}, {}, field.value, {}, {}, {}, {} }));
        case Shape::Date:
            if (isExportableDate(field.value)) {
                QString date = field.value;
                // 4.0 writes dates in the basic form of ISO 8601.
                if (!v3)
                    date.remove(QLatin1Char('-'));
                return makeProperty(name, date);
            }
            break;
        }
    }
    Property own = makeProperty(kFieldProperty, escapeText(field.value));
    own.addParameter(kNameParameter, { field.fieldType });
    return own;
}

} // namespace

// Keeps digits and the characters in allowed, then trims; "Tel: +1 (555) 123-4567 ext" gives "+1
// (555) 123-4567".
QString phoneCharacters(const QString& text)
{
    static const QString allowed = QStringLiteral("+*#,()-./ ");
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || allowed.contains(c))
            result += c;
    }
    return result.trimmed();
}

MappedCard contactFromCard(const Card& card, const MappingOptions& options)
{
    MappedCard mapped;
    Contact& contact = mapped.contact;
    const Property* productId = card.find(QStringLiteral("PRODID"));
    // Compares PRODID with kProductId exactly; any other value, or no PRODID, means the card is
    // cleaned on reading.
    const bool ours = productId && productId->text() == kProductId;

    const Property* phone = choosePhone(card, ours);
    if (phone)
        contact.phone = ours ? phone->text() : phoneCharacters(numberText(*phone));

    for (const Property& property : card.properties) {
        // Compares addresses, so only the chosen TEL is skipped, even when another TEL holds the
        // same number.
        if (&property == phone)
            continue;
        if (property.name == QLatin1String("TEL")) {
            contact.fields.append(
                { numberFieldType(card, property), ours ? property.text() : numberText(property) });
        } else if (const PropertyMapping* mapping = mappingForProperty(property.name)) {
            contact.fields.append(
                { QString::fromLatin1(mapping->fieldType), valueFor(property, mapping->shape, ours) });
        } else if (property.name == kFieldProperty) {
            contact.fields.append({ parameter(property, kNameParameter), property.text() });
        } else if (property.name == kCallProperty) {
            contact.notes.append({ parameter(property, kDateParameter), property.text() });
        } else if (property.name == kFieldTypeProperty) {
            mapped.declaredTypes.append({ property.text(), parameter(property, kOrderParameter).toInt() });
        } else if (options.keepOtherProperties && !isNeverKept(property.name)) {
            const QString label = card.groupLabel(property);
            contact.fields.append({ label.isEmpty() ? property.name : label, property.text() });
        }
    }

    const Property* fn = card.find(QStringLiteral("FN"));
    // For own cards FN is taken untrimmed, even when it is empty, and none of the fallbacks apply.
    if (ours && fn) {
        contact.name = fn->text();
    } else {
        if (fn)
            contact.name = fn->text().trimmed();
        if (contact.name.isEmpty()) {
            if (const Property* n = card.find(QStringLiteral("N")))
                contact.name = nameFromN(*n);
        }
        if (contact.name.isEmpty())
            contact.name = contact.phone;
        // The outer loop gives the e-mail field type priority over Company; the first field of
        // that type whose trimmed value is not empty becomes the name.
        for (const QString& fallback : { kEmailFieldType, QStringLiteral("Company") }) {
            for (const FieldValue& field : contact.fields) {
                if (contact.name.isEmpty() && field.fieldType == fallback)
                    contact.name = field.value.trimmed();
            }
        }
    }
    // An empty card is marked rather than dropped, so that the caller can count and leave it out.
    mapped.empty = contact.name.isEmpty() && contact.phone.isEmpty() && contact.fields.isEmpty()
        && contact.notes.isEmpty();
    return mapped;
}

Card cardFromContact(const Contact& contact, Version version, const QList<FieldType>& declaredTypes)
{
    const bool v3 = version == Version::V30;
    Card card;
    card.version = version;
    card.properties.append(makeProperty(QStringLiteral("PRODID"), escapeText(kProductId)));
    // Address books that keep one file per card (khard, CardDAV) need a UID;
    // a new one each time, since two books may both have a contact 1.
    card.properties.append(makeProperty(
        QStringLiteral("UID"),
        QUuid::createUuid().toString(QUuid::WithoutBraces).prepend(QStringLiteral("urn:uuid:"))));
    card.properties.append(makeProperty(QStringLiteral("FN"), escapeText(contact.name)));
    // A guess good for most personal names: the last word is the family name.
    const QString name = contact.name.trimmed();
    const qsizetype lastBlank = name.lastIndexOf(QLatin1Char(' '));
    const QString family = lastBlank < 0 ? name : name.mid(lastBlank + 1);
    const QString given = lastBlank < 0 ? QString() : name.left(lastBlank);
    card.properties.append(makeProperty(QStringLiteral("N"), joinComponents({ family, given, {}, {}, {} })));
    // The contact's phone is the only TEL written with a preference, which choosePhone relies on
    // when it reads an own card.
    if (!contact.phone.isEmpty()) {
        Property tel = makeProperty(QStringLiteral("TEL"), escapeText(contact.phone));
        if (v3) {
            tel.addParameter(QStringLiteral("TYPE"), { QStringLiteral("VOICE"), QStringLiteral("PREF") });
        } else {
            tel.addParameter(QStringLiteral("TYPE"), { QStringLiteral("voice") });
            tel.addParameter(QStringLiteral("PREF"), { QStringLiteral("1") });
        }
        card.properties.append(tel);
    }
    for (const FieldValue& field : contact.fields)
        card.properties.append(fieldProperty(field, version));
    for (const CallNote& note : contact.notes) {
        Property call = makeProperty(kCallProperty, escapeText(note.text));
        // A null date leaves out X-DATE; on reading, parameter() then yields an empty string.
        if (!note.date.isNull())
            call.addParameter(kDateParameter, { note.date });
        card.properties.append(call);
    }
    for (const FieldType& type : declaredTypes) {
        Property declared = makeProperty(kFieldTypeProperty, escapeText(type.name));
        declared.addParameter(kOrderParameter, { QString::number(type.order) });
        card.properties.append(declared);
    }
    return card;
}

} // namespace vcard
