// The export file: written by CsvExporter into a QBuffer and read back by
// Python's csv module cell for cell, over made-up rows and over the real
// views; then the file written through the wizard's page 3.
#include "CsvExporter.h"
#include "WizardDriver.h"
#include "WizardError.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// One value of one contact as the source hands it over. client groups rows into one output line,
// and field names the column that receives value.
struct Row
{
    qint64 client;
    QString name;
    QString phone;
    QString field;
    QString value;
};

// Rows and columns as the test gives them, in that order.
class ListSource final : public ExportSource
{
public:
    ListSource(QStringList columns, QList<Row> rows)
        : m_columns(std::move(columns))
        , m_rows(std::move(rows))
    { }

    std::vector<QByteArray> columns() override
    {
        std::vector<QByteArray> result;
        for (const QString& column : m_columns)
            result.push_back(column.toUtf8());
        return result;
    }
    qint64 expectedContacts() override { return 0; }
    // Each row's byte arrays are locals that end when the loop moves on. A false return from visit
    // stops the reading early.
    void readRows(const std::function<bool(const ExportRowView&)>& visit) override
    {
        for (const Row& row : m_rows) {
            const QByteArray name = row.name.toUtf8();
            const QByteArray phone = row.phone.toUtf8();
            const QByteArray field = row.field.toUtf8();
            const QByteArray value = row.value.toUtf8();
            if (!visit({ row.client, name, phone, field, value }))
                return;
        }
    }

private:
    QStringList m_columns;
    QList<Row> m_rows;
};

// Runs the exporter against an in-memory QBuffer, so tests compare exact bytes without touching
// disk. The default CsvOptions gives the output that spreadsheetOption checks as its off case.
QByteArray exportBytes(ExportSource& source, CsvOptions options = {})
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvExporter(source, options).write(buffer);
    return buffer.data();
}

// Python's csv reader in strict mode; every line of ours ends with ";", so
// each row it gives back ends with one empty cell, dropped here.
QList<QStringList> parseWithPython(const QByteArray& bytes, const char* encoding = "utf-8")
{
    // The temporary folder and the file in it are removed when the function returns, after python3
    // has read them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    QProcess python;
    // Path and encoding go to the script as argv 1 and 2. With strict=True, bad quoting raises an
    // error, so the script exits non-zero.
    python.start(QStringLiteral("python3"),
                 { QStringLiteral("-c"),
                   QStringLiteral("import csv, json, sys\n"
                                  "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                                  "    rows = list(csv.reader(f, delimiter=';', strict=True))\n"
                                  "for row in rows:\n"
                                  "    assert row[-1] == '', row\n"
                                  "print(json.dumps([row[:-1] for row in rows]))\n"),
                   path, QString::fromLatin1(encoding) });
    // A timeout after 30 seconds, a python3 that never started, or a non-zero exit all return an
    // empty table, which then fails the caller's comparison.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning("python3: %s", python.readAllStandardError().constData());
        return {};
    }
    QList<QStringList> rows;
    // JSON returns the cells as strings, so embedded line breaks, quotes and non-ASCII text arrive
    // intact.
    const QJsonArray array = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue& row : array) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, which differs from every expected content
    // below.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

using Table = QList<QStringList>;

// Qt Test runs the slots in declaration order. The first group checks CsvExporter on its own; the
// second drives the wizard's save button and file dialog.
class CsvExportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainFileIsExactlyTheFormat();
    void noRowsGiveTheHeaderAlone();
    void parsedBackCellForCell_data();
    void parsedBackCellForCell();
    void spreadsheetOption();
    void refusingDeviceIsAnError();
    void realViewsOfPickedContacts();

    void saveThroughTheWizard();
    void emptyFileNameIsRefused();
    void fileThatCannotBeCreated_data();
    void fileThatCannotBeCreated();
    void folderThatCannotBeWritten();
    void earlierFileKeptWhenReadingFails();
    void saveDialogNames_data();
    void saveDialogNames();

private:
    // A database with picked rows in the work tables, and the wizard on page 3
    // with "Export data to file" chosen.
    struct ExportPage
    {
        // db is declared before driver, so the wizard is destroyed before the database it reads.
        TestDatabase db;
        std::unique_ptr<WizardDriver> driver;
    };
    std::unique_ptr<ExportPage> exportPage();
};

// Ann's two rows share client 1, so they merge into one line with City before Fax, in column
// order. Bob has no City row, so his line has an empty cell between two separators. Every cell
// ends with ';' and every line ends with CRLF.
void CsvExportTest::plainFileIsExactlyTheFormat()
{
    ListSource source({ "City", "Fax" },
                      { { 1, "Ann", "101", "City", "North" },
                        { 1, "Ann", "101", "Fax", "102" },
                        { 2, "Bob", "201", "Fax", "202" } });
    QCOMPARE(exportBytes(source),
             QByteArray("Name;Phone;City;Fax;\r\nAnn;101;North;102;\r\nBob;201;;202;\r\n"));
}

void CsvExportTest::noRowsGiveTheHeaderAlone()
{
    // With no rows only the header is written; with no columns the header still holds Name and
    // Phone.
    ListSource source({ "City", "Fax" }, {});
    QCOMPARE(exportBytes(source), QByteArray("Name;Phone;City;Fax;\r\n"));
    ListSource noColumns({}, {});
    QCOMPARE(exportBytes(noColumns), QByteArray("Name;Phone;\r\n"));
}

void CsvExportTest::parsedBackCellForCell_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<Table>("expected");

    const QStringList cityFax { "City", "Fax" };
    const QStringList header { "Name", "Phone", "City", "Fax" };
    // Each case gives the source columns, the rows in arrival order, and the table that Python
    // must read back, header first. A ';' inside any cell, the name and phone included, must be
    // quoted.
    QTest::newRow("semicolons") << cityFax
                                << QList<Row> { { 1, "Ann; Jr", "1;2", "City", "North;South" },
                                                { 1, "Ann; Jr", "1;2", "Fax", ";" } }
                                << Table { header, { "Ann; Jr", "1;2", "North;South", ";" } };
    // Quotes inside a cell are doubled on write, so the value's two quote pairs read back as
    // written rather than halved.
    QTest::newRow("quotes") << cityFax
                            << QList<Row> { { 1, "\"Bo\" Bob", "2", "City", "\"" },
                                            { 1, "\"Bo\" Bob", "2", "Fax", "say \"\"hi\"\"" } }
                            << Table { header, { "\"Bo\" Bob", "2", "\"", "say \"\"hi\"\"" } };
    // CR, LF and CRLF inside a value stay in one quoted cell and do not start a new row.
    QTest::newRow("line breaks") << cityFax
                                 << QList<Row> { { 1, "Cy", "3", "City", "line one\r\nline two" },
                                                 { 1, "Cy", "3", "Fax", "a\nb\rc" } }
                                 << Table { header, { "Cy", "3", "line one\r\nline two", "a\nb\rc" } };
    // Client 7's empty name still gives an empty first cell.
    QTest::newRow("empty first name")
        << cityFax << QList<Row> { { 7, "", "700", "Fax", "7" }, { 8, "Eve", "800", "City", "E" } }
        << Table { header, { "", "700", "", "7" }, { "Eve", "800", "E", "" } };
    QTest::newRow("non-ASCII") << QStringList { "Город", "Fax" }
                               << QList<Row> { { 1, "Zoë Ørsted", "+45 1", "Город", "Москва 🙂" } }
                               << Table { { "Name", "Phone", "Город", "Fax" },
                                          { "Zoë Ørsted", "+45 1", "Москва 🙂", "" } };
    // Values arrive as Web, City, Fax but are placed in the order of the columns.
    QTest::newRow("rows out of column order")
        << QStringList { "City", "Fax", "Web" }
        << QList<Row> { { 1, "Ann", "1", "Web", "w" },
                        { 1, "Ann", "1", "City", "c" },
                        { 1, "Ann", "1", "Fax", "f" } }
        << Table { { "Name", "Phone", "City", "Fax", "Web" }, { "Ann", "1", "c", "f", "w" } };
    // A missing cell at either end still keeps every separator, so Ann's line has two empty cells
    // before c.
    QTest::newRow("only last or only first column")
        << QStringList { "A", "B", "C" }
        << QList<Row> { { 1, "Ann", "1", "C", "c" }, { 2, "Bob", "2", "A", "a" } }
        << Table { { "Name", "Phone", "A", "B", "C" },
                   { "Ann", "1", "", "", "c" },
                   { "Bob", "2", "a", "", "" } };
    // Lines are keyed by client, not by name, so the two Anns with ids 1 and 2 give two lines.
    QTest::newRow("two contacts of one name")
        << cityFax
        << QList<Row> { { 1, "Ann", "101", "City", "North" }, { 2, "Ann", "102", "City", "South" } }
        << Table { header, { "Ann", "101", "North", "" }, { "Ann", "102", "South", "" } };
    // Two values for one field and one client share a cell, joined by a single LF: f1 and f2
    // become f1\nf2.
    QTest::newRow("two values for one field")
        << cityFax << QList<Row> { { 1, "Ann", "1", "Fax", "f1" }, { 1, "Ann", "1", "Fax", "f2" } }
        << Table { header, { "Ann", "1", "", "f1\nf2" } };
    // Two columns with the same name are filled in turn, one value each, rather than joined as in
    // the case above.
    QTest::newRow("two field types of one name")
        << QStringList { "Tel", "Tel" }
        << QList<Row> { { 1, "Ann", "1", "Tel", "t1" }, { 1, "Ann", "1", "Tel", "t2" } }
        << Table { { "Name", "Phone", "Tel", "Tel" }, { "Ann", "1", "t1", "t2" } };
    // Header cells follow the same quoting rules as data cells.
    QTest::newRow("field names that need quotes") << QStringList { "a;b", "say \"x\"" } << QList<Row> {}
                                                  << Table { { "Name", "Phone", "a;b", "say \"x\"" } };
}

void CsvExportTest::parsedBackCellForCell()
{
    QFETCH(QStringList, columns);
    QFETCH(QList<Row>, rows);
    QFETCH(Table, expected);

    ListSource source(columns, rows);
    const QByteArray bytes = exportBytes(source);
    // The default output has no UTF-8 byte-order mark. It ends with the separator and CRLF even
    // when there are no data rows.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith(";\r\n"));
    QCOMPARE(parseWithPython(bytes), expected);
}

void CsvExportTest::spreadsheetOption()
{
    // Names and phones also begin with =, +, @ or -, and one value begins with a tab. The option
    // must therefore cover every column, not only field values.
    ListSource source({ "Formula", "Plain" },
                      { { 1, "=HYPERLINK(\"x\")", "+1 555", "Formula", "=1+2" },
                        { 1, "=HYPERLINK(\"x\")", "+1 555", "Plain", "a;b" },
                        { 2, "@SUM", "-5", "Formula", "\tx" },
                        { 2, "@SUM", "-5", "Plain", "plain" } });
    // With the option off, only cells with ';' or '"' are quoted, and leading =, +, @, - or a tab
    // pass through unchanged.
    const QByteArray off = exportBytes(source);
    QCOMPARE(off,
             QByteArray("Name;Phone;Formula;Plain;\r\n"
                        "\"=HYPERLINK(\"\"x\"\")\";+1 555;=1+2;\"a;b\";\r\n"
                        "@SUM;-5;\tx;plain;\r\n"));

    // With the option on, the output starts with the UTF-8 byte-order mark. Every cell that begins
    // with =, +, @, - or a tab gains a leading apostrophe and is quoted: +1 555 becomes "'+1 555".
    // Plain stays bare.
    const QByteArray on = exportBytes(source, CsvOptions { true });
    QVERIFY(on.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(on.mid(3),
             QByteArray("Name;Phone;Formula;Plain;\r\n"
                        "\"'=HYPERLINK(\"\"x\"\")\";\"'+1 555\";\"'=1+2\";\"a;b\";\r\n"
                        "\"'@SUM\";\"'-5\";\"'\tx\";plain;\r\n"));
    // utf-8-sig strips the mark before parsing, so the first header cell reads as Name.
    QCOMPARE(parseWithPython(on, "utf-8-sig"),
             (Table { { "Name", "Phone", "Formula", "Plain" },
                      { "'=HYPERLINK(\"x\")", "'+1 555", "'=1+2", "a;b" },
                      { "'@SUM", "'-5", "'\tx", "plain" } }));
}

void CsvExportTest::refusingDeviceIsAnError()
{
    ListSource source({ "City" }, { { 1, "Ann", "1", "City", "c" } });
    // The QBuffer is never opened, so the write is refused, and the exporter must report this by
    // throwing WizardError.
    QBuffer closed;
    QVERIFY_THROWS_EXCEPTION(WizardError, CsvExporter(source).write(closed));
}

void CsvExportTest::realViewsOfPickedContacts()
{
    TestDatabase db;
    // Bob's Mobile value and everything of Carl's must stay out, because only the picked contacts
    // and parameters go into the work tables.
    const qint64 ann1 = db.addContact(QStringLiteral("Ann"), QStringLiteral("101"));
    const qint64 bob = db.addContact(QStringLiteral("Bob"), QStringLiteral("201"));
    const qint64 ann2 = db.addContact(QStringLiteral("Ann"), QStringLiteral("102"));
    const qint64 carl = db.addContact(QStringLiteral("Carl"), QStringLiteral("301"));
    db.addValue(ann1, QStringLiteral("E-mail"), QStringLiteral("ann@one"));
    db.addValue(ann1, QStringLiteral("Fax"), QStringLiteral("1010"));
    db.addValue(ann2, QStringLiteral("E-mail"), QStringLiteral("ann@two"));
    db.addValue(bob, QStringLiteral("Fax"), QStringLiteral("2020"));
    db.addValue(bob, QStringLiteral("Mobile"), QStringLiteral("not picked"));
    db.addValue(carl, QStringLiteral("Fax"), QStringLiteral("not a picked contact"));

    WizardData data(db.path());
    // Fax is picked before E-mail, and that order becomes the column order. Both Anns come before
    // Bob in the output even though Bob was picked second.
    data.fillWorkTables(
        { std::vector<qint64> { ann1, bob, ann2 },
          std::vector<qint64> { db.paramId(QStringLiteral("Fax")), db.paramId(QStringLiteral("E-mail")) } });
    SqliteExportSource source(data.handle());
    // Counts the 3 picked contacts, not the 4 values they have among the picked parameters.
    QCOMPARE(source.expectedContacts(), 3);
    QCOMPARE(exportBytes(source),
             QByteArray("Name;Phone;Fax;E-mail;\r\n"
                        "Ann;101;1010;ann@one;\r\n"
                        "Ann;102;;ann@two;\r\n"
                        "Bob;201;2020;;\r\n"));
}

std::unique_ptr<CsvExportTest::ExportPage> CsvExportTest::exportPage()
{
    // Walks the wizard as a user would: Next, the selected-list mode, Fax moved across with
    // btAddPro, Next to page 3, then the export action. Ann's Fax value holds ';', so the saved
    // files also show quoting.
    auto page = std::make_unique<ExportPage>();
    const qint64 ann = page->db.addContact(QStringLiteral("Ann"), QStringLiteral("101"));
    page->db.addValue(ann, QStringLiteral("Fax"), QStringLiteral("a;b"));
    page->driver = std::make_unique<WizardDriver>(page->db);
    WizardDriver& driver = *page->driver;
    driver.click(QStringLiteral("btNext"));
    driver.choose(QStringLiteral("Selected field list"));
    driver.pick(QStringLiteral("lbFullPro"), { QStringLiteral("Fax") });
    driver.click(QStringLiteral("btAddPro"));
    driver.click(QStringLiteral("btNext"));
    driver.choose(QStringLiteral("Export data to file"));
    return page;
}

void CsvExportTest::saveThroughTheWizard()
{
    const auto page = exportPage();
    WizardDriver& driver = *page->driver;
    const QString path = page->db.folder() + QStringLiteral("/out.csv");
    driver.type(QStringLiteral("cbeFile"), path);
    driver.click(QStringLiteral("btSave"));
    // A successful save shows no prompt and restores the busy cursor.
    QVERIFY(driver.prompts.shown.isEmpty());
    QCOMPARE(readFile(path), QByteArray("Name;Phone;Fax;\r\nAnn;101;\"a;b\";\r\n"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // Again with the spreadsheet option: the same file replaced.
    QTest::mouseClick(driver.find<QCheckBox>(QStringLiteral("chkSpreadsheet")), Qt::LeftButton, {},
                      QPoint(6, 6));
    driver.click(QStringLiteral("btSave"));
    QCOMPARE(readFile(path), QByteArray("\xEF\xBB\xBFName;Phone;Fax;\r\nAnn;101;\"a;b\";\r\n"));
    // Only out.csv matches out*, so replacing the file leaves no second file beside it.
    QCOMPARE(QDir(page->db.folder()).entryList({ QStringLiteral("out*") }, QDir::Files),
             QStringList { QStringLiteral("out.csv") });
}

void CsvExportTest::emptyFileNameIsRefused()
{
    const auto page = exportPage();
    WizardDriver& driver = *page->driver;
    // Clicks Save with the file field never typed into.
    driver.click(QStringLiteral("btSave"));
    QCOMPARE(driver.prompts.shown.size(), 1);
    QCOMPARE(driver.prompts.shown.front().first, FakePrompts::Box::Message);
    QCOMPARE(driver.prompts.shown.front().second, QStringLiteral("Field cannot be empty!"));
    // Focus returns to the file field.
    QCOMPARE(QApplication::focusWidget(), driver.find(QStringLiteral("cbeFile")));
}

void CsvExportTest::fileThatCannotBeCreated_data()
{
    QTest::addColumn<QString>("relativePath");
    // Relative paths are joined to the database folder; the absolute one is used as is.
    QTest::newRow("missing folder") << QStringLiteral("no such folder/out.csv");
    QTest::newRow("a folder's name") << QStringLiteral("folder");
    QTest::newRow("inside a file") << QStringLiteral("Tesmora.sdb/out.csv");
    // A folder nobody may write into, root included.
    QTest::newRow("folder that cannot be written") << QStringLiteral("/proc/out.csv");
}

void CsvExportTest::fileThatCannotBeCreated()
{
    QFETCH(QString, relativePath);
    const auto page = exportPage();
    // Creates the directory that the "a folder's name" case points at, so that path names an
    // existing folder.
    QDir(page->db.folder()).mkdir(QStringLiteral("folder"));
    WizardDriver& driver = *page->driver;
    driver.type(QStringLiteral("cbeFile"),
                relativePath.startsWith(QLatin1Char('/'))
                    ? relativePath
                    : page->db.folder() + QLatin1Char('/') + relativePath);
    driver.click(QStringLiteral("btSave"));
    // Every case gives the same single message box and restores the cursor, whatever the
    // underlying error.
    QCOMPARE(driver.prompts.texts(), QStringList { QStringLiteral("File could not be created!") });
    QCOMPARE(driver.prompts.shown.front().first, FakePrompts::Box::Message);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void CsvExportTest::folderThatCannotBeWritten()
{
    // Root ignores the folder's missing write bit, so the save would succeed and the test could
    // not check the refusal.
    if (::geteuid() == 0)
        QSKIP("file permissions do not hold for root");
    const auto page = exportPage();
    const QString folder = page->db.folder() + QStringLiteral("/locked");
    QVERIFY(QDir().mkdir(folder));
    QFile earlier(folder + QStringLiteral("/out.csv"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    // With only read and execute for the owner, the earlier file stays readable but nothing can be
    // created inside the folder.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    WizardDriver& driver = *page->driver;
    driver.type(QStringLiteral("cbeFile"), folder + QStringLiteral("/out.csv"));
    driver.click(QStringLiteral("btSave"));
    // Restores write permission before the checks, since a failing QCOMPARE returns at once and
    // would leave the folder locked.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(driver.prompts.texts(), QStringList { QStringLiteral("File could not be created!") });
    // The earlier content must be left untouched by the refused save.
    QCOMPARE(readFile(folder + QStringLiteral("/out.csv")), QByteArray("earlier"));
}

void CsvExportTest::earlierFileKeptWhenReadingFails()
{
    const auto page = exportPage();
    WizardDriver& driver = *page->driver;
    const QString path = page->db.folder() + QStringLiteral("/out.csv");
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier good export\r\n");
    earlier.close();

    // Dropping the view makes reading the rows fail after the file name has been accepted. The
    // result must be one Failure box naming the view, the earlier file unchanged byte for byte,
    // and no extra out* file.
    page->db.exec(QStringLiteral("DROP VIEW ClientParamReport"));
    driver.type(QStringLiteral("cbeFile"), path);
    driver.click(QStringLiteral("btSave"));
    QCOMPARE(driver.prompts.shown.size(), 1);
    QCOMPARE(driver.prompts.shown.front().first, FakePrompts::Box::Failure);
    QVERIFY2(driver.prompts.shown.front().second.contains(QStringLiteral("ClientParamReport")),
             qPrintable(driver.prompts.shown.front().second));
    QCOMPARE(readFile(path), QByteArray("an earlier good export\r\n"));
    QCOMPARE(QDir(page->db.folder()).entryList({ QStringLiteral("out*") }, QDir::Files),
             QStringList { QStringLiteral("out.csv") });
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void CsvExportTest::saveDialogNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("result");

    // typed goes into the field first, answer is what the fake dialog returns (empty means
    // cancelled), and result is the field's text afterwards. A chosen name without an extension
    // gains .csv; one with an extension keeps it.
    QTest::newRow("no extension") << "" << std::optional<QString>("/data/report") << "/data/report.csv";
    QTest::newRow("an extension") << "" << std::optional<QString>("/data/report.txt") << "/data/report.txt";
    // The dot in v1.2 belongs to a folder name, so the file still counts as having no extension.
    QTest::newRow("a dot only in the folder")
        << "" << std::optional<QString>("/data/v1.2/report") << "/data/v1.2/report.csv";
    // Cancelling leaves the typed path in the field.
    QTest::newRow("cancelled") << "/typed/name" << std::optional<QString>() << "/typed/name";
}

void CsvExportTest::saveDialogNames()
{
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, result);

    const auto page = exportPage();
    WizardDriver& driver = *page->driver;
    if (!typed.isEmpty())
        driver.type(QStringLiteral("cbeFile"), typed);
    driver.prompts.nextSaveAnswer = answer;
    auto* edit = driver.find<QLineEdit>(QStringLiteral("cbeFile"));
    // The dialog opens from a QAction on the line edit. Its button is found among the action's
    // associated widgets, skipping the edit itself, and is clicked like any button.
    QAction* button = edit->findChild<QAction*>(QStringLiteral("cbeFileButton"));
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("Open save file dialog"));
    QWidget* shown = nullptr;
    for (QObject* object : button->associatedObjects()) {
        if (auto* widget = qobject_cast<QWidget*>(object); widget && widget != edit)
            shown = widget;
    }
    QVERIFY(shown);
    QTest::mouseClick(shown, Qt::LeftButton);
    // The dialog opens with the field's current text, which is empty when nothing was typed.
    QCOMPARE(driver.prompts.dialogStartedWith, QStringList { typed });
    QCOMPARE(edit->text(), result);
}

QTEST_MAIN(CsvExportTest)
#include "tst_CsvExport.moc"
