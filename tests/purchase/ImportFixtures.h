#pragma once
// Supplier-invoice files for the import tests, written by the tests
// themselves: one sheet described as cells, saved as an .xlsx workbook
// (libxlsxwriter) or as CSV text.

#include "purchase/ImportTemplate.h"
#include "purchase/InvoiceSheet.h"

#include <QDate>
#include <QFile>
#include <QString>
#include <QVariant>
#include <map>
#include <utility>
#include <xlsxwriter.h>

namespace importtest {

// Cells by (row, column), counted from 1. A QString is text, a double a
// number, a QDate a date cell (shown "dd/mm/yyyy").
using Cells = std::map<std::pair<int, int>, QVariant>;

inline void set(Cells& c, const QString& ref, const QVariant& v)
{
    int col = 0, i = 0;
    while (i < ref.size() && ref.at(i).isLetter()) col = col * 26 + (ref.at(i++).toUpper().unicode() - 'A' + 1);
    c[{ref.mid(i).toInt(), col}] = v;
}

inline bool writeXlsx(const QString& path, const Cells& cells)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* builtInDate = workbook_add_format(wb);
    format_set_num_format_index(builtInDate, 14);
    lxw_format* customDate = workbook_add_format(wb);
    format_set_num_format(customDate, "dd/mm/yyyy");
    bool first = true;
    for (const auto& [rc, v] : cells) {
        const lxw_row_t r = lxw_row_t(rc.first - 1);
        const lxw_col_t c = lxw_col_t(rc.second - 1);
        if (v.typeId() == QMetaType::QDate) {
            const QDate d = v.toDate();
            lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
            // the first date cell through a built-in format, the others through a custom one
            worksheet_write_datetime(ws, r, c, &dt, first ? builtInDate : customDate);
            first = false;
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
            worksheet_write_number(ws, r, c, v.toDouble(), nullptr);
        } else {
            worksheet_write_string(ws, r, c, v.toString().toUtf8().constData(), nullptr);
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// CSV as a spreadsheet saves it: dates as "dd-MMM-yyyy", numbers as typed
// (`numberTexts` may give a number another text, e.g. "12.50"), fields with
// commas, quotes or line breaks in quotes.
inline bool writeCsv(const QString& path, const Cells& cells, const std::map<std::pair<int, int>, QString>& numberTexts = {})
{
    int rows = 0, cols = 0;
    for (const auto& [rc, v] : cells) {
        rows = std::max(rows, rc.first);
        cols = std::max(cols, rc.second);
    }
    QString out;
    for (int r = 1; r <= rows; ++r) {
        QStringList fields;
        for (int c = 1; c <= cols; ++c) {
            const auto it = cells.find({r, c});
            QString t;
            if (it != cells.end()) {
                const QVariant& v = it->second;
                if (v.typeId() == QMetaType::QDate) t = QLocale::c().toString(v.toDate(), "dd-MMM-yyyy");
                else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
                    const auto n = numberTexts.find({r, c});
                    t = n != numberTexts.end() ? n->second : purchase::numberText(v.toDouble());
                } else t = v.toString();
            }
            if (t.contains(',') || t.contains('"') || t.contains('\n')) t = '"' + t.replace("\"", "\"\"") + '"';
            fields << t;
        }
        out += fields.join(',') + "\r\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(out.toUtf8());
    return true;
}

// The sample invoice: header cells in rows 3 to 7, lines from row 12 (code,
// name, batch, expiry as MM/YY text, qty, free, purchase rate, MRP, CGST %,
// SGST %, discount), the item name blank in row 15, one more row after it.
inline Cells sampleInvoice()
{
    Cells c;
    set(c, "C3", QDate(2025, 3, 15));
    set(c, "F3", "Invoice No: 1234");
    set(c, "B4", "CREDIT BILL");
    set(c, "B5", "Supplier A");
    set(c, "B6", "32ABCDE1234F1Z9");
    set(c, "B7", "Kerala");
    set(c, "H9", 2.5);    // other expenses
    set(c, "H40", 1234.5);
    struct L { const char* code; const char* name; const char* batch; const char* expiry; double qty, free, prate, mrp; };
    const L lines[] = {{"PARA", "PARACETAMOL 500", "B1", "03/27", 10, 1, 12.5, 20},
                       {"CROC", "CROCIN ADVANCE", "C7", "02/28", 5, 0, 20, 30},
                       {"DOLO", "DOLO 650", "D9", "11/26", 2, 0, 30.25, 45}};
    int r = 12;
    for (const L& l : lines) {
        const QString n = QString::number(r);
        set(c, "A" + n, l.code);
        set(c, "B" + n, l.name);
        set(c, "C" + n, l.batch);
        set(c, "D" + n, l.expiry);
        set(c, "E" + n, l.qty);
        set(c, "F" + n, l.free);
        set(c, "G" + n, l.prate);
        set(c, "H" + n, l.mrp);
        set(c, "I" + n, 6.0);
        set(c, "J" + n, 6.0);
        set(c, "K" + n, r == 13 ? 5.0 : 0.0);
        ++r;
    }
    set(c, "A15", "NONE");   // a code without a name ends the lines
    set(c, "A16", "LATE");
    set(c, "B16", "AFTER THE END");
    return c;
}

// The template of the sample invoice.
inline purchase::ImportTemplate sampleTemplate()
{
    using namespace purchase;
    ImportTemplate t = ImportTemplate::blank();
    t.master[MInvDate] = "C3";
    t.master[MInvNo] = "F3";
    t.master[MMop] = "B4";
    t.master[MParty] = "B5";
    t.master[MGstNo] = "B6";
    t.master[MState] = "B7";
    t.master[MExpense] = "H9";
    t.master[MAmount] = "H40";
    t.master[MInvDateFormat] = "DD/MM/YYYY";
    t.detail[DItemCode] = "A12";
    t.detail[DItemName] = "B12";
    t.detail[DBatch] = "C12";
    t.detail[DExpiry] = "D12";
    t.detail[DQty] = "E12";
    t.detail[DFree] = "F12";
    t.detail[DPrate] = "G12";
    t.detail[DMrp] = "H12";
    t.detail[DCgstPer] = "I12";
    t.detail[DSgstPer] = "J12";
    t.detail[DItemDis] = "K12";
    t.detail[DExpiryFormat] = "MM/YY";
    return t;
}

} // namespace importtest
