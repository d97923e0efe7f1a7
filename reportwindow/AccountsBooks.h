#pragma once
// The party statements of the accounts report selector: bill-wise outstanding
// with delay days, party balances, column-wise ageing, the voucher-type
// summary and the two debtors statements. Each reads its figures set-wise
// (a few queries per statement, none per party) and draws the report grid.

#include "reportwindow/ReportState.h"

#include <QStringList>
#include <vector>

namespace reportwindow {

// One entry of a list with check boxes (ageing periods).
struct ListEntry {
    QString text;
    bool selected = false;
};

// The bill-wise outstanding statement; also rewrites this session's rows of
// tblOutStandingForReport (the open bills with at least one day of delay). periods: the ticked delay
// periods ("0-45", "180-More", ...) for the period view, empty for none.
void FillOutstanding(ReportState& s, qint64 ledgerId, const QDate& toDate, const QString& areaName,
                     qint64 salesManId, const QString& criteria, bool supplier,
                     const std::vector<ListEntry>* periods, double amountLimit,
                     const QString& displayType = {}, int daysGreaterThan = 0);

// The key of this program session's rows in tblOutStandingForReport: two
// stations printing at once each print their own statement.
QString outstandingStation();

// The party balance statement as on a date (customers or suppliers).
void Outstanding(ReportState& s, const QDate& asOnDate, bool sales, const QString& areaName,
                 const QString& displayType = {});

// Column-wise ageing of customer balances; the list holds the period
// lengths and then "Rest" and "Credit" (the last two are never examined).
void FillColumnAgeing(ReportState& s, qint64 routeId, const std::vector<ListEntry>& ageingList,
                      const QDate& fromDate, const QDate& toDate, const QString& routeName,
                      const QString& displayType);

// Totals per month (or per day) of the voucher kinds between the dates.
void MonthlySummary(ReportState& s, const QDate& fromDate, const QDate& toDate, bool detailed,
                    const QString& displayType = {});
// The debtors statement and the cash-and-credit debtors statement.
void PartyAnalysis(ReportState& s, const QDate& fromDate, const QDate& toDate);
void PartyAnalysisCashCredit(ReportState& s, const QDate& fromDate, const QDate& toDate);

// The delay period a number of days falls in: from < days <= to, "180-More"
// open-ended; false for a text that is no period.
bool inDelayPeriod(const QString& period, int days);

} // namespace reportwindow
