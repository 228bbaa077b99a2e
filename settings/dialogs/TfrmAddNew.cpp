/*
 * Field type editor over dsParams. Only the navigator's Post rereads taParams and re-queries the
 * contact fields.
 */
#include "TfrmAddNew.h"

#include "DBGrid.h"
#include "TdbTesmora.h"

TfrmAddNew::TfrmAddNew(TdbTesmora& db, QWidget* parent)
    : DictionaryEditor(db.dsParams, QStringLiteral("Add new fields"), kHelpContext, parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("frmAddNew"));
    dbgAddNew->setHint(QStringLiteral("Add a new type"));
}

void TfrmAddNew::dbnAddNewClick(DBNavigator::Button button)
{
    // Other buttons, Delete included, leave the contact info pane as it is until the next Post.
    if (button != DBNavigator::Button::Post)
        return;
    m_db.taParams.refresh();
    m_db.RequeryContactFields();
}
