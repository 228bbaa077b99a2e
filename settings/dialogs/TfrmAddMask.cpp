/*
 * Mask editor over the data module's dsMasks. When it is shown, quMasks is opened if it is still
 * closed, so the grid has rows to show.
 */
#include "TfrmAddMask.h"

#include "Guard.h"
#include "TdbTesmora.h"

TfrmAddMask::TfrmAddMask(TdbTesmora& db, QWidget* parent)
    : DictionaryEditor(db.dsMasks, QStringLiteral("Add new phone masks"), kHelpContext, parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmAddMask"));
}

void TfrmAddMask::showEvent(QShowEvent* event)
{
    DictionaryEditor::showEvent(event);
    // guarded reports an open failure to the user instead of letting it leave the show event.
    guarded([this] {
        if (!m_db.quMasks.isOpen())
            m_db.quMasks.open();
    });
}
