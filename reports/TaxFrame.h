#pragma once
// What the GST split registers share: rates rounded to three decimals, the
// rate headings, line sums per row key and percentage, running totals.

#include "reports/Filter.h"
#include "reportwindow/GridHelpers.h"
#include "reportwindow/ReportState.h"

#include <QHash>
#include <QMap>
#include <QVector>
#include <optional>
#include <vector>

namespace reports::frame {

using reportwindow::ReportGrid;

double round3(double rate);
// A rate in its shortest decimal form: 18, 2.5, 0.125.
QString rateText(double rate);
// Distinct rates (first column of the statement), rounded, ascending.
std::vector<double> readRates(const db::Database& db, const Query& q);

// Row key of a result value: a date as ISO text, anything else as text.
QString keyOf(const QVariant& v);

struct PctSums {
    bool present = false;     // some line matched with an amount
    double amount = 0;        // the CGST, SGST or IGST amount
    double total = 0;         // CGST + SGST + IGST of the same lines
    double taxable = 0;
};
// Sums per row key and percentage of the three GST parts. The statement
// gives: key, CGST %, SGST %, IGST %, sum CGST, sum SGST, sum IGST,
// sum of all three, sum taxable; grouped by the key and the percentages.
struct LineSums {
    QHash<QString, QMap<double, PctSums>> cgst, sgst, igst;
    static PctSums find(const QHash<QString, QMap<double, PctSums>>& m, const QString& key, double pct);
};
LineSums readLineSums(const db::Database& db, const Query& q);
// The same from rows already read (columns after the ninth are not read).
LineSums readLineSums(const std::vector<db::Row>& rows);
// The select list and grouping of readLineSums for line alias l.
QString lineSumColumns(const QString& l);
QString lineSumGroup(const QString& l);

// The five headings of a rate's column group (empty for rate 0).
QStringList groupHeadings(double rate);

// Running totals per column: empty until something is added.
struct Running {
    QVector<std::optional<double>> v;
    explicit Running(int cols) : v(cols) {}
    void add(int col, double x) { if (col >= 0 && col < v.size()) v[col] = v[col].value_or(0) + x; }
};

// Starts the grid afresh: n columns, default widths, no alignment, the
// heading row and one empty row.
void startGrid(ReportGrid& g, int cols);
// Headings and alignments of row 0 (">" in front: right-aligned).
void setHeadings(ReportGrid& g, const QStringList& headings);

// Writes an amount cell and adds it, as written, into the running totals.
void putAmt(ReportGrid& g, Running& run, int row, int col, double value);

} // namespace reports::frame

namespace reports::frame {
// The failure of a register: its text shown, the grid left with its headings.
void failed(reportwindow::ReportState& s, const db::DbError& e);
// A group's cells from the line sums of one row key (CGST, SGST, IGST steps);
// the IGST additions as plain numbers or in the amount format.
void fillGroup(ReportGrid& g, Running& run, int r, int c, double rate, const LineSums& sums, const QString& key,
               bool plainIgst);
// Rule from `ruleFrom`, a totals row ("#0.00") for every column from
// `firstTotal` whose running total is set, columns from `firstWidth` without a
// heading hidden, the others given `share` of the width (0: unchanged), rule.
void closeRegister(ReportGrid& g, const Running& run, int firstTotal, int firstWidth, double share, int ruleFrom);
double shareOf(int cols);
extern const double kMinAmountTwips;   // the narrowest amount column of a register
} // namespace reports::frame
