#pragma once

#include "DictionaryEditor.h"

class TdbTesmora;

// "Add new fields": the field types (taParams through dsParams) in a grid.
// After a Post through the navigator the field types are read again and the
// current contact's fields re-queried, so the contact info pane shows new
// names and order numbers at once. The protected types are guarded by the
// data module's own rules. Help context 135.
class TfrmAddNew : public DictionaryEditor
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 135;

    explicit TfrmAddNew(TdbTesmora& db, QWidget* parent = nullptr);

protected:
    void dbnAddNewClick(DBNavigator::Button button) override;

private:
    TdbTesmora& m_db;
};
