#pragma once

#include <QString>

// The main window's panes on the benchmark database, through the real models
// and views: a keystroke in the name search, a move with the navigator and a
// title click, each timed until the views have drawn the change.
void runPaneBench(const QString& databasePath);
