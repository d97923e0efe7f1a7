#pragma once
// The figures of the VAT return Form No. 10: its five grids as plain text
// tables, the turnover fills from the sales and purchase bills, and the tax
// totals with the net tax in words. The window (frmVATForm10) shows and edits
// a Form10; the workbook writer prints one.

#include "core/db/Database.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace returns::vat {

enum class CellAlign { General, Left, Center, Right };

struct Cell {
    QString text;
    bool bold = false;
    CellAlign align = CellAlign::General;
};

// A grid as the window shows it: row 0 holds the headings; fixedCols columns on
// the left hold labels. Every cell holds text; its number is the text's leading
// number (empty or other text: 0).
struct Grid {
    QString name;                     // the window's grid (msgSalesDisposal …)
    int fixedCols = 0;
    int headingRows = 1;              // 0 for the tax grid
    QVector<CellAlign> columnAlign;   // alignment of new cells per column
    QVector<QVector<Cell>> rows;

    int rowCount() const { return int(rows.size()); }
    int colCount() const { return int(columnAlign.size()); }
    QString text(int r, int c) const;
    void setText(int r, int c, const QString& text);
    double number(int r, int c) const;
    void insertRow(int at);
    void addRow() { insertRow(rowCount()); }
    void removeRow(int r);
};

// The tax payment grid's rows.
enum TaxRow {
    kHeadE = 0, kExcessCredit = 1, kInputTax = 2, kCapitalGoods = 3, kSalesReturns = 4, kSpecialRebate = 5,
    kOthersE = 6, kTotalE = 7, kBlank = 8, kHeadF = 9, kOutputTax = 10, kReverseTax = 11, kPurchaseTax = 12,
    kPurchaseReturns = 13, kOthersF = 14, kTotalF = 15, kTaxRows = 16
};

Grid salesGrid();
Grid reverseTaxGrid();
Grid purchasesGrid();
Grid specialRebateGrid();
Grid taxGrid();
QStringList enclosureItems();
// The transaction labels of the sales grid's rows 1 to 7.
QStringList salesTransactions();

struct Form10 {
    QHash<QString, QString> boxes;    // the dealer-detail boxes by control name
    Grid sales = salesGrid();
    Grid reverseTax = reverseTaxGrid();
    Grid purchases = purchasesGrid();
    Grid specialRebate = specialRebateGrid();
    Grid tax = taxGrid();
    QVector<bool> enclosures = QVector<bool>(14, false);
    QString netTaxPayable, netTaxCreditable, inWords;
    QString totalSalesTax;            // "Total Sales Tax Colected :"
    double outputTaxTotal = 0;        // raised by each sub total of section A
};

// The dealer-detail boxes, in the order of the form.
QStringList dealerBoxes();

// A number as plain text: no grouping, no trailing zeros ("1050", "0.5").
QString plainNumber(double value);

// Section A for the period (both ends included): the VAT and the CST commodity
// rows with their sub totals, the output-tax total, tax row 10 and the sales
// tab's total. Cancelled bills count nowhere. Throws db::DbError.
void FillSalesTurnover(const db::Database& db, const QDate& from, const QDate& to, Form10& form);
// Section C for the period and tax row 2. Throws db::DbError.
void FillPurchaseTurnover(const db::Database& db, const QDate& from, const QDate& to, Form10& form);
// E, F, the net tax payable or creditable (the other box emptied) and the
// amount in words.
void CalculateTax(Form10& form);

// Fills the dealer boxes from the company record (the first row of
// tblCompanyMaster) and txtDate from the working date; false when there is none.
bool fillFromCompany(const db::Database& db, const QDate& workingDate, Form10& form);

} // namespace returns::vat

namespace returns::vat {

// Enter (shift false) or Shift+Enter in a typed grid at (row, col): the cell to
// go to; *addRow is set when Enter on the last cell adds a row (rowAdd true).
// An unchanged cell means nothing happens.
QPair<int, int> navigateCell(int row, int col, int rows, int cols, bool shift, bool rowAdd, bool* addRow);
// Enter / Shift+Enter in the tax grid's amounts: the next row, over the blank
// row and the F heading (Enter on 7 goes to 10, Shift+Enter on 10 to 7).
int nextTaxRow(int row, bool shift);

} // namespace returns::vat
