#pragma once
// Shared operations on the report window's grid: totals, rules, shading,
// repeated-value blanking, widths, and the generic query runner.

#include "reportwindow/ReportState.h"

#include <QList>
#include <QStringList>
#include <QVariant>

namespace reportwindow {

// 81 copies of the character (the rule cell text).
QString ruleText(const QString& ch = "_");
// Fills the row from startCol to the last column with rule texts.
void DrawLineOnGrid(ReportGrid& grid, int rowToLine, int startCol, QString lineChar = "_");
// Shades every second row from row 2 in columns wider than 50 twips.
void FillStyletoFlexGrid(ReportGrid& grid);
// A rule, a "Total:" row (row data 100) with the sums of the columns, a rule
// and an empty row. Non-zero cells are rewritten in the amount format.
void SumupCols(ReportGrid& grid, int startRow, const QList<int>& cols);
// The same for a column list text ("1,5"); every cell of a listed column is
// rewritten in the amount format; column 0 is never summed; no row data mark.
void SumupColsStr(ReportGrid& grid, int startRow, const QString& strCols);
// Rewrites date-and-time cells of the listed columns as "dd-MMM-yyyy".
void FormatDateinGrid(ReportGrid& grid, int startRow, const QString& strCols);
// Blanks the cells that repeat the value above them.
void Console(ReportGrid& grid, int startRow, const QString& strCols);
// Column widths: twips, or shares of the grid's width; negative entries are
// skipped. A hidden first column's "Total:" moves to the first column shown.
void MangeColumnWidth(ReportGrid& grid, bool percentage, const QList<double>& widths);
// Deletes every row of zero height.
void RemoveHiddenRows(ReportGrid& grid);
// Sorts the data rows by one column, descending (numbers by value).
void SortGridByColumn(ReportGrid& grid, int col);

// A query of a report: a read-only SELECT (or WITH ... SELECT) and its values.
struct ReportQuery {
    QString sql;
    db::Params params;
};
// True for one read-only statement; otherwise false and the reason.
bool isReadOnlyQuery(const QString& sql, QString* why = nullptr);

// Runs the query (and, when child.sql is set, the child query related by the
// parent column parentKey = child column childKey) into the grid: one heading
// row of column names, one row per parent row, or per child row with its
// parent's columns. Sets the display type, caption and pickers (a null or
// non-date value: today for a null, else the working date); hides the Refresh
// button and the pickers. A query that is not read-only, or that fails, shows
// its error and leaves grid and caption as they were. Returns success.
bool FillExcelReport(ReportState& s, const ReportQuery& query, const QString& reportTitle,
                     const QString& displayType, const QVariant& fromDate, const QVariant& toDate,
                     const QString& strVchtypeIDsql = {}, bool blnNohierarchy = false,
                     const ReportQuery& child = {}, const QString& parentKey = {}, const QString& childKey = {});

// Remembered column widths (tblSettings per computer; the older registry
// value as default). save true stores the grid's widths, false applies the
// stored ones (entries above 0 only).
void MemGridListColPos(const QString& app, ReportGrid& grid, const QString& formName, bool save);
// Deletes the remembered widths of the display type on this computer.
void ResetControlLayout(const ReportState& s);
// The settings key of a report's widths.
QString widthsKey(const QString& app, const QString& formName);

} // namespace reportwindow
