#pragma once

// The grouped report of the given number of contacts (a tenth of the
// benchmark's, so 10,000 at the usual size) with 5 fields each: reading its rows
// from ClientParamReport (beside plain SQLite reading the same view), laying
// out the pages and writing them to PDF. Makes its own database in a
// temporary folder and prints its figures as "name: value unit" lines.
// Needs a QApplication (fonts, printing).
void runReportBench(int contacts);
