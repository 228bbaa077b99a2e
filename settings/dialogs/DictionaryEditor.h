#pragma once

#include "DBNavigator.h"

#include <QDialog>

class DBGrid;
class DataSource;
class QPushButton;

// The shape both dictionary editors share: a grid filling the window over
// one of the data module's data sources and, below it, a record navigator
// (First, Last, Insert, Delete, Edit, Post, Cancel) and the button "Close".
// Every delete through the navigator is asked about first; F1 opens the help
// at the editor's context. The editor works on the shared dataset directly,
// so every other view sees its changes at once; it owns its controls only.
// Closing it neither posts nor cancels a row still being edited. Created per
// opening and shown modally; UI thread only.
class DictionaryEditor : public QDialog
{
    Q_OBJECT

public:
    static const QString kDeleteQuestion;

    DBGrid* dbgAddNew = nullptr;
    DBNavigator* dbnAddNew = nullptr;
    QPushButton* bbClose = nullptr;

protected:
    DictionaryEditor(DataSource& source, const QString& caption, int helpContext, QWidget* parent);

    // After a navigator action that ran to its end.
    virtual void dbnAddNewClick(DBNavigator::Button button);

    DataSource& dataSource() const { return m_source; }

private:
    void dbnAddNewBeforeAction(DBNavigator::Button button);
    void FormHelp();

    DataSource& m_source;
    int m_helpContext;
};
