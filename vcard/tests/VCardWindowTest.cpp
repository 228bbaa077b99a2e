// The plug-in window as a user drives it: choosing files in the file dialog,
// the summary shown before anything is written, Discard and Cancel leaving
// the file unchanged, adding, exporting a pick; and once the real plug-in
// library run by the program's own host code.
#include "VCardWindow.h"

#include "BookFixture.h"
#include "PluginSequences.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs action on the modal window of that object name as soon as it shows.
void whenShown(const QString& objectName, std::function<void(QWidget*)> action)
{
    // The dialog opens inside a nested event loop started by the click, so the click does not
    // return until it closes. A 20 ms timer parented to the application keeps polling from inside
    // that loop until the named modal window is active.
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, objectName, action] {
        QWidget* window = QApplication::activeModalWidget();
        // Any other modal window, or none, leaves the timer running for a later tick.
        if (!window || window->objectName() != objectName)
            return;
        // Stopping the timer first makes the action run only once; deleteLater rather than delete
        // because this lambda is still running inside the timer's own timeout.
        timer->stop();
        timer->deleteLater();
        action(window);
    });
    timer->start();
}

// An empty list cancels the dialog, otherwise the files are chosen. It must be called before the
// click that opens the dialog, since polling starts at once and the click blocks.
void answerFileDialog(const QString& objectName, const QStringList& files)
{
    whenShown(objectName, [files](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        if (files.isEmpty()) {
            dialog->reject();
            return;
        }
        // As a user does: go to the folder, type the names, press Open.
        dialog->setDirectory(QFileInfo(files.first()).absolutePath());
        // Several names are each quoted and joined with spaces, e.g. {a.vcf, b.vcf} gives "a.vcf"
        // "b.vcf" with the quotes; a single name goes in bare.
        QStringList names;
        for (const QString& file : files)
            names += QLatin1Char('"') + QFileInfo(file).fileName() + QLatin1Char('"');
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        edit->setText(files.size() == 1 ? QFileInfo(files.first()).fileName() : names.join(QLatin1Char(' ')));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as its Open button does
    });
}

// Looks a widget up by object name; a missing one aborts the whole run with qFatal rather than
// failing later on a null pointer.
template<typename T> T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

QByteArray cards(int count)
{
    QByteArray data;
    for (int i = 1; i <= count; ++i)
        data += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " + QByteArray::number(i) + "\r\nTEL:555-010"
            + QByteArray::number(i) + "\r\nTEL;TYPE=PAGER:9" + QByteArray::number(i) + "\r\nEMAIL:p"
            + QByteArray::number(i) + "@example.org\r\nEND:VCARD\r\n";
    return data;
}

} // namespace

class VCardWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summaryComesBeforeAnythingIsWritten();
    void faultyFileIsShownAndLeftOut();
    void exportWritesThePickedContacts();
    void runsThroughTheProgramsHost();
};

// Cancelling the file dialog is answered with an empty list, which makes answerFileDialog reject
// it, so commit must stay disabled.
void VCardWindowTest::summaryComesBeforeAnythingIsWritten()
{
    BookFixture fixture;
    const QString book = fixture.newBook(QStringLiteral("book.sdb"));
    // A snapshot of the empty book's tables; comparing against it later shows that nothing was
    // written.
    const QStringList empty = BookFixture::tables(book);
    const QString file = fixture.writeFile(QStringLiteral("phone.vcf"), cards(7));
    VCardWindow window(book);
    window.show();
    auto* commit = child<QPushButton>(&window, "btCommit");
    QVERIFY(!commit->isEnabled());

    // Cancel in the file dialog: nothing happens.
    answerFileDialog(QStringLiteral("dlgOpenVCard"), {});
    QTest::mouseClick(child<QPushButton>(&window, "btImport"), Qt::LeftButton);
    QVERIFY(!commit->isEnabled());

    answerFileDialog(QStringLiteral("dlgOpenVCard"), { file });
    QTest::mouseClick(child<QPushButton>(&window, "btImport"), Qt::LeftButton);
    const QString summary = child<QLabel>(&window, "laSummary")->text();
    QVERIFY2(summary.contains(QStringLiteral("7 contact(s) to add from 1 file(s).")), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("New field types: Pager.")), qPrintable(summary));
    auto* preview = child<QTableWidget>(&window, "grdPreview");
    // The preview holds 5 rows although 7 contacts are planned, so it shows only the first part of
    // the import.
    QCOMPARE(preview->rowCount(), 5);
    QCOMPARE(preview->item(0, 0)->text(), QStringLiteral("Person 1"));
    QCOMPARE(preview->item(0, 1)->text(), QStringLiteral("555-0101"));
    // The third column gathers the remaining properties, including the pager number whose type is
    // the new field type named in the summary.
    QCOMPARE(preview->item(0, 2)->text(), QStringLiteral("Pager: 91; E-mail: p1@example.org"));
    QVERIFY(commit->isEnabled());
    QCOMPARE(BookFixture::tables(book), empty);

    // Discard drops the prepared plan: commit is disabled again and the book is still untouched.
    QTest::mouseClick(child<QPushButton>(&window, "btDiscard"), Qt::LeftButton);
    QVERIFY(!commit->isEnabled());
    QCOMPARE(child<QLabel>(&window, "laStatus")->text(), QStringLiteral("Nothing was added."));
    QCOMPARE(BookFixture::tables(book), empty);

    answerFileDialog(QStringLiteral("dlgOpenVCard"), { file });
    QTest::mouseClick(child<QPushButton>(&window, "btImport"), Qt::LeftButton);
    QTest::mouseClick(commit, Qt::LeftButton);
    QCOMPARE(child<QLabel>(&window, "laStatus")->text(), QStringLiteral("7 contact(s) added."));
    // rows returns each value quoted, hence '7' rather than 7.
    QCOMPARE(BookFixture::rows(book, QStringLiteral("SELECT count(*) FROM Customers")),
             QStringList { "'7'" });
    QCOMPARE(child<QListWidget>(&window, "lstContacts")->count(), 7);
    QVERIFY(!commit->isEnabled());
}

void VCardWindowTest::faultyFileIsShownAndLeftOut()
{
    BookFixture fixture;
    const QString book = fixture.newBook(QStringLiteral("book.sdb"));
    const QString good = fixture.writeFile(QStringLiteral("good.vcf"), cards(2));
    const QString bad
        = fixture.writeFile(QStringLiteral("bad.vcf"), cards(1) + "BEGIN:VCARD\r\nVERSION:9.9\r\n");
    VCardWindow window(book);
    window.show();
    answerFileDialog(QStringLiteral("dlgOpenVCard"), { good, bad });
    QTest::mouseClick(child<QPushButton>(&window, "btImport"), Qt::LeftButton);
    const QString summary = child<QLabel>(&window, "laSummary")->text();
    // Only good.vcf's two contacts are counted, even though bad.vcf starts with a complete card;
    // the faulty file is still counted among the files read.
    QVERIFY2(summary.contains(QStringLiteral("2 contact(s) to add from 2 file(s).")), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("Not imported: ") + bad
                              + QStringLiteral(":9: unknown vCard version")),
             qPrintable(summary));
    QTest::mouseClick(child<QPushButton>(&window, "btCommit"), Qt::LeftButton);
    // Only Person 1 and Person 2 reach the book: nothing from bad.vcf, not even its complete first
    // card.
    QCOMPARE(BookFixture::rows(book, QStringLiteral("SELECT Client FROM Customers ORDER BY IdClient")),
             (QStringList { "'Person 1'", "'Person 2'" }));
}

void VCardWindowTest::exportWritesThePickedContacts()
{
    BookFixture fixture;
    const QString book = fixture.newBook(QStringLiteral("book.sdb"));
    const QString source = fixture.writeFile(QStringLiteral("in.vcf"), cards(4));
    {
        VCardWindow window(book);
        answerFileDialog(QStringLiteral("dlgOpenVCard"), { source });
        QTest::mouseClick(child<QPushButton>(&window, "btImport"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&window, "btCommit"), Qt::LeftButton);
    }
    VCardWindow window(book);
    window.show();
    auto* list = child<QListWidget>(&window, "lstContacts");
    // The contact list is usable only once "picked" export is chosen.
    QVERIFY(!list->isEnabled());
    QTest::mouseClick(child<QRadioButton>(&window, "rbPicked"), Qt::LeftButton);
    QVERIFY(list->isEnabled());
    // Nothing picked: a word instead of an empty file.
    QTest::mouseClick(child<QPushButton>(&window, "btExport"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(&window, "laStatus")->text(),
             QStringLiteral("Pick the contacts to export in the list first."));
    // The test expects rows 1 and 3 to be Person 2 and Person 4, which the file checks below
    // confirm.
    list->item(1)->setSelected(true);
    list->item(3)->setSelected(true);
    const QString target = fixture.path(QStringLiteral("picked.vcf"));
    answerFileDialog(QStringLiteral("dlgSaveVCard"), { target });
    QTest::mouseClick(child<QPushButton>(&window, "btExport"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(&window, "laStatus")->text(),
             QStringLiteral("2 contact(s) exported to %1.").arg(target));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.count("BEGIN:VCARD"), 2);
    QVERIFY(bytes.contains("FN:Person 2\r\n"));
    QVERIFY(bytes.contains("FN:Person 4\r\n"));
}

void VCardWindowTest::runsThroughTheProgramsHost()
{
    BookFixture fixture;
    const QString book = fixture.newBook(QStringLiteral("book.sdb"));
    const QString file = fixture.writeFile(QStringLiteral("in.vcf"), cards(3));
    bool closed = false;
    // The host opens the plug-in window modally inside invokePlugin, so everything the user does
    // must be armed beforehand and run from the polling timer.
    whenShown(QStringLiteral("frmVCard"), [&](QWidget* window) {
        answerFileDialog(QStringLiteral("dlgOpenVCard"), { file });
        // Queued to the window so that the clicks, and the file dialog's nested loop they start,
        // run after the polling slot has returned.
        QTimer::singleShot(0, window, [window, &closed] {
            QTest::mouseClick(child<QPushButton>(window, "btImport"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(window, "btCommit"), Qt::LeftButton);
            // closed turns true only when the commit reports all three contacts; reject then
            // closes the window so invokePlugin can return.
            closed = child<QLabel>(window, "laStatus")->text() == QStringLiteral("3 contact(s) added.");
            static_cast<QDialog*>(window)->reject();
        });
    });
    PluginArguments arguments;
    arguments.databasePath = book;
    arguments.connectionString = QStringLiteral("Data Source=") + book;
    invokePlugin(QStringLiteral(VCARD_PLUGIN), arguments);
    QVERIFY(closed);
    QCOMPARE(BookFixture::rows(book, QStringLiteral("SELECT count(*) FROM Customers")),
             QStringList { "'3'" });
    // The identity query reads the name and version the library reports about itself.
    const std::optional<PluginIdentity> identity
        = identifyPlugin(QStringLiteral(VCARD_PLUGIN), PluginVersionQuery::Read);
    QVERIFY(identity);
    QCOMPARE(identity->name, QStringLiteral("vCard Import/Export"));
    QCOMPARE(identity->version, QStringLiteral("Version: 1.0"));
}

QTEST_MAIN(VCardWindowTest)
#include "VCardWindowTest.moc"
