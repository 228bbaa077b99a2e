#pragma once

#include "DBGrid.h"
#include "Dataset.h"

#include <QLineEdit>
#include <QTest>

// Types into a cell of a grid as the user does: a click on the cell, F2 for
// the in-place editor (which opens with its text selected), then the text.
inline bool typeInCell(DBGrid* grid, const QString& fieldName, int row, const QString& text)
{
    const int column = grid->dataColumnOfField(fieldName);
    if (column < 0)
        return false;
    const bool alreadyCurrent
        = grid->dataset() && grid->dataset()->currentRow() == row && grid->selectedDataColumn() == column;
    const QRect rect = grid->dataCellRect(column, row);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, rect.center()));
    // A click on the current cell opens its editor by itself, a moment later.
    if (alreadyCurrent)
        (void)QTest::qWaitFor([grid] { return grid->isEditorOpen(); }, 2000);
    if (!grid->isEditorOpen())
        QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = grid->editorWidget();
    if (!editor)
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    QTest::keyClicks(editor, text);
    return true;
}

// The row of a dataset whose field holds the text; -1 when none does.
inline int rowOf(const Dataset& dataset, const QString& fieldName, const QString& text)
{
    const int field = dataset.fieldIndex(fieldName);
    for (int row = 0; row < dataset.recordCount(); ++row) {
        if (dataset.value(row, field).toString() == text)
            return row;
    }
    return -1;
}
