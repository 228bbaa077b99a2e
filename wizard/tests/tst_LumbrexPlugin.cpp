// The built plug-in library Lumbrex.so as the program uses it: identified,
// listed in the plug-in menu and run by the program's own plug-in code, on a
// real database; and checked for what it links and exports.
#include "PluginHost.h"
#include "PluginSequences.h"
#include "TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Path of the built library, fixed at build time by the LUMBREX_PATH macro; every test here
// inspects, loads or runs this one file.
const QString kLumbrex = QStringLiteral(LUMBREX_PATH);

// Runs an external tool and returns its standard output, decoded in the local 8-bit encoding. If
// the tool does not finish within 60 seconds or exits with a non-zero code, the result is text in
// angle brackets holding the tool's standard error instead. linksNothingOfTheProgram tells a
// failed run apart by that leading '<'.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Returns the first top-level widget with this object name that is visible, or nullptr. Hidden
// widgets are skipped, so a wizard that has closed counts as gone even if its object still exists.
QWidget* topLevel(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Calls step every few milliseconds while `call` runs (the plug-in's own
// event loop keeps the timer going) until step says it is done.
void whileRunning(const std::function<void()>& call, const std::function<bool()>& step)
{
    // The timer and the clock live on this stack frame, and the lambda captures them by reference,
    // so they must outlast call(). That holds because call() runs synchronously before the
    // function returns.
    QTimer timer;
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    // Each tick either does nothing once step has reported success, gives up after 30 seconds, or
    // runs one more attempt of step.
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        if (done)
            return;
        // Past the time limit, done is never set; closing the modal widget lets the plug-in's loop
        // end so call() can return, and the check below then reports the failure.
        if (clock.elapsed() > 30000) {
            // Never hang the test run: close whatever the plug-in shows.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        // step returns false to be tried again 20 ms later, for example while the wizard is not
        // yet shown. It returns true once it has acted, and this latches done.
        done = step();
    });
    timer.start(20);
    // Blocks until the plug-in returns. The timer fires only while the plug-in spins an event loop
    // of its own; if call() returns without one, step never runs and done stays false.
    call();
    timer.stop();
    // Fails when step never returned true, either because the plug-in returned early or because
    // the time limit was reached.
    QVERIFY2(done, "the plug-in returned before the test had done its steps");
}

// Finds a descendant of the given type by object name; yields nullptr when none matches.
template<typename T> T* child(QWidget* window, const QString& name)
{
    return window->findChild<T*>(name);
}

// Clicks every radio button in the window whose text matches exactly, at a point 8 pixels in from
// the left edge and halfway down. A text with no match clicks nothing.
void clickRadio(QWidget* window, const QString& text)
{
    for (QRadioButton* radio : window->findChildren<QRadioButton*>()) {
        if (radio->text() == text)
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
    }
}

// Linux only: scans this process's memory map for the library's file name. True means the library
// is still loaded, and a map that cannot be read counts as not loaded. The tests use it to check
// that identifying or running the plug-in unloads it again.
bool libraryIsMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("Lumbrex.so");
}

} // namespace

class LumbrexPluginTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtBesideTheProgram();
    void exportsOnlyItsEntryPoints();
    void linksNothingOfTheProgram();
    void identifiesItselfToTheProgram();
    void listedInThePluginMenu();
    void runsTheWizardFromTheMenu();
    void unopenableDatabaseIsReportedWithoutWindow();
};

void LumbrexPluginTest::builtBesideTheProgram()
{
    const QFileInfo library(kLumbrex);
    QVERIFY(library.isFile());
    QCOMPARE(library.fileName(), QStringLiteral("Lumbrex.so"));
    QCOMPARE(library.dir().dirName(), QStringLiteral("Plugins"));
    // Compares absolute forms, so a relative or differently spelled TESMORA_DIR still matches the
    // folder the library was found in.
    QCOMPARE(library.absolutePath(), QFileInfo(QStringLiteral(TESMORA_DIR "/Plugins")).absoluteFilePath());
}

void LumbrexPluginTest::exportsOnlyItsEntryPoints()
{
    // nm -D --defined-only lists only the symbols the library defines in its dynamic table, that
    // is, what a loader can find in it.
    const QString exported
        = run(QStringLiteral("nm"), { QStringLiteral("-D"), QStringLiteral("--defined-only"), kLumbrex });
    QStringList names;
    // Takes the last field of an nm line. For example, "0000000000001234 T PluginExec" captures
    // "PluginExec"; the address part may be empty because of \S*.
    static const QRegularExpression line(QStringLiteral(R"(^\S*\s+[A-Za-z]\s+(\S+)$)"));
    for (const QString& text : exported.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(text);
        // Every non-empty line must parse, so an unexpected nm format or a failed run fails here
        // rather than being skipped.
        QVERIFY2(match.hasMatch(), qPrintable(text));
        names.append(match.captured(1));
    }
    // Sorted, so the comparison does not depend on nm's output order; the expected list is written
    // alphabetically, five names exactly.
    names.sort();
    QCOMPARE(names,
             (QStringList { "PluginDescr", "PluginExec", "PluginName", "PluginType", "PluginVersion" }));
    // A GNU unique symbol would keep the library loaded for good.
    QVERIFY(!run(QStringLiteral("readelf"), { QStringLiteral("-sW"), kLumbrex })
                 .contains(QStringLiteral(" UNIQUE ")));
}

void LumbrexPluginTest::linksNothingOfTheProgram()
{
    // nm -C prints the full symbol table with C++ names demangled, so class prefixes such as
    // "TfrmWizard::" can be searched as text.
    const QString symbols = run(QStringLiteral("nm"), { QStringLiteral("-C"), kLumbrex });
    QVERIFY2(!symbols.startsWith(QLatin1Char('<')), qPrintable(symbols));
    // The wizard's own symbols must be present; otherwise an empty or stripped table would pass
    // the absence check below without proving anything.
    QVERIFY(symbols.contains(QStringLiteral("TfrmWizard::")));
    QVERIFY(symbols.contains(QStringLiteral("translateStatement")));
    // The store's datasets and connection, the data module, the main window,
    // the program's services and settings.
    static const QRegularExpression program(QStringLiteral(
        R"((\bDataset::|\bDataSource::|(?<!::)\bConnection::|\bTdbTesmora\b|\bTfrmTesmora\b|\bPluginHost::|\bMessages::|\bSettingsHive::|\bSettingsStore::))"));
    // The lookbehind lets a nested name such as QMetaObject::Connection:: through, while a
    // top-level Connection:: is flagged. The first hit is printed as the failure message.
    const QRegularExpressionMatch found = program.match(symbols);
    QVERIFY2(!found.hasMatch(), qPrintable(found.captured(0)));
    const QString libraries = run(QStringLiteral("ldd"), { kLumbrex });
    QVERIFY(libraries.contains(QStringLiteral("libQt6Widgets")));
    // ldd lists the shared libraries the plug-in pulls in: Qt Widgets must be among them, and
    // neither of the program's own library names may appear.
    QVERIFY(!libraries.contains(QStringLiteral("orvanta"), Qt::CaseInsensitive));
    QVERIFY(!libraries.contains(QStringLiteral("Tesmora")));
}

void LumbrexPluginTest::identifiesItselfToTheProgram()
{
    const std::optional<PluginIdentity> identity = identifyPlugin(kLumbrex, PluginVersionQuery::Read);
    QVERIFY(identity);
    QCOMPARE(identity->name, QStringLiteral("Report/Export Wizard"));
    QCOMPARE(identity->description,
             QStringLiteral("Print data from database or/and to save them as a csv-format file"));
    // The version comes back with its "Version: " prefix, exactly as the plug-in reports it.
    QCOMPARE(identity->version, QStringLiteral("Version: 1.02"));
    QVERIFY(!libraryIsMapped());
}

void LumbrexPluginTest::listedInThePluginMenu()
{
    QWidget window;
    PluginHost host(&window);
    // The folder is passed with a trailing '/', the same form runsTheWizardFromTheMenu uses.
    host.scanFolder(QFileInfo(kLumbrex).absolutePath() + QLatin1Char('/'));
    const qsizetype index = host.pluginPaths().indexOf(QFileInfo(kLumbrex).absoluteFilePath());
    QVERIFY(index >= 0);
    // Relies on the menu's actions standing in the same order as pluginPaths(), so the index of
    // the path is also the index of the menu item.
    QAction* item = host.menu()->actions().at(index);
    // The menu item shows the plug-in's name as its text and its description as its tooltip.
    QCOMPARE(item->text(), QStringLiteral("Report/Export Wizard"));
    QCOMPARE(item->toolTip(),
             QStringLiteral("Print data from database or/and to save them as a csv-format file"));
}

void LumbrexPluginTest::runsTheWizardFromTheMenu()
{
    TestDatabase db;
    // Two contacts, each with one extra value in a different field, so the CSV below shows that
    // each value lands in its own column.
    const qint64 ann = db.addContact(QStringLiteral("Ann"), QStringLiteral("101"));
    db.addValue(ann, QStringLiteral("Fax"), QStringLiteral("1010"));
    const qint64 bob = db.addContact(QStringLiteral("Bob"), QStringLiteral("201"));
    db.addValue(bob, QStringLiteral("E-mail"), QStringLiteral("bob@example.org"));

    QWidget window;
    // A shown main window with this object name stands as the host's window; the wizard must still
    // come up without a parent and application-modal.
    window.setObjectName(QStringLiteral("frmTesmora"));
    window.show();
    PluginHost host(&window);
    // Called by the host on each invoke to get the database in both forms. It captures db by
    // reference, so db must outlive every invoke.
    host.setArgumentProvider([&db] {
        PluginArguments arguments;
        arguments.connectionString = db.connectionString();
        arguments.databasePath = db.path();
        return arguments;
    });
    host.scanFolder(QFileInfo(kLumbrex).absolutePath() + QLatin1Char('/'));
    const int index = int(host.pluginPaths().indexOf(QFileInfo(kLumbrex).absoluteFilePath()));
    QVERIFY(index >= 0);

    // Twice: every run loads the library afresh and starts clean.
    for (int runNumber = 1; runNumber <= 2; ++runNumber) {
        // A separate file for each run, so the second run cannot pass on the file the first one
        // wrote.
        const QString file = db.folder() + QStringLiteral("/export%1.csv").arg(runNumber);
        // Stays -1 if step bails out early on a parent, modality or mapping check, which then
        // fails the comparison with 2 below.
        int tablesFilled = -1;
        whileRunning(
            [&] { host.invoke(index); },
            [&] {
                QWidget* wizard = topLevel(QStringLiteral("frmWizard"));
                // Not shown yet, or not exposed in time: returns false so the next tick tries
                // again.
                if (!wizard || !QTest::qWaitForWindowExposed(wizard))
                    return false;
                // Returning true without driving the wizard leaves it open; the time limit then
                // closes it, and the checks below fail.
                if (wizard->parentWidget() || wizard->windowModality() != Qt::ApplicationModal)
                    return true;
                if (!libraryIsMapped())
                    return true;
                // The first Next leaves page 1 and the second leaves page 2, which fills the work
                // tables. With the full lists chosen by default, that means both contacts, hence
                // the 2 expected.
                QTest::mouseClick(child<QAbstractButton>(wizard, QStringLiteral("btNext")), Qt::LeftButton);
                QTest::mouseClick(child<QAbstractButton>(wizard, QStringLiteral("btNext")), Qt::LeftButton);
                tablesFilled = db.scalar(QStringLiteral("SELECT count(*) FROM ReportClients")).toInt();
                clickRadio(wizard, QStringLiteral("Export data to file"));
                auto* name = child<QLineEdit>(wizard, QStringLiteral("cbeFile"));
                name->setFocus();
                // Typed key by key into the focused edit, the way a user would enter the path.
                QTest::keyClicks(name, file);
                QTest::mouseClick(child<QAbstractButton>(wizard, QStringLiteral("btSave")), Qt::LeftButton);
                // On the last page Next is the close button, so this ends the wizard and lets
                // invoke return.
                QTest::mouseClick(child<QAbstractButton>(wizard, QStringLiteral("btNext")), Qt::LeftButton);
                return true;
            });
        QVERIFY(!topLevel(QStringLiteral("frmWizard")));
        QVERIFY(!libraryIsMapped());
        QCOMPARE(tablesFilled, 2);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Eleven columns: Name and Phone, then the fields in the order shown, each cell followed
        // by ';' and each line ended by CRLF. The fax value 1010 therefore lands in the fifth
        // cell, after Name, Phone, E-mail and Web-site.
        QCOMPARE(written.readAll(),
                 QByteArray("Name;Phone;E-mail;Web-site;Fax;Mobile;Company;Address;Birthday;"
                            "Position;Comment;\r\n"
                            "Ann;101;;;1010;;;;;;;\r\n"
                            "Bob;201;bob@example.org;;;;;;;;;\r\n"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ReportClients")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ReportParams")).toInt(), 0);
    }
}

void LumbrexPluginTest::unopenableDatabaseIsReportedWithoutWindow()
{
    QTemporaryDir dir;
    // A name inside a fresh temporary folder, so the file does not exist.
    const QString missing = dir.filePath(QStringLiteral("Tesmora.sdb"));
    PluginArguments arguments;
    arguments.databasePath = missing;
    // The host calls a DATA plug-in only with both forms of the database.
    arguments.connectionString = QStringLiteral("Data Source=") + missing;
    QString shown;
    bool wizardSeen = false;
    // Calls the plug-in directly, without a host or a main window.
    whileRunning([&] { invokePlugin(kLumbrex, arguments); },
                 [&] {
                     // Sampled on every tick before the message appears, so a wizard that was
                     // visible at any tick is remembered.
                     wizardSeen = wizardSeen || topLevel(QStringLiteral("frmWizard"));
                     auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                     // Nothing modal yet, or the modal widget is not a message box: try again on
                     // the next tick.
                     if (!box)
                         return false;
                     shown = box->text();
                     // Clicking OK ends the message box's loop so the plug-in can return.
                     box->button(QMessageBox::Ok)->click();
                     return true;
                 });
    QVERIFY2(shown.contains(QStringLiteral("could not be opened")) && shown.contains(missing),
             qPrintable(shown));
    QVERIFY(!wizardSeen);
    // Opening a missing file must not leave an empty database behind.
    QVERIFY(!QFile::exists(missing));
    QVERIFY(!libraryIsMapped());
}

QTEST_MAIN(LumbrexPluginTest)
#include "tst_LumbrexPlugin.moc"
