#pragma once

#include <QList>
#include <QString>

// A contact as the database holds it, without keys: what a card gives on
// import and what a card is made of on export. A null QString is a column
// without a value (NULL), an empty one a column holding "". Plain values.
namespace vcard {

struct FieldValue
{
    QString fieldType; // the field type's name (Parametrs.ParamDescr)
    QString value; // ClientParam.Value
};

struct CallNote
{
    QString date; // CallHistory.Date as the file stores it ("yyyy-MM-ddTHH:mm:ss"), null when none
    QString text; // CallHistory.CallDescr
};

struct Contact
{
    QString name; // Customers.Client
    QString phone; // Customers.Phone, as typed
    QList<FieldValue> fields; // in the order they are kept
    QList<CallNote> notes;
};

struct FieldType
{
    QString name; // Parametrs.ParamDescr
    int order = 0; // Parametrs.TypeID
};

// The three field types that drive the e-mail, web and fax actions; they are
// found by their exact name and never renamed or removed.
inline const QString kEmailFieldType = QStringLiteral("E-mail");
inline const QString kWebSiteFieldType = QStringLiteral("Web-site");
inline const QString kFaxFieldType = QStringLiteral("Fax");

inline bool isProtectedFieldType(const QString& name)
{
    return name == kEmailFieldType || name == kWebSiteFieldType || name == kFaxFieldType;
}

// The number of characters as SQLite's length() counts them (code points).
inline qsizetype characterCount(const QString& text)
{
    qsizetype count = text.size();
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            --count;
    }
    return count;
}

} // namespace vcard
