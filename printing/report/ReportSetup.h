#pragma once
// The set-up every printed report runs when it is loaded: export formats,
// the company-wide margins, the company header and logo, the format tags; and
// the further steps of the designs whose load handler does more.

#include "printing/report/ReportDesign.h"
#include "printing/report/ReportRequest.h"

namespace printing::report {

// The export file types every report offers, in this order.
QStringList exportFormatList();
void AddExportFormats(ReportDesign& design);
// Reads the settings (tblAppSettings), the login state and the settings cache;
// every step is skipped when its control or section is missing.
void InitDataReport(ReportDesign& design);
// The design's load handler: InitDataReport and, for some designs, more.
void runLoadHandler(ReportDesign& design);
// What an opener sets: captions, visibility and formats by section and name
// (section 0: every control of that name), and sections shown or hidden.
void applyRequest(ReportDesign& design, const ReportRequest& request);

// The tax label of the bill-like designs: KGST, a line break and CST (each when not
// empty); shown exactly when the two together are not empty.
QString taxLabel(const QString& kgst, const QString& cst, bool* visible);

} // namespace printing::report
