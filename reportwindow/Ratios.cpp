// The ratio analysis of a period, and the runner of statements by name.

#include "core/Numbers.h"
#include "core/ui/Prompt.h"
#include "reportwindow/DayTotals.h"
#include "reportwindow/Statements.h"

namespace reportwindow {

// Gathers the figures first and lays out the grid only afterwards, so a database error or a failed
// profit run leaves the old rows in place, though displayType has changed by then.
void FillRatioz(ReportState& s, const QDate& from, const QDate& to)
{
    s.displayType = "RatioAnalysis";
    ReportGrid& g = s.grid;
    try {
        const QString d = s.db.dialect().dateParam();
        const auto keep = [](double v) { return val(amt(v)); };
        const StockValues stock = OpeningAndClosingStock(s.db, from, to);
        const double openingStock = keep(stock.opening);
        const double closingStock = keep(stock.closing);
        const double averageStock = (openingStock + closingStock) / 2;
        const double salesSigned = db::toDouble(s.db.scalar(
            "SELECT SUM(BillAmt) FROM tblSales WHERE VchType <> 'Estimate' AND Cancelled = 0 AND InvDate BETWEEN " + d +
            " AND " + d, {from, to}));
        // The ratios divide by the size of sales, whatever sign the bills add up to; the signed
        // sum is kept for the cost of goods below.
        const double sales = std::abs(salesSigned);
        // Per nature: the absolute values of the groups' balances, added.
        const auto byNature = [&](const QString& totals, const db::Params& p, bool creditSide) {
            QHash<QString, double> out;
            for (const db::Row& r : s.db.rows(
                     "SELECT g.Nature, g.AccountGroup, SUM(v.D) - SUM(v.C) FROM " + totals + " v JOIN tblLedger l "
                     "ON v.LID = l.LID JOIN tblAccountGroup g ON g.AccountGroupID = l.AccountGroupID "
                     "GROUP BY g.Nature, g.AccountGroup, g.AccountGroupID", p)) {
                const QString nature = db::toText(r[0]).toUpper(), name = db::toText(r[1]).toUpper();
                // Supplier and customer groups stay out of both current totals. Names are compared
                // in upper case, so the case stored in the table doesn't matter.
                if ((nature == "CURRENT LIABILITY" && name == "SUPPLIER") || (nature == "CURRENT ASSET" && name == "CUSTOMER"))
                    continue;
                // The sign goes before adding, so groups don't offset each other: balances of 500
                // and -200 under one nature give 700, not 300.
                out[nature] += std::abs(db::toDouble(r[2]));
            }
            Q_UNUSED(creditSide);
            return out;
        };
        // Expenses come from the period's totals, assets and liabilities from the totals up to the
        // end date. A nature with no rows reads as 0 through value().
        const auto period = byNature(periodTotals(s.db), {from, to}, false);
        const auto upTo = byNature(totalsUpTo(s.db), {to}, false);
        const double directExp = period.value("DIRECT EXPENSE"), indirectExp = period.value("INDIRECT EXPENSE");
        const double operatingCost = directExp + indirectExp;
        const double currentLiabilities = upTo.value("CURRENT LIABILITY");
        const double currentAssets = upTo.value("CURRENT ASSET");
        // Without current assets this stays 0 instead of turning into minus the closing stock;
        // assets of 1000 and a stock of 300 give 700.
        const double quickAssets = currentAssets == 0 ? 0 : currentAssets - closingStock;
        const double fixedAssets = upTo.value("FIXED ASSET");
        // PandLAccount gets a state of its own that takes over just the database, so the statement
        // it builds doesn't land in the grid of s.
        ReportState run;
        run.db = s.db;
        double gross = 0;
        const double net = PandLAccount(run, from, to, &gross);
        if (!run.lastError.isEmpty()) return;
        // Sales of 1000 and a gross profit of 300 give 700. The sign is dropped only where the
        // inventory ratio uses it.
        const double cogs = salesSigned - gross;

        g.setCols(9);
        // Must come before setFormatString, because reset blanks the heading row. The format names
        // five columns, so 5 to 8 stay without headings.
        g.reset(1);
        g.setFormatString("|Ratio Name|<Formula|>Values|>Analysis View");
        const double widths[9] = {500, 4500, 4300, 2300, 1300, 2300, 2300, 2300, 2300};
        for (int c = 0; c < 9; ++c) g.setColWidth(c, widths[c]);
        // The percentage ratios carry their factor of 100 in top already. initial is the text
        // shown when divisor is 0.
        struct Ratio { const char* name; const char* formula; QString values; double top, divisor; const char* initial; const char* suffix; };
        const QString n = "%1";
        const std::vector<Ratio> ratios = {
            {"GROSS PROFIT RATIO", "Gross Profit x 100 / sales ", plainNumber(gross) + "/ " + plainNumber(sales) + " * 100",
             gross * 100, sales, "", " % "},
            {"OPERATING COST RATIO", "(Operating Cost x 100) / Sales",
             "(" + plainNumber(operatingCost) + " * 100 / )" + plainNumber(sales), operatingCost * 100, sales, "", " % "},
            {"DIRECT EXPENSE RATIO", "(Direct Exp. x 100) / Sales", {}, directExp * 100, sales, "", " % "},
            {"STOCK TURN OVER RATIO", "Sales * 100/ Closing Stock ", {}, sales * 100, closingStock, "   ", " % "},
            {"ADMINISTATIVE EXP. RATIO", "(Administative Exp. x 100) / Sales", {}, indirectExp * 100, sales, "   ", " % "},
            {"NET PROFIT RATIO", "(Net Profit x 100) / Sales", {}, net * 100, sales, "   ", " % "},
            {"FIXED ASSETS TURNOVER RATIO", "Sales / Fixed Asset  ", {}, sales, fixedAssets, "   ", " "},
            {"CURRENT RATIO", "Current Assets  / Current Liabilities", {}, currentAssets, currentLiabilities, "   ", "  "},
            {"LIQUIDITY RATIO", "Liquid Assets   / Current Liabilities", {}, quickAssets, currentLiabilities, "   ", " "},
            {"FIXED ASSETS RATIO", "Fixed Assets / Sales", {}, fixedAssets, sales, "   ", "  "},
            {"ACID TEST RATIO", "Quick Assets  / Current Liabilities", {}, quickAssets, currentLiabilities, "   ", "  "},
            {"INVENTORY TURN OVER RATIO", "Cost Of Goods Sold  / Average Stock Value", {}, std::abs(cogs), averageStock,
             "   ", "  "},
        };
        Q_UNUSED(n);
        for (size_t i = 0; i < ratios.size(); ++i) {
            const Ratio& r = ratios[i];
            // reset(1) left one data row for the first ratio; the others append theirs, so the
            // twelve fill rows 1 to 12.
            const int line = i == 0 ? 1 : g.addRow();
            g.setText(line, 0, QString::number(i + 1));
            g.setText(line, 1, r.name);
            g.setText(line, 2, r.formula);
            g.setText(line, 3, r.values);
            // A top of 25000 over sales of 1000 gives 25 and the suffix; a zero divisor skips the
            // division.
            g.setText(line, 4, r.divisor != 0 ? amt(r.top / r.divisor) + r.suffix : QString(r.initial));
        }
        g.addRow();
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

// Names must match exactly, including case. True means only that the name was known: a failure
// such as a database error in FillRatioz is left in s.lastError, so callers need to look at both.
bool RunStatement(ReportState& s, const QString& statement, const QDate& from, const QDate& to)
{
    s.lastError.clear();
    if (statement == "TrialBalance") TrialBalance(s, from, to);
    else if (statement == "PandLAccount") PandLAccount(s, from, to);
    else if (statement == "BalanceSheet") BalanceSheet(s, from, to);
    else if (statement == "ReceiptPayment" || statement == "ReceiptandPayment") ReceiptPayment(s, from, to);
    else if (statement == "FillDayBook") FillDayBook(s, from, to, {}, {});
    else if (statement == "FillNegativeBalance" || statement == "NegativeLedger") FillNegativeBalance(s, from, to);
    else if (statement == "BankReconciliation") BankReconciliation(s, from, to);
    else if (statement == "FillRatioz" || statement == "RatioAnalysis") FillRatioz(s, from, to);
    else if (statement == "FillFundFlow" || statement == "FundFlow") FillFundFlow(s, from, to);
    else if (statement == "FillCashFlow" || statement == "CashFlow") FillCashFlow(s, from, to);
    else if (statement == "FillLedger") {
        QString alias = s.ledgerAliasName;
        FillLedger(s, s.ledgerID, from, to, alias, false, {});
    } else return false;
    return true;
}

} // namespace reportwindow
