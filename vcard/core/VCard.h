#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The vCard data as read from or written to a file: cards of properties with
// their group, parameters and value, in the form of RFC 6350 (4.0), RFC 2426
// (3.0) and vCard 2.1. Plain values, no Qt objects; any thread.
namespace vcard {

enum class Version
{
    V21,
    V30,
    V40,
};

QString versionText(Version version);
std::optional<Version> versionFromText(const QString& text);

struct Parameter
{
    QString name; // upper case
    QStringList values; // unquoted, RFC 6868 carets decoded
};

struct Property
{
    QString group; // "item1" of "item1.TEL", empty when none
    QString name; // upper case
    QList<Parameter> parameters;
    // The value with the transfer encoding and charset decoded but the text
    // escapes (\n \, \; \\) still in place; text() and components() undo them.
    QString value;
    int line = 0; // physical line of the input where the property starts

    QStringList parameterValues(const QString& name) const;
    // TYPE values, lower case, whether written TYPE=a,b, TYPE=a;TYPE=b or bare (2.1).
    QStringList types() const;
    bool hasType(const QString& type) const;
    // The preference, 1 being the most preferred: PREF=n (4.0) or TYPE=pref
    // (2.1, 3.0) as 1; nothing when the property does not say.
    std::optional<int> preference() const;

    QString text() const;
    // The value split at unescaped ";" (N, ADR, ORG), each part unescaped.
    QStringList components() const;

    void addParameter(const QString& name, const QStringList& values);
};

struct Card
{
    Version version = Version::V40;
    QList<Property> properties;
    int firstLine = 0; // the BEGIN:VCARD line

    // The first property of that name (upper case), or null.
    const Property* find(const QString& name) const;
    // The value of X-ABLabel sharing the property's group, Apple's "_$!<Home>!$_"
    // form reduced to "Home"; empty when the property has no group or label.
    QString groupLabel(const Property& property) const;
};

// Text escaping of values (RFC 6350 3.4) and parameter values (RFC 6868).
QString escapeText(const QString& text);
QString unescapeText(const QString& escaped);
QString joinComponents(const QStringList& parts);

} // namespace vcard
