#pragma once

#include "ReportLayout.h"

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// Paints laid-out report pages; the preview, the printer and the PDF all go
// through here, so what is previewed is what prints. UI thread only.

// Paints one page on an active painter whose coordinates start at the
// paper's top-left corner in device pixels (a QPrinter in full-page mode, a
// QPdfWriter, an image of the page). The painter's state is restored after.
void paintReportPage(QPainter& painter, const ReportPage& page);

// Paints every page on the device, a new page before each after the first.
// progress is told each page before it is painted (0-based) and may return
// false to stop; returns false when stopped or when the device would not start
// or take a new page.
bool paintReportPages(QPagedPaintDevice& device, const std::vector<ReportPage>& pages,
                      const std::function<bool(int page)>& progress = {});
