/*
 * Qt Test checks of HelpViewer and the HelpWindow it shows, run against the program's and the
 * wizard's built-in help books. Each viewer keeps one window: a second request reuses and restores
 * it, and a request after the window is closed and deleted opens a new one. Context numbers open
 * their mapped pages, and unknown numbers open the contents page. Every HTML file in a book's
 * folder must be reachable by some link, and every link must name an existing file. The help
 * window must take clicks while a modal dialog runs its own loop, and destroying the viewer must
 * destroy its window.
 */
#include "HelpContext.h"
#include "HelpWindow.h"
#include "TesmoraHelp.h"
#include "WizardHelpBook.h"

#include <QDialog>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

namespace {

// Counts only visible top-level help windows, so a window that still exists but is hidden or
// closed does not add to the result.
QList<HelpWindow*> openHelpWindows()
{
    QList<HelpWindow*> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<HelpWindow*>(widget); window && window->isVisible())
            open.append(window);
    }
    return open;
}

// Only the exact name "program" selects the program book; any other name, "wizard" included,
// yields the wizard book.
HelpBook bookNamed(const QString& name)
{
    return name == QLatin1String("program") ? TesmoraHelp::book() : wizardHelpBook();
}

} // namespace

// The help window over the built-in pages: one window per book, brought
// forward by a second request, and pages that lead where they say.
class TestHelpWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondRequestBringsTheOpenWindowForward_data();
    void secondRequestBringsTheOpenWindowForward();
    void requestAfterCloseOpensANewWindow();
    void contextNumbersOpenTheirPages_data();
    void contextNumbersOpenTheirPages();
    void everyPageIsLinkedAndEveryLinkLeadsToAPage_data();
    void everyPageIsLinkedAndEveryLinkLeadsToAPage();
    void helpTakesInputWhileAModalDialogIsOpen();
    void viewerTakesItsWindowAlongWhenItGoes();
};

void TestHelpWindow::secondRequestBringsTheOpenWindowForward_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("title");
    QTest::newRow("program") << QStringLiteral("program") << QStringLiteral("Orvanta Light v3.00");
    QTest::newRow("wizard") << QStringLiteral("wizard") << QStringLiteral("Report/Export Wizard v1.02");
}

void TestHelpWindow::secondRequestBringsTheOpenWindowForward()
{
    QFETCH(QString, book);
    QFETCH(QString, title);
    HelpViewer viewer(bookNamed(book));
    viewer.show(HelpContext::kContents);
    QCOMPARE(openHelpWindows().size(), 1);
    // Held in a QPointer so that later checks see null instead of a dangling pointer if the window
    // is deleted.
    const QPointer<HelpWindow> first = viewer.window();
    QCOMPARE(first->windowTitle(), title);
    QVERIFY(QTest::qWaitForWindowActive(first));

    // The user minimises it and asks again: the same window comes back.
    first->showMinimized();
    // Minimising goes through the window system and completes asynchronously, so the state is
    // polled rather than checked once.
    QTRY_VERIFY(first->isMinimized());
    viewer.show(HelpContext::kContents);
    // The identity check proves the second request reused the window instead of building a new one
    // with the same title.
    QCOMPARE(viewer.window(), first.data());
    QCOMPARE(openHelpWindows().size(), 1);
    QVERIFY(!first->isMinimized());
    QVERIFY(QTest::qWaitForWindowActive(first));
}

void TestHelpWindow::requestAfterCloseOpensANewWindow()
{
    HelpViewer viewer(TesmoraHelp::book());
    viewer.show(HelpContext::kContents);
    QPointer<HelpWindow> first = viewer.window();
    QVERIFY(first->close());
    // Waits for the QPointer to clear, so closing must delete the window and not merely hide it.
    QTRY_VERIFY(first.isNull());
    QVERIFY(openHelpWindows().isEmpty());

    // The new window must get the book's title again and open the page asked for, not the page the
    // old window last showed.
    viewer.show(HelpContext::kOptions);
    QVERIFY(viewer.window());
    QCOMPARE(openHelpWindows().size(), 1);
    QCOMPARE(viewer.window()->windowTitle(), QStringLiteral("Orvanta Light v3.00"));
    QCOMPARE(viewer.window()->currentPage().fileName(), QStringLiteral("options.html"));
}

void TestHelpWindow::contextNumbersOpenTheirPages_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("heading");
    QTest::newRow("100 help button, tray") << 100 << "index.html"
                                           << "Orvanta Light help";
    QTest::newRow("105 options") << 105 << "options.html"
                                 << "Program options";
    QTest::newRow("110 main window") << 110 << "mainwindow.html"
                                     << "The main window";
    QTest::newRow("125 about boxes") << 125 << "about.html"
                                     << "About Orvanta";
    QTest::newRow("130 contact list") << 130 << "contacts.html"
                                      << "Contacts";
    QTest::newRow("135 field-type editor") << 135 << "fieldtypes.html"
                                           << "Custom field manager";
    QTest::newRow("140 contact info") << 140 << "contactinfo.html"
                                      << "Contact Info";
    QTest::newRow("145 call history") << 145 << "callhistory.html"
                                      << "Call history";
    QTest::newRow("160 phone-mask editor") << 160 << "phonemasks.html"
                                           << "Phone masks";
    // Any number without a mapping, such as 999, falls back to the contents page.
    QTest::newRow("unknown number: contents") << 999 << "index.html"
                                              << "Orvanta Light help";
}

void TestHelpWindow::contextNumbersOpenTheirPages()
{
    QFETCH(int, context);
    QFETCH(QString, page);
    QFETCH(QString, heading);
    HelpViewer viewer(TesmoraHelp::book());
    // Asked first for another page, so the open window has to move to this one.
    viewer.show(context == HelpContext::kMainWindow ? HelpContext::kContents : HelpContext::kMainWindow);
    viewer.show(context);
    HelpWindow* window = viewer.window();
    QCOMPARE(window->currentPage().fileName(), page);
    // documentTitle comes from the page's <title>, and the next check requires the same heading in
    // the visible body text as well.
    QCOMPARE(window->browser()->documentTitle(), heading);
    QVERIFY(window->browser()->toPlainText().contains(heading));
    QCOMPARE(window->windowTitle(), QStringLiteral("Orvanta Light v3.00"));
}

void TestHelpWindow::everyPageIsLinkedAndEveryLinkLeadsToAPage_data()
{
    QTest::addColumn<QString>("book");
    QTest::newRow("program") << QStringLiteral("program");
    QTest::newRow("wizard") << QStringLiteral("wizard");
}

void TestHelpWindow::everyPageIsLinkedAndEveryLinkLeadsToAPage()
{
    QFETCH(QString, book);
    const HelpBook help = bookNamed(book);
    const QDir folder(help.folder);
    // Only .html files directly inside the folder count as pages; subfolders are not scanned.
    const QStringList pages = folder.entryList({ QStringLiteral("*.html") }, QDir::Files);
    QVERIFY(pages.contains(help.startPage));
    for (const QString& page : std::as_const(help.pages))
        QVERIFY2(pages.contains(page), qPrintable(page));

    // Only double-quoted href values are captured, so single-quoted or unquoted links go
    // unchecked.
    const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    // The start page is marked as reached from the outset because opening the book shows it
    // without any link.
    QSet<QString> linked { help.startPage };
    for (const QString& page : pages) {
        QFile file(folder.filePath(page));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("<title>")), qPrintable(page));
        for (const QRegularExpressionMatch& match : href.globalMatch(text)) {
            // The fragment is dropped, so "options.html#top" checks "options.html"; a bare "#top"
            // leaves an empty target and fails, as does any link outside the folder.
            const QString target = match.captured(1).section(QLatin1Char('#'), 0, 0);
            QVERIFY2(pages.contains(target), qPrintable(page + QStringLiteral(" -> ") + match.captured(1)));
            linked.insert(target);
        }
    }
    // Reachability is one step deep: a page passes if any page links to it, itself included, with
    // no traversal from the start page.
    for (const QString& page : pages)
        QVERIFY2(linked.contains(page), qPrintable(page + QStringLiteral(" is reached from no page")));
}

void TestHelpWindow::helpTakesInputWhileAModalDialogIsOpen()
{
    // F1 in a modal dialog opens the help; the user must still be able to use it.
    HelpViewer viewer(TesmoraHelp::book());
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("A modal dialog"));
    QString pageAfterClick;
    // The timer has the dialog as its context and fires once exec() below is running its modal
    // loop.
    QTimer::singleShot(0, &dialog, [&] {
        if (!QTest::qWaitForWindowActive(&dialog))
            return dialog.reject();
        viewer.show(HelpContext::kOptions);
        HelpWindow* window = viewer.window();
        if (QTest::qWaitForWindowExposed(window)) {
            // Through the window system, which drops input to a blocked window.
            auto* contents = window->findChild<QToolButton*>(QStringLiteral("btContents"));
            // QTest::mouseClick on a QWindow takes window-relative coordinates, so the button's
            // centre is mapped into the help window.
            const QPoint at = contents->mapTo(window, contents->rect().center());
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
            // Read straight after the click, so the contents button must change the page
            // synchronously.
            pageAfterClick = window->currentPage().fileName();
        }
        dialog.reject();
    });
    dialog.exec();
    // The options page was shown first, so "index.html" is only possible if the click reached the
    // contents button.
    QCOMPARE(pageAfterClick, QStringLiteral("index.html"));
    // The help stays open after the dialog has gone.
    QVERIFY(viewer.window());
    QVERIFY(viewer.window()->isVisible());
}

void TestHelpWindow::viewerTakesItsWindowAlongWhenItGoes()
{
    // A plug-in is unloaded after its window closes; no help window of its
    // code may be left behind.
    QPointer<HelpWindow> window;
    {
        HelpViewer viewer(wizardHelpBook());
        // The page asked for does not matter here; only the window's lifetime is checked.
        viewer.show(0);
        window = viewer.window();
        QVERIFY(window);
    }
    // No events are processed after the scope ends, so the viewer's destructor must delete the
    // window at once, not through deleteLater.
    QVERIFY(window.isNull());
    QVERIFY(openHelpWindows().isEmpty());
}

QTEST_MAIN(TestHelpWindow)
#include "tst_HelpWindow.moc"
