#pragma once
// A bill written to a spreadsheet workbook: a title block with the header, the
// line grid as shown, and the totals.

#include "printing/BillPrintRecord.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QTableWidget;

namespace printing {

// The grid as shown: row 0 the headings; a column width in twips per column
// (-1 for the grid's default width, which counts as 300 twips).
struct ExportGrid {
    QVector<QStringList> rows;
    QVector<double> columnTwips;
};

// The headings and cells of a table widget, with its column widths.
ExportGrid exportGridFrom(const QTableWidget* table);

// Writes the workbook to `path`; false with *error when it could not be written.
bool ExportTransToExcel(const ExportGrid& grid, const QString& heading, const QString& criteria,
                        const QString& reportName, const BillPrintRecord& bill,
                        const QString& path, QString* error = nullptr);

// Writes the bill to a new workbook in the data folder and opens it with the
// desktop's spreadsheet program. Returns the file written ("" on failure, shown).
QString ExportBillToSpreadsheet(const ExportGrid& grid, const QString& heading,
                                const QString& criteria, const BillPrintRecord& bill);

} // namespace printing
