/*
 * Turns a table widget and a filled bill record into a workbook. The table is first copied into a
 * plain grid of texts and column widths, so the writing step does not touch the widget. That step
 * puts a fixed header block in rows 1 to 9, the grid from row 11, and the totals directly below
 * the last grid row. The outermost function picks the file name, runs the writing step and opens
 * the result.
 */
#include "printing/BillExport.h"

#include "core/AppPaths.h"
#include "core/ui/Desktop.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "core/ui/XlsxWriter.h"

#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QTableWidget>

namespace printing {

ExportGrid exportGridFrom(const QTableWidget* t)
{
    ExportGrid g;
    QStringList head;
    for (int c = 0; c < t->columnCount(); ++c) {
        // Qt returns null for a heading or cell that was never set; it becomes an empty text so
        // that the columns stay aligned.
        const QTableWidgetItem* h = t->horizontalHeaderItem(c);
        head << (h ? h->text() : QString());
        // A hidden column keeps its place with width 0, so widths and cells share one index; the
        // export drops it by that width.
        g.columnTwips << (t->isColumnHidden(c) ? 0.0 : ui::columnTwips(t, c));
    }
    g.rows << head;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < t->columnCount(); ++c) {
            const QTableWidgetItem* it = t->item(r, c);
            row << (it ? it->text() : QString());
        }
        g.rows << row;
    }
    return g;
}

bool ExportTransToExcel(const ExportGrid& grid, const QString& heading, const QString& criteria,
                        const QString& reportName, const BillPrintRecord& b, const QString& path,
                        QString* error)
{
    xlsx::Writer w(path);
    w.addSheet(QStringLiteral("sheet1"));

    xlsx::Format title;
    title.bold = true;
    title.fontSize = 15;
    title.align = xlsx::Align::Center;
    xlsx::Format sub = title;
    sub.fontSize = 11;
    xlsx::Format head;
    head.bold = true;
    head.fontSize = 10;

    w.merge(1, 1, 1, 18, heading, title);
    // Without a report name row 2 stays blank; the rows below do not move up.
    if (!reportName.isEmpty()) w.merge(2, 1, 2, 18, reportName, sub);
    w.merge(3, 1, 3, 18, criteria, sub);
    w.merge(4, 1, 4, 8, " InvoiceNo : " + b.InvNo, head);
    w.merge(5, 1, 5, 8, " InvoiceDate : " + b.InvDate, head);
    w.merge(6, 1, 6, 8, " MOP : " + b.CashBill, head);
    w.merge(7, 1, 7, 8, " Party : " + b.PartyName + " " + b.PartyAddress + " " + b.PartyPhNo, head);
    w.merge(8, 1, 8, 8, " Staff : " + b.SalesMan, head);
    w.merge(9, 1, 9, 8, " Order No : " + b.OrderDetails, head);
    w.merge(7, 11, 7, 18, " Part GSTIN : " + b.PartyGSTIN, head);
    w.merge(8, 11, 8, 18, " Place Of Sale: " + b.PlaceOfSale, head);
    w.merge(9, 11, 9, 18, " GST Type: " + b.TaxType, head);

    // The grid: visible columns one after the other from column A.
    QVector<int> cols;
    QVector<double> widths;
    for (int c = 0; c < grid.columnTwips.size(); ++c) {
        // A negative width means the default and keeps the column: -1 becomes 300 twips, and then
        // 300 / 150 = 2 as sheet width. Widths of 10 twips or less leave the column out.
        const double tw = grid.columnTwips[c] < 0 ? 300.0 : grid.columnTwips[c];
        if (tw > 10) {
            cols << c;
            widths << tw;
        }
    }
    for (int k = 0; k < cols.size(); ++k) w.setColumnWidth(k + 1, widths[k] / 150.0);

    xlsx::Format money;
    money.numFormat = QStringLiteral("#0.00");
    int sheetRow = 11;
    int written = 0;
    for (int r = 0; r < grid.rows.size(); ++r) {
        // The count includes the heading row. A full first sheet continues on a second one from
        // row 1; when that is full too, the grid ends there and the totals follow.
        if (written == 65000) {
            if (w.sheetCount() >= 2) break;
            w.addSheet();
            sheetRow = 1;
            written = 0;
        }
        const QStringList& row = grid.rows[r];
        for (int k = 0; k < cols.size(); ++k) {
            const int c = cols[k];
            const QString t = c < row.size() ? row[c] : QString();
            bool numeric = false;
            const double v = t.trimmed().toDouble(&numeric);
            if (numeric) {
                if (v == 0) continue;
                // 12.50 and 5 get two decimals, while a text containing .0, such as 12.00, and the
                // table's first column keep the plain number format.
                const bool fixed2 = c != 0 && !t.contains(QLatin1String(".0"));
                w.writeNumber(sheetRow, k + 1, v, fixed2 ? money : xlsx::Format{});
            } else if (!t.contains(QLatin1String("_____")) && !t.trimmed().isEmpty()) {
                w.write(sheetRow, k + 1, t.trimmed());
            }
        }
        ++sheetRow;
        ++written;
    }

    xlsx::Format total;
    total.bold = true;
    total.fontSize = 10;
    total.align = xlsx::Align::Right;
    const QList<QPair<QString, QString>> totals = {
        {" GrossAmount : ", b.GrossAmount}, {" ItemDiscount : ", b.IDiscAmt},
        {" InvDiscount : ", b.Discount},    {" TaxableAmount : ", b.TaxableAmount},
        {" TaxAmount : ", b.TaxAmount},     {" Cashdiscount : ", b.CashDiscount},
        {" Round Off : ", b.RoundOff},      {" CGST Total : ", b.CGSTTotal},
        {" SGST Total : ", b.SGSTTotal},    {" IGST Total : ", b.IGSTTotal}};
    for (const auto& [label, value] : totals) {
        w.merge(sheetRow, 1, sheetRow, 8, label + value, total);
        ++sheetRow;
    }
    xlsx::Format big = total;
    big.fontSize = 20;
    w.merge(sheetRow, 1, sheetRow, 8, " Bill Amount : " + b.BillAmount, big);

    // Failure is checked only here, once the whole workbook has been handed over.
    if (!w.close()) {
        if (error) *error = w.errorText();
        return false;
    }
    return true;
}

QString ExportBillToSpreadsheet(const ExportGrid& grid, const QString& heading,
                                const QString& criteria, const BillPrintRecord& bill)
{
    // The milliseconds in the name keep two exports made within one second apart.
    const QString path = QDir(AppPaths::subFolder(QStringLiteral("NokTemp")))
                             .filePath("Bill-" + QDateTime::currentDateTime().toString(
                                                     QStringLiteral("yyyyMMdd-hhmmsszzz")) + ".xlsx");
    QString error;
    if (!ExportTransToExcel(grid, heading, criteria, QString(), bill, path, &error)) {
        ui::warn(error);
        return {};
    }
    ui::openFile(path);
    return path;
}

} // namespace printing
