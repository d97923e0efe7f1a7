#pragma once
// A list view (or any flat list of rows) copied into a new workbook: the title
// with the period in row 2 across the columns, the column headings in row 4 and
// one row per item from row 5. The workbook is written under the data folder's
// "Exports" folder and opened with the desktop's spreadsheet program.

#include <QDate>
#include <QString>

class QAbstractItemModel;
class QAbstractItemView;
class QTableView;

namespace mdlControlManager {

// Exports the view's rows (top-level rows of its model). Does nothing when the
// list has no columns. Returns the workbook's path, empty when nothing was
// written (an error is shown). Invalid dates stand for the zero date.
QString ExportListViewToExcel(QAbstractItemView* listView, const QString& title,
                              const QDate& fromDate = {}, const QDate& toDate = {});

// Writes the workbook of ExportListViewToExcel to path.
bool WriteListViewWorkbook(const QAbstractItemModel* model, const QString& title, const QDate& fromDate,
                           const QDate& toDate, const QString& path, QString* error = nullptr);

// " (from-to)" with the dates as "dd-MM-yy", the sheet's name.
QString ListExportSheetName(const QDate& fromDate, const QDate& toDate);
// title + " From:" + from + " To:" + to.
QString ListExportTitle(const QString& title, const QDate& fromDate, const QDate& toDate);

// A report grid copied into a new workbook: the title merged across A1:H1
// (bold, 15 points), the subtitle across A2:H2 (bold, 11), then from row 4 the
// heading row and every shown row of the grid at its own row number (row r of
// the grid at sheet row r + 4; hidden rows are left out), with each cell's
// font. Columns keep the grid's widths (twips / 150 characters); a column 20
// twips wide or less is left empty with width 0. Number texts go in as numbers
// ("#0.00"), other texts trimmed, wrapped unless they hold "___". Written under
// the data folder's "Exports" folder and opened with the desktop's spreadsheet
// program; returns the path, empty when nothing was written (an error is shown).
QString ExportGridToExcel(const QTableView* grid, const QString& title, const QString& subtitle);
bool WriteGridWorkbook(const QTableView* grid, const QString& title, const QString& subtitle, const QString& path,
                       QString* error = nullptr);

} // namespace mdlControlManager
