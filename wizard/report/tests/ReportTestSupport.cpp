/*
 * Backs the report tests with a database and PDF checks. ReportDatabase gives each instance its
 * own named SQLite connection to a TestDatabase file and fills the report's work tables. The PDF
 * helpers run poppler's command-line tools on a written file and parse what they print.
 * readPdfWords turns pdftotext's -bbox XHTML into page sizes and word boxes in millimetres, and
 * pdfInfo picks one key from pdfinfo's output. pdfPrinter and artifactPath give a test a PDF
 * target and an optional folder to keep its results.
 */
#include "ReportTestSupport.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QSqlDatabase>
#include <QXmlStreamReader>

namespace {

// A PDF point is 1/72 inch, so each coordinate poppler reports is multiplied by this to give
// millimetres.
constexpr qreal kMmPerPoint = 25.4 / 72.0;
// Numbers the connections so that two databases alive at once never share a connection name.
int g_connections = 0;

// Returns the tool's standard output, or an empty string when it cannot start, runs past 60 s or
// exits with an error. In those cases error, when given, gets the tool's name and its standard
// error.
QString run(const QString& program, const QStringList& arguments, QString* error = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        if (error)
            *error = program + QStringLiteral(" failed: ")
                + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// The first instance gets "report-test-1", the next "report-test-2".
ReportDatabase::ReportDatabase()
    : m_connectionName(QStringLiteral("report-test-%1").arg(++g_connections))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_db.path());
    db.open();
}

ReportDatabase::~ReportDatabase()
{
    {
        // The handle lives in its own scope so that it is gone before removeDatabase; Qt warns
        // about a connection that is still in use when it is removed.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

qint64 ReportDatabase::addContact(const QString& name, const QString& phone,
                                  const QList<std::pair<QString, QString>>& values)
{
    const qint64 id = m_db.addContact(name, phone);
    for (const auto& [field, value] : values) {
        // A paramId of 0 means no field type of that name exists yet, so the type is made before
        // the value is stored.
        if (m_db.paramId(field) == 0)
            m_db.addFieldType(field, 100);
        m_db.addValue(id, field, value);
    }
    return id;
}

void ReportDatabase::pick(const QList<qint64>& contacts)
{
    // Both work tables are emptied first, so each call replaces the earlier pick rather than
    // adding to it.
    m_db.exec(QStringLiteral("DELETE FROM ReportClients"));
    m_db.exec(QStringLiteral("DELETE FROM ReportParams"));
    for (const qint64 id : contacts)
        m_db.exec(QStringLiteral("INSERT INTO ReportClients (IdClient) VALUES (?)"), { id });
    m_db.exec(
        QStringLiteral("INSERT INTO ReportParams (ParamID) SELECT ParamID FROM Parametrs ORDER BY ParamID"));
}

std::vector<PdfWord> PdfText::onPage(int page) const
{
    std::vector<PdfWord> found;
    for (const PdfWord& word : words) {
        if (word.page == page)
            found.push_back(word);
    }
    return found;
}

QStringList PdfText::textOnPage(int page) const
{
    QStringList texts;
    for (const PdfWord& word : onPage(page))
        texts << word.text;
    return texts;
}

const PdfWord* PdfText::find(const QString& text, int page) const
{
    for (const PdfWord& word : words) {
        if (word.page == page && word.text == text)
            return &word;
    }
    return nullptr;
}

PdfText readPdfWords(const QString& pdfPath)
{
    PdfText result;
    const QString xhtml = run(QStringLiteral("pdftotext"),
                              { QStringLiteral("-bbox"), pdfPath, QStringLiteral("-") }, &result.error);
    // A failed run always leaves a non-empty error, because the message starts with the tool's
    // name even when its standard error is empty.
    if (!result.error.isEmpty())
        return result;
    QXmlStreamReader xml(xhtml);
    const auto mm = [&xml](const char* name) {
        return xml.attributes().value(QLatin1String(name)).toDouble() * kMmPerPoint;
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            result.pages.push_back(QSizeF(mm("width"), mm("height")));
        } else if (xml.name() == QLatin1String("word")) {
            const QRectF box(QPointF(mm("xMin"), mm("yMin")), QPointF(mm("xMax"), mm("yMax")));
            // Each word takes its page number from the count of page elements read so far. A
            // page's start element comes before its words, so the first page is 1.
            result.words.push_back({ int(result.pages.size()), xml.readElementText(), box });
        }
    }
    if (xml.hasError())
        result.error = xml.errorString();
    return result;
}

QString pdfInfo(const QString& pdfPath, const QString& key)
{
    // A tool that fails yields an empty output here, so the lookup finds no line and returns
    // empty. For the line "Pages:   3" and key "Pages", the result is "3".
    const QStringList lines = run(QStringLiteral("pdfinfo"), { pdfPath }).split(u'\n');
    for (const QString& line : lines) {
        if (line.startsWith(key + u':'))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

QString pdfFonts(const QString& pdfPath)
{
    return run(QStringLiteral("pdffonts"), { pdfPath });
}

std::unique_ptr<QPrinter> pdfPrinter(const QString& path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

QString artifactPath(const QString& name)
{
    // With the variable unset or empty no file is named, and a test can skip writing its
    // artifacts.
    const QString folder = qEnvironmentVariable("ORVANTA_REPORT_ARTIFACTS");
    if (folder.isEmpty())
        return {};
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}
