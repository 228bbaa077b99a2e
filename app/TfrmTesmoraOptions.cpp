// The main window's side of the program's dialogs: the toolbar commands that
// open them and the effects of the options dialog on the running program.
#include "DBGrid.h"
#include "FormStorage.h"
#include "TdbTesmora.h"
#include "TfrmAddNew.h"
#include "TfrmOptions.h"
#include "TfrmTesmora.h"

#include <QCoreApplication>
#include <QFileInfo>

void TfrmTesmora::BtnPropertyClick()
{
    TfrmAddNew editor(m_db, this);
    editor.exec();
}

void TfrmTesmora::BtnOptionsClick()
{
    TfrmOptions options(m_db, m_settings, *this, pluginFolder(), this);
    options.exec();
}

void TfrmTesmora::setLayoutStoreActive(bool active)
{
    m_layout->setActive(active);
}

void TfrmTesmora::setCallMask(const QString& mask)
{
    sCallMask = mask;
    m_db.setPhoneMask(mask);
    // The list shows its numbers through the new mask at once.
    dbgClients->viewport()->update();
}

QString TfrmTesmora::programPath() const
{
    return sExeName.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath()
                              : sExeName;
}
