#pragma once

#include <QString>
#include <functional>

// The report wizard on the benchmark database: filling its first page with
// every contact, filling the work tables for every contact picked one by
// one, and the CSV export of all contacts with ten picked fields beside the
// sqlite3 tool writing the same view to a file. Leaves the work tables empty.
void runWizardBench(const QString& databasePath,
                    const std::function<void(const char*, double, const char*)>& print);
