#pragma once

#include "ReportLayout.h"

#include <QString>
#include <vector>

// The rows of ClientParamReport as they are now, or the database's words for
// why they could not be read.
struct ReportRows
{
    std::vector<ReportRow> rows;
    QString error; // empty when the rows were read

    bool ok() const { return error.isEmpty(); }
};

// Reads ClientParamReport whole, in its own order, on the named Qt SQL
// connection (which must be open). A fresh query each call, so the rows are
// those of the work tables at that moment. UI thread (the connection's).
ReportRows readReportRows(const QString& connectionName);
