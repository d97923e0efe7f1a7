#pragma once
// A grid printed as a plain report: its visible columns (the first 20) row by
// row, on rptVerticalprint (up to ten visible columns, portrait) or
// rptHorizontalprint (landscape), the columns sized in proportion to the
// grid's widths, the first row as captions. Total rows (row data 100) print
// where they stand, in bold; rule rows are left out. The rows stay in memory
// for this print only, so prints on several workstations never mix.

#include "printing/GridSource.h"
#include "printing/report/ReportDocument.h"

#include <memory>

namespace printing::report {

class ReportWindow;

// The rows one grid print shows.
struct GridPrintRows {
    QStringList caption;                 // row 0's texts, empty when the grid has no rows
    QList<QStringList> detail;           // every other stored row, in grid order
    QList<bool> total;                   // per detail row: a total row
    // Per detail row, where statements print one below the other: the line
    // that names its statement on a page going on with it (empty: none).
    QStringList continued;
    QStringList firstTotal;              // the first total row's texts (alignment and formats)
    QList<double> widths;                // the visible columns' widths, twips
    int visibleColumns = 0;
};

GridPrintRows gridPrintRows(const GridSource& grid);
// Whole per-cent shares of each visible column in the grid's total width (truncated).
QList<int> gridColumnShares(const QList<double>& widths);

// The report set up for the grid, ready to show or print; nullptr with *error.
std::unique_ptr<ReportDocument> prepareGridReport(const GridSource& grid, const QString& reportName,
                                                  const QString& heading, QString* error = nullptr);
// Shows the grid's plain print in its preview window (an error is shown).
ReportWindow* PrintGridViaDataReport(const GridSource& grid, const QString& reportName, const QString& heading);

} // namespace printing::report
