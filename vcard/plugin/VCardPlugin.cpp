// The vCard plug-in's entry points: a "DATA" plug-in that opens its window on
// the database file the program passes and returns when the window closes.
// No exception leaves an entry point.
#include "TesmoraPlugin.h"
#include "VCardError.h"
#include "VCardWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <memory>

const char* PluginName()
{
    return "vCard Import/Export";
}

const char* PluginDescr()
{
    return "Import contacts from vCard files (.vcf) and export them to a vCard file";
}

const char* PluginVersion()
{
    return "Version: 1.0";
}

const char* PluginType()
{
    return TESMORA_TYPE_DATA;
}

bool PluginExec(void* argument)
{
    try {
        const QString path
            = QString::fromUtf8(tesmoraDatabasePath(static_cast<const TesmoraConnection*>(argument)));
        // The program's QApplication when there is one; our own otherwise.
        std::unique_ptr<QApplication> ownApplication;
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "vcard";
            static char* argv[] = { name, nullptr };
            ownApplication = std::make_unique<QApplication>(argc, argv);
        }
        try {
            VCardWindow window(path);
            window.exec();
        } catch (const vcard::Error& error) {
            QMessageBox::critical(nullptr, QStringLiteral("vCard Import/Export"), error.message());
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}
