#pragma once
// A report grid as plain text pages for a dot-matrix printer: the company
// name, a heading, the column headings, a rule, the rows and a page footer;
// each page one raw job.

#include "printing/GridSource.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace mdlReports {

// The jobs of the text pages, without sending them; `pages` restricts them
// (empty: every page). Pages the grid does not have are left out.
QList<QByteArray> GridTextJobs(const printing::GridSource& grid, const QString& heading,
                               int linesPerPage, int feedLines, const QList<int>& pages);

// Prints the text pages with PrintRawText, one job per page. Refuses lines per
// page below 1 and a page list naming no page of the grid ("Selected page
// range invalid, please try again."). A failing job ends the printing; the
// pages already sent stay sent. True when every job was handed over.
bool PrintGridAsText(const printing::GridSource& grid, const QString& heading, int linesPerPage,
                     int feedLines, const QList<int>& pages, const QString& printerName);

} // namespace mdlReports
