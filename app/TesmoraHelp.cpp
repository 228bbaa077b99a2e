/*
 * Supplies the program's help: it registers the help pages compiled into the program, then
 * describes them as a HelpBook. The book gives a title, a resource root, a start page and a table
 * from context numbers to pages. The HelpViewer member is built from that book, and show passes
 * each context number on to it.
 */
#include "TesmoraHelp.h"

#include "HelpContext.h"

// At file scope: the resource initialiser is declared in the global namespace.
static void initHelpPages()
{
    // A static library's resources register only when something calls them in.
    static const bool done = [] {
        // The function-local static runs this lambda once per process, so repeated book() calls do
        // not register the resources twice.
        Q_INIT_RESOURCE(tesmorahelp);
        return true;
    }();
    Q_UNUSED(done);
}

const QString TesmoraHelp::kTitle = QStringLiteral("Orvanta Light v3.00");

HelpBook TesmoraHelp::book()
{
    // Registration must come before the book's paths are used, or ":/tesmorahelp" would not exist
    // yet.
    initHelpPages();
    using namespace HelpContext;
    // The pages are found under the ":/tesmorahelp" resource root. The start page, index.html, is
    // also the page for the contents context.
    return HelpBook { kTitle,
                      QStringLiteral(":/tesmorahelp"),
                      QStringLiteral("index.html"),
                      {
                          { kContents, QStringLiteral("index.html") },
                          { kMainWindow, QStringLiteral("mainwindow.html") },
                          { kOptions, QStringLiteral("options.html") },
                          { kContactList, QStringLiteral("contacts.html") },
                          { kFieldTypes, QStringLiteral("fieldtypes.html") },
                          { kContactInfo, QStringLiteral("contactinfo.html") },
                          { kCallHistory, QStringLiteral("callhistory.html") },
                          { kPhoneMasks, QStringLiteral("phonemasks.html") },
                          { kAbout, QStringLiteral("about.html") },
                      } };
}

TesmoraHelp::TesmoraHelp()
    : m_viewer(book())
{ }

void TesmoraHelp::show(int context)
{
    m_viewer.show(context);
}
