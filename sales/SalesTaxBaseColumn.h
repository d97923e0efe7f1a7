#pragma once
// The taxable column of the sales line grid as a person checks the bill: each
// line shows the value its tax was charged on (with tax on free goods, the
// value of the billed and the free goods together), so that the lines add up
// to the footer's taxable value. The cell itself keeps the value the bill
// stores (the billed goods'); only what the grid shows differs.

#include <QString>

class QTableWidget;

namespace sales {

// Shows the tax base in the grid's taxable column (row 0, the headings, as it is).
void showTaxBaseInTaxableColumn(QTableWidget* grid);

// The text the grid shows in the taxable cell of a row.
QString shownTaxable(const QTableWidget* grid, int row);

// What the column shows for a line: the stored taxable text, or the tax base
// with as many decimals when the tax was charged on the free goods too.
QString taxBaseText(const QString& taxable, double qty, double free, double gstAmount, double rate);

} // namespace sales
