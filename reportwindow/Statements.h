#pragma once
// The accounts books drawn into the report window's grid. Each sets the
// display type first; a failing statement shows its error text and stops
// (no totals are drawn over a partial report).

#include "reportwindow/ReportState.h"

#include <QStringList>

namespace reportwindow {

// The condition (SQL) that a pending posting of tblVoucher, its columns
// qualified by `voucher` ("v", "tblVoucher"), still waits to be cleared: it is
// not of an accounts voucher whose cheque was marked "Bounced" or "Cancelled",
// which the bank will never clear. The uncleared totals and the roll-over
// count only these.
QString stillUncleared(const QString& voucher);

// Ledger statements.
void FillLedger(ReportState& s, qint64 ledgerID, const QDate& from, const QDate& to, QString& ledgerAliasName,
                bool blnContinue, const QString& combinationLID = {});
// Own rows up to the date, pending included; nullopt after an error (shown).
std::optional<double> GetLedgerBalance(const db::Database& db, qint64 ledgerID, const QDate& asOnDate);
void ShowLedgersOnGroup(ReportState& s, qint64 groupID, const QDate& from, const QDate& to);
void ShowGroupLedger(ReportState& s, const QStringList& selectedGroups, const QString& currentText,
                     const QDate& from, const QDate& to, const QString& displayType);

// Day book; "Do you want to Summarise Duplicate Ledger" past ten rows.
void FillDayBook(ReportState& s, const QDate& from, const QDate& to, const QString& voucherType = {},
                 const QString& displayType = {});
void ShowCashBalance(ReportState& s, const QDate& from, const QDate& to);
// The day book's answer Yes: each day's lines of one name joined (hidden lines
// stay in the grid with height 0).
void SummariseDuplicateLedgers(ReportGrid& g);

void TrialBalance(ReportState& s, const QDate& from, const QDate& to);
void FillNegativeBalance(ReportState& s, const QDate& from, const QDate& to);
void BankReconciliation(ReportState& s, const QDate& from, const QDate& to);

// Returns the net profit; grossProfit (when given) the trading result.
double PandLAccount(ReportState& s, const QDate& from, const QDate& to, double* grossProfit = nullptr);
int GetNextFreeRow(ReportGrid& grid, bool leftSide);
// The result the balance sheet from `yearStart` carries as on `upTo` (its
// profit lines together), from the books' figures without drawing a grid:
// income less expenses up to upTo, plus the closing stock less the stock
// before yearStart (or of an opening kind). Throws db::DbError.
double YearResult(const db::Database& db, const QDate& yearStart, const QDate& upTo);
void BalanceSheet(ReportState& s, const QDate& from, const QDate& to);
// Saleable stock of active items at each batch's current purchase rate: the
// opening (before `before`, or of an opening-stock kind), or the closing when
// `before` is invalid (history up to `upTo`).
double StockValue(const db::Database& db, const QDate& before, const QDate& upTo);
// The opening (before From) and closing (up to To) values of the same stock,
// in one pass over the ledger.
struct StockValues {
    double opening = 0, closing = 0;
};
StockValues OpeningAndClosingStock(const db::Database& db, const QDate& from, const QDate& to);

void ReceiptPayment(ReportState& s, const QDate& from, const QDate& to);
void FillCashFlow(ReportState& s, const QDate& from, const QDate& to);
void FillFundFlow(ReportState& s, const QDate& from, const QDate& to);
void FillRatioz(ReportState& s, const QDate& from, const QDate& to);

// Runs a statement by its name (the dispatcher's and the Refresh table's);
// false for a name that is not a statement.
bool RunStatement(ReportState& s, const QString& statement, const QDate& from, const QDate& to);

} // namespace reportwindow
