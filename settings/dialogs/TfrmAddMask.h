#pragma once

#include "DictionaryEditor.h"

class TdbTesmora;

// "Add new phone masks": the phone masks (quMasks through dsMasks) in a
// grid; opens quMasks when it is shown, if it is not open yet. The options
// dialog's mask list uses the same dataset, so a mask added here is offered
// there at once. Help context 160.
class TfrmAddMask : public DictionaryEditor
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 160;

    explicit TfrmAddMask(TdbTesmora& db, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TdbTesmora& m_db;
};
