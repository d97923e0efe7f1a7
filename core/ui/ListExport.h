#pragma once
// A list view (or any flat list of rows) copied into a new workbook: the title
// with the period in row 2 across the columns, the column headings in row 4 and
// one row per item from row 5. The workbook is written under the data folder's
// "Exports" folder and opened with the desktop's spreadsheet program.

#include <QDate>
#include <QString>

class QAbstractItemModel;
class QAbstractItemView;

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

} // namespace mdlControlManager
