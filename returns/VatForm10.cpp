/*
 * Builds the tables of a VAT return form as grids of text and fills them from the company, sales
 * and purchase records. The sales fill leaves its output tax, and the purchase fill its input tax,
 * in the tax grid; CalculateTax then adds up that grid and sets the net amount, so it has to run
 * after both. Figures are read back out of the cells' texts, which makes the grid the working
 * store as well as the display. Two functions at the end work out where the cursor goes next in a
 * grid.
 */
#include "returns/VatForm10.h"

#include "core/Dates.h"
#include "core/db/Dialect.h"
#include "core/Numbers.h"
#include "printing/AmountInWords.h"

#include <QChar>
#include <QRegularExpression>

#include <algorithm>

namespace returns::vat {

namespace {

// Put before every label that is not empty. FillSalesTurnover recognises the fixed rows by their
// whole text, this character included, so both places must use it.
const QString nbsp = QString(QChar(0xA0));

Grid makeGrid(const QString& name, const QStringList& headings, const QVector<CellAlign>& align, int dataRows,
              int fixedCols)
{
    Grid g;
    g.name = name;
    g.fixedCols = fixedCols;
    g.columnAlign = align;
    // The bound is inclusive: row 0 holds the headings and dataRows rows follow. The rows must
    // exist before the texts go in, because setText ignores a cell that is not there.
    for (int r = 0; r <= dataRows; ++r) g.addRow();
    for (int c = 0; c < headings.size(); ++c) g.setText(0, c, headings.at(c));
    return g;
}

void setLabels(Grid& g, const QStringList& labels, int firstRow = 1)
{
    for (int i = 0; i < labels.size(); ++i) g.setText(firstRow + i, 0, labels.at(i).isEmpty() ? QString() : nbsp + labels.at(i));
}

QString money(double v) { return Numbers::Format(v, "#0.00"); }

} // namespace

QString Grid::text(int r, int c) const
{
    if (r < 0 || r >= rows.size() || c < 0 || c >= rows.at(r).size()) return {};
    return rows.at(r).at(c).text;
}

// A write outside the grid is dropped without a sign, so a wrong row or column shows up only as a
// missing text.
void Grid::setText(int r, int c, const QString& t)
{
    if (r < 0 || r >= rows.size() || c < 0 || c >= rows.at(r).size()) return;
    rows[r][c].text = t;
}

double Grid::number(int r, int c) const { return Numbers::Val(text(r, c)); }

// The new row takes its alignments from columnAlign, which must therefore have an entry for each
// column. A position past the end appends the row.
void Grid::insertRow(int at)
{
    QVector<Cell> row(colCount());
    for (int c = 0; c < colCount(); ++c) row[c].align = columnAlign.at(c);
    rows.insert(std::clamp(at, 0, rowCount()), row);
}

void Grid::removeRow(int r)
{
    if (r >= 0 && r < rows.size()) rows.removeAt(r);
}

// The order counts: FillSalesTurnover places its lines by the distance between the first and third
// of these rows.
QStringList salesTransactions()
{
    return {"1. Local Sales (Own Goods)", "2. Local Sales (Commission goods)", "3. Interstate sales",
            "4. Export sales", "5. Interstate stock transfers/Consignment Stock Transfers.",
            "6. Local disposal otherwise as sale", "7. Local purchase taxable u/s 6(2)"};
}

Grid salesGrid()
{
    using A = CellAlign;
    // Eight data rows for seven labels leave a spare one at the bottom; having no label, it goes
    // at the first FillSalesTurnover.
    Grid g = makeGrid("msgSalesDisposal",
                      {"Nature of Transaction", "Commodity", "Schedule with entry or RNR Goods", "Rate of Tax",
                       "Total Turnover", "Exemption claimed", "Taxable Turnover", "Output Tax Due",
                       "Output Tax Collected"},
                      {A::General, A::Left, A::Left, A::Right, A::Right, A::Right, A::Right, A::Right, A::Right}, 8, 1);
    setLabels(g, salesTransactions());
    return g;
}

Grid reverseTaxGrid()
{
    return makeGrid("msgReverseTax",
                    {"Particulars of transactions causingreverse tax or purchase tax", "Commodity", "Rate of Tax",
                     "Local Purchase Value Involved", "Amount of Input Tax irregularly awailed of",
                     "Reverse tax due under section 11(7)", "Purchase tax due under section 6(2)",
                     "Total tax due (6+7)"},
                    QVector<CellAlign>(8, CellAlign::General), 1, 0);
}

Grid purchasesGrid()
{
    // FillPurchaseTurnover relies on this layout: its four rates go into the first four data rows,
    // the last row takes the totals, and the last column, which has no heading, is left out of
    // them.
    Grid g = makeGrid("msgPurchases",
                      {"Nature of Goods", "Rate of tax", "Value of Local Purchases from VAT dealers. *",
                       "Value of Local purchases from registered dealer other than VAT dealers",
                       "Value of purchases from persons other registered dealers",
                       "Value of Interstate / Import Purchases", "Value of interstate / import stock transfer receipts.",
                       "Total purchase value .", "Input tax paid", ""},
                      QVector<CellAlign>(10, CellAlign::Right), 6, 1);
    setLabels(g, {"I Schedule", "II Schedule", "III Schedule", "12.5% goods", "Capital Goods", "Grand Total"});
    return g;
}

Grid specialRebateGrid()
{
    return makeGrid("msgSpecialRebate",
                    {"Description of goods", "Schedule entry, if any", "Rate of Tax", "Purchases Tax u/s 6(2) paid",
                     "Entry tax u/s 3 paid", "Special rebate eligible (4+5)"},
                    QVector<CellAlign>(6, CellAlign::General), 2, 0);
}

Grid taxGrid()
{
    Grid g;
    g.name = "msgTaxPayDetails";
    // There is no heading row, so labels start at row 0. The other functions reach these rows
    // through the k... row constants, so the order of the labels must agree with those.
    g.headingRows = 0;
    g.fixedCols = 1;
    g.columnAlign = {CellAlign::General, CellAlign::General};
    for (int r = 0; r < kTaxRows; ++r) g.addRow();
    const QStringList labels = {
        "E TAX AT CREDIT: Rs.",
        "1. Excess input tax at credit carried over from previous month. Rs.",
        "2. Input tax paid for the current month ( C ) Rs.",
        "3. Input tax on Capital goods Rs.",
        "4 Input tax on sales returns Rs.",
        "5 Special Rebate (D) Rs.",
        "6 Others..Input tax credit on opening stock of goods held as on 1.4.2005 adjusted or refunds Rs.",
        "7. Total tax eligible for set off (1+2+3+4+5+6) Rs.",
        "",
        "F OUTPUT TAX: Rs...",
        "1. Tax due / collected as per sales invoice Rs.",
        "2. Reverse Tax due ( B) Rs.",
        "3 Purchase Tax due ( B) Rs.",
        "4 Input Tax on purchase returns Rs.",
        "5. Others..Rs.",
        "6 Total output tax due (1+2+3+4+5) Rs.",
    };
    setLabels(g, labels, 0);
    return g;
}

QStringList enclosureItems()
{
    return {
        "1) Statement of local sales showing Invoice No. Date Goods,Value, Particulars of the buyer with TIN etc.",
        "2) Statement of interstate sales showing Invoice No. Date. Goods, Value, Particulars of the buyer with TIN etc.",
        "3) Statement of interstate stock transfer showing Invoice No. Date. Goods, Value, Particulars of the consignee with TIN etc.",
        "4) Statement of export sales with full details",
        "5) Statement of local purchases showing Invoice No. Date. Goods, Value, Particulars of the seller with TIN etc.",
        "6) Statement of interstate purchases showing Invoice No. Date. Goods, Value, Particulars of the seller with TIN etc.",
        "7) Statement of local purchases from unregistered dealers",
        "8) Statement of import purchases with full details",
        "9) Statement of local/interstate/import purchases of Capital goods with full details",
        "10) Statement of credit/debit notes",
        "11) Bills of lading /airway bill/delivery notes etc",
        "12) Declaration forms \u2013 C/D/E/F/H/lngI",
        "13) Stock inventory as on 31st March (along with annual return)",
        "14) Others (specify)",
    };
}

// fillFromCompany fills some of these boxes by the same names, so a changed spelling has to be
// changed there too.
QStringList dealerBoxes()
{
    return {"txtVatofficeAdd", "txtHelpline", "txtDealerName", "txtDealerAdd", "txtBranchDetail", "txtPhone",
            "txtPrincipalPlace", "txtDate", "txtTIN", "txtCSTNo", "txtYear", "txtReturnPeriod"};
}

QString plainNumber(double value)
{
    const double v = Numbers::Round(value, 10);
    // Ten decimals are always written, so there is a point for the pattern to stop at and the
    // zeros of a whole number survive: 100 gives "100", 12.5 gives "12.5". Replacing a zero by 0.0
    // removes the sign of a negative zero, which would read "-0".
    return QString::number(v == 0 ? 0.0 : v, 'f', 10).remove(QRegularExpression("\\.?0+$"));
}

// Takes the company with the lowest CompanyId. The cells are read by position, so the column list
// and the indexes below must change together. Without a company it returns false and leaves the
// form as it was.
bool fillFromCompany(const db::Database& db, const QDate& workingDate, Form10& form)
{
    const auto rows = db.rows("SELECT CompanyName, Address, PhoneNumber, FaxNumber, kgst, cst FROM tblCompanyMaster "
                              "ORDER BY CompanyId LIMIT 1");
    if (rows.empty()) return false;
    const db::Row& r = rows.front();
    form.boxes["txtDealerName"] = db::toText(r[0]);
    form.boxes["txtDealerAdd"] = db::toText(r[1]);
    form.boxes["txtPhone"] = db::toText(r[2]) + ", " + db::toText(r[3]);
    form.boxes["txtTIN"] = db::toText(r[4]);
    form.boxes["txtCSTNo"] = db::toText(r[5]);
    form.boxes["txtDate"] = Dates::shortDate(workingDate);
    return true;
}

void FillSalesTurnover(const db::Database& db, const QDate& from, const QDate& to, Form10& form)
{
    Grid& g = form.sales;
    // What an earlier Refresh added goes; the transaction rows stay.
    QStringList keep;
    const QStringList labels = salesTransactions();
    // Starts at the second label because the loop below stops at row 2 and so never touches the
    // headings or the first label. It runs upwards, so that a removal does not shift rows still to
    // be checked.
    for (int i = 1; i < labels.size(); ++i) keep << nbsp + labels.at(i);
    for (int r = g.rowCount() - 1; r >= 2; --r)
        if (!keep.contains(g.text(r, 0))) g.removeRow(r);

    // Turnover before tax is worked back from the tax: 50 of tax at 5 per cent gives 50 / 5 * 100
    // = 1000. The inner CASE puts 1 in place of a zero rate, since the sum may be evaluated for
    // such a group even though the outer CASE then gives 0.
    const QString sql =
        "SELECT tblItemMaster.ItemName AS Commodity, tblSalesItem.TaxPer AS RateOfTax, "
        "CASE WHEN tblSalesItem.TaxPer > 0 THEN SUM((tblSalesItem.TaxAmount / CASE WHEN tblSalesItem.TaxPer = 0 "
        "THEN 1 ELSE tblSalesItem.TaxPer END) * 100) ELSE 0 END AS TaxableTurnover, "
        "SUM(tblSalesItem.Amount) AS TotalTurnOver, SUM(tblSalesItem.TaxAmount) AS TotalTax "
        "FROM tblSales INNER JOIN tblSalesItem ON tblSales.InvId = tblSalesItem.InvID "
        "INNER JOIN tblItemMaster ON tblSalesItem.ItemId = tblItemMaster.ItemID "
        "WHERE tblSales.TaxType = ? AND COALESCE(tblSales.Cancelled, 0) = 0 AND tblSales.InvDate BETWEEN " +
        db.dialect().dateParam() + " AND " + db.dialect().dateParam() +
        " GROUP BY tblItemMaster.ItemName, tblSalesItem.TaxPer ORDER BY tblItemMaster.ItemName, tblSalesItem.TaxPer";

    // Inserts one row per item and rate below row p, then a "Sub total" row, and returns the row
    // of that sub total. The parameters are bound in the order of the placeholders: tax type,
    // from, to.
    auto section = [&](const QString& mode, int p, bool vat) {
        double sums[9] = {};
        for (const db::Row& rec : db.rows(sql, {mode, from, to})) {
            ++p;
            g.insertRow(p);
            const double total = db::toDouble(rec[3]), taxable = db::toDouble(rec[2]), tax = db::toDouble(rec[4]);
            g.setText(p, 1, db::toText(rec[0]));
            g.setText(p, 3, vat ? Numbers::Format(db::toDouble(rec[1]), "#0.0") : plainNumber(db::toDouble(rec[1])));
            // Tested on the rate as written in the cell; a rate below 1 counts as exempt and its
            // full amount goes into the exemption column.
            const bool exempt = g.number(p, 3) < 1;
            if (vat) g.setText(p, 4, money(exempt ? total : taxable));
            else if (!exempt) g.setText(p, 4, money(total));
            if (exempt) g.setText(p, 5, money(total));
            g.setText(p, 6, money(taxable));
            g.setText(p, 7, money(tax));
            g.setText(p, 8, money(tax));
            // Adds the figures as shown, already rounded to two decimals, so that the sub total
            // agrees with the lines above it. The array is indexed by grid column, hence its
            // unused first entries.
            for (int c = 4; c <= 8; ++c) sums[c] += g.number(p, c);
        }
        ++p;
        g.insertRow(p);
        g.setText(p, 0, "Sub total");
        g.rows[p][0].bold = true;
        for (int c = 4; c <= 8; ++c) g.setText(p, c, money(sums[c]));
        form.outputTaxTotal += sums[8];
        return p;
    };
    int p = section("VAT", 1, true);
    // With three VAT lines in rows 2 to 4 the sub total is row 5, the second label row 6 and the
    // third row 7, which is p + 2; the CST lines then start at row 8.
    section("CST", p + 2, false);   // under "3. Interstate sales"

    form.tax.setText(kOutputTax, 1, money(form.outputTaxTotal));
    form.totalSalesTax = money(form.outputTaxTotal);
}

void FillPurchaseTurnover(const db::Database& db, const QDate& from, const QDate& to, Form10& form)
{
    Grid& g = form.purchases;
    // Also blanks the total row, which the summing loop further down depends on. Column 0 keeps
    // its labels.
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 1; c < g.colCount(); ++c) g.setText(r, c, QString());
    const QStringList rates = {"0", "1", "5", "14.5"};

    // One pass over the period's lines: per rate the value less tax and the tax
    // of 'VAT' bills, and the line amount of 'VAT' and 'CST   (Inter)' bills.
    QString cols;
    db::Params params;
    // The parameters must be added in the order their placeholders appear in the statement: four
    // rates for the values, four for the taxes, four for the amounts, then the two dates.
    for (const char* expr : {"tblPurchaseItem.Amount - tblPurchaseItem.TaxAmount", "tblPurchaseItem.TaxAmount"})
        for (const QString& rate : rates) {
            cols += QString("SUM(CASE WHEN tblPurchase.TaxType = 'VAT' AND tblPurchaseItem.TaxPer = ? THEN %1 END), ")
                        .arg(expr);
            params << rate.toDouble();
        }
    // These sums have no test of the tax type, so they take in both types that the WHERE clause
    // admits. The inner spaces of 'CST   (Inter)' are part of the text compared.
    for (const QString& rate : rates) {
        cols += "SUM(CASE WHEN tblPurchaseItem.TaxPer = ? THEN tblPurchaseItem.Amount END), ";
        params << rate.toDouble();
    }
    cols.chop(2);
    params << from << to;
    const QString sql = "SELECT " + cols +
                        " FROM tblPurchase INNER JOIN tblPurchaseItem ON tblPurchase.InvId = tblPurchaseItem.InvID "
                        "WHERE tblPurchase.TaxType IN ('VAT', 'CST   (Inter)') AND COALESCE(tblPurchase.Cancelled, 0) = 0 "
                        "AND tblPurchase.InvDate BETWEEN " +
                        db.dialect().dateParam() + " AND " + db.dialect().dateParam();
    const auto rows = db.rows(sql, params);
    const db::Row* r = rows.empty() ? nullptr : &rows.front();
    // The twelve sums come in three groups of four rates, and each group has its own grid column.
    // Index 6, for example, is k = 1 and i = 2: the tax at 5 per cent, which goes to row 3, column
    // 8.
    const int targetCols[3] = {2, 8, 7};
    for (int i = 0; i < 4; ++i) g.setText(i + 1, 1, rates.at(i));
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i) {
            const QVariant v = r ? (*r)[k * 4 + i] : QVariant();
            g.setText(i + 1, targetCols[k], Numbers::Format(db::toDouble(v), "0.00"));
        }
    const int total = g.rowCount() - 1;   // "Grand Total"
    // Leaves out the rates in column 1 and the unheaded last column. The inner loop runs over the
    // total row as well, which is still blank at that point, so an earlier total is not added in
    // again.
    for (int c = 2; c <= g.colCount() - 2; ++c) {
        double sum = 0;
        for (int row = 1; row <= total; ++row) sum += g.number(row, c);
        g.setText(total, c, plainNumber(sum));
    }
    form.tax.setText(kInputTax, 1, g.text(total, 8));
}

// Adds up the credit rows and the output tax rows, writes both totals and sets either the payable
// or the creditable amount, clearing the other so that no old figure remains. Credits of 500
// against output tax of 800 give "300.00" payable; equal totals give "0.00" creditable.
void CalculateTax(Form10& form)
{
    Grid& t = form.tax;
    double e = 0, f = 0;
    for (int r = kExcessCredit; r <= kOthersE; ++r) e += t.number(r, 1);
    for (int r = kOutputTax; r <= kOthersF; ++r) f += t.number(r, 1);
    t.setText(kTotalE, 1, plainNumber(e));
    t.setText(kTotalF, 1, plainNumber(f));
    QString net;
    if (e < f) {
        form.netTaxPayable = net = Numbers::Format(f - e, "0.00");
        form.netTaxCreditable.clear();
    } else {
        form.netTaxCreditable = net = Numbers::Format(e - f, "0.00");
        form.netTaxPayable.clear();
    }
    // Starts from the formatted text, so the words state the same rounded amount as the figure.
    form.inWords = printing::AmountInWords(Numbers::Val(net), true, "Rupees", "Paise");
}

} // namespace returns::vat

namespace returns::vat {

// Gives the cell that follows, or with shift precedes, the current one, wrapping at the row ends.
// In a grid of 3 rows and 4 columns (1, 3) leads to (2, 0). From the last cell with rowAdd it sets
// addRow and returns (3, 0), a row the caller must add before going there. addRow is always
// written, so it must not be null.
QPair<int, int> navigateCell(int row, int col, int rows, int cols, bool shift, bool rowAdd, bool* addRow)
{
    *addRow = false;
    const int lastRow = rows - 1, lastCol = cols - 1;
    if (!shift) {
        if (row != lastRow && col == lastCol) return {row + 1, 0};
        if (col != lastCol) return {row, col + 1};
        if (rowAdd) {
            *addRow = true;
            return {row + 1, 0};
        }
        return {row, col};
    }
    // Wrapping back stops at row 1, so the cursor does not move from the first data row into the
    // headings.
    if (row > 1 && col == 0) return {row - 1, lastCol};
    if (row > 0 && col > 0) return {row, col - 1};
    return {row, col};
}

// Moves one row down, or up with shift, and jumps over the blank row and the F heading between the
// two blocks, so kTotalE and kOutputTax are neighbours. The last row is the end downwards; upwards
// it stops at row 1, below the E heading.
int nextTaxRow(int row, bool shift)
{
    if (!shift) {
        if (row >= kTaxRows - 1) return row;
        ++row;
        return row == kBlank ? kOutputTax : row;
    }
    if (row <= 1) return row;
    --row;
    return row == kHeadF ? kTotalE : row;
}

} // namespace returns::vat
