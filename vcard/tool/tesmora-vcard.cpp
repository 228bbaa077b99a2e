// tesmora-vcard: imports vCard files into a contact book and exports its
// contacts as vCards, for scripts and for moving an address book by hand.
// Exit code 0 on success, 1 with one line naming the file (and line) on a
// failure, 2 on a wrong command line. An import is all or nothing.
#include "VCardError.h"
#include "VCardExport.h"
#include "VCardImport.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

namespace {

// Export takes only the versions listed here; FILE "-" sends the cards to standard output.
const char* const kUsage
    = "usage: tesmora-vcard import [--keep-other] DATABASE FILE...\n"
      "       tesmora-vcard export [--version 3.0|4.0] DATABASE FILE   (FILE - is standard output)\n";

void say(FILE* stream, const QString& text)
{
    // Carriage returns and line feeds become spaces so that each message stays on one line, then
    // the text is written in the local 8-bit encoding.
    QString line = text;
    // One line, whatever a card's name holds.
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
}

// All failures are prefixed with the program name, go to standard error and give exit code 1.
int fail(const QString& message)
{
    say(stderr, QStringLiteral("tesmora-vcard: ") + message);
    return 1;
}

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// --keep-other is recognised only directly after "import". After it come the database and at least
// one file.
int runImport(QStringList arguments)
{
    vcard::MappingOptions options;
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("--keep-other")) {
        options.keepOtherProperties = true;
        arguments.removeFirst();
    }
    if (arguments.size() < 2)
        return usage();
    vcard::ContactBook book(arguments.takeFirst());
    // All files are read and checked before anything is written. If any file has an error, the
    // first one is reported and commit is never reached, so the book stays unchanged.
    const vcard::ImportPlan plan = vcard::ImportPlan::prepare(book, arguments, options);
    if (plan.hasErrors())
        return fail(plan.errors().first());
    plan.commit(book);
    // Empty cards are totalled over every file for the summary.
    int empty = 0;
    for (const vcard::FileOutcome& outcome : plan.files())
        empty += outcome.emptyCards;
    // For example, three contacts from one file with a new pager type give "Imported 3 contact(s)
    // from 1 file(s); new field types: Pager."
    QString summary = QStringLiteral("Imported %1 contact(s) from %2 file(s)")
                          .arg(plan.contacts().size())
                          .arg(plan.files().size());
    if (!plan.newFieldTypes().isEmpty())
        summary
            += QStringLiteral("; new field types: %1").arg(plan.newFieldTypes().join(QStringLiteral(", ")));
    if (empty > 0)
        summary += QStringLiteral("; %1 empty card(s) left out").arg(empty);
    say(stdout, summary + QLatin1Char('.'));
    return 0;
}

int runExport(QStringList arguments)
{
    vcard::ExportOptions options;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--version")) {
        const std::optional<vcard::Version> version = vcard::versionFromText(arguments.at(1));
        // An unknown text gives no version. 2.1 parses, but it is refused here too, so only 3.0
        // and 4.0 pass.
        if (!version || *version == vcard::Version::V21)
            return usage();
        options.version = *version;
        arguments.remove(0, 2);
    }
    if (arguments.size() != 2)
        return usage();
    const vcard::ContactBook book(arguments.at(0));
    const QString target = arguments.at(1);
    // With "-" only the vCards go to standard output and the count goes to standard error, so the
    // output can be piped. The flush comes before the message.
    if (target == QLatin1String("-")) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            return fail(QStringLiteral("standard output cannot be written"));
        const int written = vcard::exportContacts(book, out, options);
        out.flush();
        say(stderr, QStringLiteral("Exported %1 contact(s).").arg(written));
        return 0;
    }
    const int written = vcard::exportContactsToFile(book, target, options);
    say(stdout, QStringLiteral("Exported %1 contact(s) to %2.").arg(written).arg(target));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The program's own name is dropped; the first remaining argument is the command.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return usage();
    const QString command = arguments.takeFirst();
    try {
        if (command == QLatin1String("import"))
            return runImport(arguments);
        if (command == QLatin1String("export"))
            return runExport(arguments);
        return usage();
    } catch (const vcard::Error& error) {
        return fail(error.message());
    } catch (const std::exception& error) {
        return fail(QString::fromLocal8Bit(error.what()));
    }
}
