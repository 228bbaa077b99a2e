#pragma once

#include "TQRListForm.h"
#include "TestDatabase.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QPrinter;

// A database file with the schema, a Qt SQL connection of the report's own
// to it (as the wizard has), and helpers to add contacts and pick them.
class ReportDatabase
{
public:
    ReportDatabase();
    ~ReportDatabase();
    ReportDatabase(const ReportDatabase&) = delete;
    ReportDatabase& operator=(const ReportDatabase&) = delete;

    const QString& connectionName() const { return m_connectionName; }
    TestDatabase& db() { return m_db; }

    // A contact with a value for each named field type ("Field n" types are
    // made as needed); returns its key.
    qint64 addContact(const QString& name, const QString& phone,
                      const QList<std::pair<QString, QString>>& values);
    // Fills the work tables as the wizard does: these contacts, every field type.
    void pick(const QList<qint64>& contacts);

private:
    TestDatabase m_db;
    QString m_connectionName;
};

// The words of a PDF as poppler's pdftotext -bbox reads them, in millimetres.
struct PdfWord
{
    int page = 0; // from 1
    QString text;
    QRectF box;
};

struct PdfText
{
    QString error; // empty when read
    std::vector<QSizeF> pages; // sizes in millimetres
    std::vector<PdfWord> words;

    std::vector<PdfWord> onPage(int page) const;
    QStringList textOnPage(int page) const;
    const PdfWord* find(const QString& text, int page = 1) const;
};

PdfText readPdfWords(const QString& pdfPath);
// One field of pdfinfo's output ("Title", "Pages"), or of pdffonts' table.
QString pdfInfo(const QString& pdfPath, const QString& key);
QString pdfFonts(const QString& pdfPath);

// A printer that writes a PDF at path, standing in for the default printer.
std::unique_ptr<QPrinter> pdfPrinter(const QString& path);

// Where tests leave PDFs and pictures to be looked at, when
// ORVANTA_REPORT_ARTIFACTS names a folder; empty otherwise.
QString artifactPath(const QString& name);
