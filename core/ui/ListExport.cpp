/*
 * Writes a list or a grid into a new xlsx workbook and opens it for the user. Each kind has a
 * writer that fills a given path and reports errors to its caller, and a wrapper that picks the
 * file name, shows the wait cursor and any message, and returns the path. The list writer puts out
 * plain display texts, while the grid writer also carries over fonts, colours, column widths and
 * hidden rows or columns. An empty path from a wrapper means no workbook was produced.
 */
#include "core/ui/ListExport.h"

#include "core/AppPaths.h"
#include "core/Dates.h"
#include "core/ui/Desktop.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "core/ui/XlsxWriter.h"

#include <QAbstractItemView>
#include <QFont>
#include <QHeaderView>
#include <QTableView>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace mdlControlManager {

namespace {

// Dates of the title and the sheet name: "DD/MM/YY" under the program's date
// separator "-"; no date is the zero date 30-Dec-1899.
QString periodDate(const QDate& d)
{
    return Dates::format(d.isValid() ? d : QDate(1899, 12, 30), "dd-MM-yy");
}

// Builds an unused path in the exports folder from the title and the current time. Characters
// other than letters, digits, space, "-" and "_" become "_", so "Sales: May/June" yields "Sales_
// May_June" before the stamp.
QString fileNameFor(const QString& title)
{
    QString base = title.trimmed();
    for (QChar& c : base)
        if (!c.isLetterOrNumber() && c != ' ' && c != '-' && c != '_') c = '_';
    base = base.simplified().left(60);
    if (base.isEmpty()) base = "List";
    const QString folder = AppPaths::subFolder("Exports");
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString path = QDir(folder).filePath(base + " " + stamp + ".xlsx");
    // The first clash within the same second gets "(2)". The title can be put through arg() twice
    // because its percent signs were already replaced.
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = QDir(folder).filePath(QString("%1 %2 (%3).xlsx").arg(base, stamp).arg(i));
    return path;
}

// Restores the cursor when its scope ends, on every way out. The wrappers close that scope before
// showing a message, so the box appears with the normal cursor.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The result begins with a space: 1 to 30 April 2024 gives " (01-04-24-30-04-24)".
QString ListExportSheetName(const QDate& fromDate, const QDate& toDate)
{
    return " (" + periodDate(fromDate) + "-" + periodDate(toDate) + ")";
}

QString ListExportTitle(const QString& title, const QDate& fromDate, const QDate& toDate)
{
    return title + " From:" + periodDate(fromDate) + " To:" + periodDate(toDate);
}

// Sheet rows and columns count from 1: the title is on row 2, the headings on row 4, and model row
// 0 lands on row 5. A null model or one without columns still gives a workbook, with an empty
// sheet. The error text is set only on failure, and error may be null.
bool WriteListViewWorkbook(const QAbstractItemModel* model, const QString& title, const QDate& fromDate,
                           const QDate& toDate, const QString& path, QString* error)
{
    const int cols = model ? model->columnCount() : 0;
    xlsx::Writer w(path);
    w.addSheet(ListExportSheetName(fromDate, toDate));
    if (cols > 0) {
        xlsx::Format titleFormat;
        titleFormat.bold = true;
        titleFormat.fontSize = 15;
        titleFormat.align = xlsx::Align::Center;
        w.merge(2, 1, 2, cols, ListExportTitle(title, fromDate, toDate), titleFormat);
        xlsx::Format heading;
        heading.bold = true;
        for (int c = 0; c < cols; ++c)
            w.write(4, c + 1, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), heading);
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < cols; ++c)
                w.writeValue(5 + r, c + 1, model->index(r, c).data(Qt::DisplayRole).toString());
    }
    const bool ok = w.close();
    if (!ok && error) *error = w.errorText();
    return ok;
}

// Works on the view's own model, so rows come out in that model's order, and rows hidden only in
// the view are exported too.
QString ExportListViewToExcel(QAbstractItemView* listView, const QString& title, const QDate& fromDate,
                              const QDate& toDate)
{
    const QAbstractItemModel* model = listView ? listView->model() : nullptr;
    if (!model || model->columnCount() == 0) return {};
    QString path, error;
    {
        WaitCursor wait;
        path = fileNameFor(title);
        // A cleared path marks the failure for the code after the wait scope.
        if (!WriteListViewWorkbook(model, title, fromDate, toDate, path, &error)) path.clear();
    }
    if (path.isEmpty()) {
        ui::msgBox(error, ui::Ok, ui::Icon::Information);
        return {};
    }
    // The workbook is already on disk here, so failing to open it only tells the user where it is,
    // and the path is still returned.
    if (!ui::openFile(path))
        ui::msgBox("No program is set up to open spreadsheets. The workbook was saved as " +
                       QDir::toNativeSeparators(path),
                   ui::Ok, ui::Icon::Information);
    return path;
}

namespace {

// Copies a cell's font and text colour into the format; an invalid variant leaves the format's own
// setting alone.
void applyFont(xlsx::Format& f, const QVariant& font, const QVariant& color)
{
    if (font.canConvert<QFont>() && font.isValid()) {
        const QFont ft = font.value<QFont>();
        f.bold = ft.bold();
        f.italic = ft.italic();
        f.underline = ft.underline();
        // A font sized in pixels reports a point size of -1, so the format keeps its default size.
        if (ft.pointSizeF() > 0) f.fontSize = ft.pointSizeF();
        f.fontName = ft.family();
    }
    if (color.canConvert<QColor>() && color.isValid()) {
        // Views usually give the foreground as a brush, so that form is tried before a plain
        // colour.
        if (color.canConvert<QBrush>()) f.fontColor = color.value<QBrush>().color();
        else f.fontColor = color.value<QColor>();
    }
}

} // namespace

// Sheet positions follow the grid's own numbers, so skipped rows and columns leave gaps instead of
// shifting what comes after. Title and subtitle span eight columns whatever the grid's width. With
// no grid or model both counts are 0 and only these two rows are written.
bool WriteGridWorkbook(const QTableView* grid, const QString& title, const QString& subtitle, const QString& path,
                       QString* error)
{
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    xlsx::Writer w(path);
    w.addSheet("sheet1");
    xlsx::Format t;
    t.bold = true;
    t.fontSize = 15;
    t.align = xlsx::Align::Center;
    w.merge(1, 1, 1, 8, title, t);
    t.fontSize = 11;
    w.merge(2, 1, 2, 8, subtitle, t);
    const int cols = model ? model->columnCount() : 0;
    for (int j = 0; j < cols; ++j) {
        double twips = grid->isColumnHidden(j) ? 0 : ui::columnTwips(grid, j);
        // Columns of 20 twips or less count as hidden. The cell loop below repeats this test, and
        // the two must agree or texts would land in zero-width columns.
        if (twips <= 20) {
            w.setColumnWidth(j + 1, 0);
            continue;
        }
        // Converts twips to the sheet's width unit: 1500 twips becomes 10.
        w.setColumnWidth(j + 1, twips / 150.0);
    }
    const int rows = model ? model->rowCount() : 0;
    for (int i = -1; i < rows; ++i) {   // -1: the heading row (grid row 0)
        if (i >= 0 && grid->isRowHidden(i)) continue;
        // Rows squeezed to 10 twips or less are left out like hidden ones.
        if (i >= 0 && grid->rowHeight(i) > 0 && ui::twipsFromPx(grid->rowHeight(i)) <= 10) continue;
        for (int j = 0; j < cols; ++j) {
            const double twips = grid->isColumnHidden(j) ? 0 : ui::columnTwips(grid, j);
            if (twips <= 20) continue;
            QString text;
            xlsx::Format f;
            if (i < 0) {
                text = model->headerData(j, Qt::Horizontal, Qt::DisplayRole).toString();
                applyFont(f, model->headerData(j, Qt::Horizontal, Qt::FontRole), {});
            } else {
                const QModelIndex idx = model->index(i, j);
                text = idx.data(Qt::DisplayRole).toString();
                applyFont(f, idx.data(Qt::FontRole), idx.data(Qt::ForegroundRole));
            }
            // The heading pass, i = -1, goes to row 4 and grid row 0 to row 5, leaving row 3 blank
            // under the subtitle.
            const int row = i + 1 + 4;
            // Text that reads as a plain number is stored as a number, so "12" shows as 12.00.
            // Headings go through the same test.
            if (xlsx::isPlainNumber(text.trimmed())) {
                f.numFormat = "#0.00";
                w.writeNumber(row, j + 1, text.trimmed().toDouble(), f);
            } else {
                // Texts holding a run of three underscores are not wrapped.
                f.wrap = !text.contains("___");
                w.write(row, j + 1, text.trimmed(), f);
            }
        }
    }
    const bool ok = w.close();
    if (!ok && error) *error = w.errorText();
    return ok;
}

// An empty title names the file "Report", but the title row in the sheet stays empty. Unlike the
// list export, a model without columns is accepted.
QString ExportGridToExcel(const QTableView* grid, const QString& title, const QString& subtitle)
{
    if (!grid || !grid->model()) return {};
    QString path, error;
    {
        WaitCursor wait;
        path = fileNameFor(title.isEmpty() ? QStringLiteral("Report") : title);
        if (!WriteGridWorkbook(grid, title, subtitle, path, &error)) path.clear();
    }
    if (path.isEmpty()) {
        ui::msgBox(error, ui::Ok, ui::Icon::Information);
        return {};
    }
    if (!ui::openFile(path))
        ui::msgBox("No program is set up to open spreadsheets. The workbook was saved as " +
                       QDir::toNativeSeparators(path),
                   ui::Ok, ui::Icon::Information);
    return path;
}

} // namespace mdlControlManager
