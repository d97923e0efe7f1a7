// The physical-stock window's lines as text, and their reading into the
// document its store takes.

#include "stock/PhysicalStock.h"

#include "core/Numbers.h"
#include "core/document/Figures.h"

#include <algorithm>

namespace stock {

double PhysicalLine::num(int column) const { return document::cellValue(at(column)); }
// Rounded to six decimals, so that binary noise from the subtraction does not pass for a
// difference: 0.3 counted against a stock of 0.1 + 0.2 gives exactly 0. The tests against 0 in
// readPhysical depend on this.
double PhysicalLine::difference() const { return Numbers::RoundHalfUp(actual() - qoh, 6); }
QDate PhysicalLine::expiryDate() const { return expiry.isValid() ? expiry : readCellDate(at(PColExpiry)); }

double PhysicalCount::difference() const { return Numbers::RoundHalfUp(actual - qoh, 6); }

void physicalTyped(PhysicalLine& l, int column, const QString& text, const QString& amtFormat)
{
    // The cell is stored first, because the amount is worked out from the cells: a PRate of 12.5
    // and a count of 4 give 50.
    l.set(column, text);
    l.set(PColDiff, Numbers::Format(l.difference(), QStringLiteral("#0.0")));
    l.set(PColAmount, Numbers::Format(l.num(PColPRate) * l.actual(), amtFormat));
}

PhysicalDocument readPhysical(PhysicalVoucher& v, document::FigureReader& read)
{
    // The lines leave the window's own voucher, not just the document, so index i means the same
    // line in both lists. The save relies on that when it points to a grid cell or erases a line
    // from both.
    v.lines.erase(std::remove_if(v.lines.begin(), v.lines.end(),
                                 [](const PhysicalLine& l) { return l.itemId == 0 || l.difference() == 0; }),
                  v.lines.end());
    PhysicalDocument d;
    static_cast<PhysicalHeader&>(d) = v;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const PhysicalLine& l = v.lines[i];
        PhysicalCount c;
        c.itemId = l.itemId;
        c.row = l.row;
        // 0 stands for no usable number; the store then numbers the line by its position. A
        // fraction is cut, so 2.7 becomes 2.
        c.slNo = l.num(PColNo) > 0 ? qint64(l.num(PColNo)) : 0;
        c.item = l.at(PColItem).trimmed();
        c.batch = l.at(PColBatch).trimmed();
        c.expiry = l.expiryDate();
        c.qoh = l.qoh;
        c.pack = l.num(PColPack);
        c.sratePercent = l.num(PColSratePer);
        c.rateInclusive = l.at(PColRateIncl).trimmed().toUpper() == QLatin1String("YES");
        const struct { int col; const char* name; double* into; } nums[] = {
            {PColActual, "Actual", &c.actual}, {PColPRate, "PRate", &c.prate}, {PColPtr, "PTR", &c.ptr},
            {PColRate, "Rate", &c.rate},       {PColMrp, "MRP", &c.mrp}};
        for (const auto& n : nums)
            *n.into = read.read(l.at(n.col), n.col == PColActual ? document::Figure::Quantity : document::Figure::Amount,
                                QStringLiteral("the %1 of %2").arg(QLatin1String(n.name), document::lineName(int(i), c.item)),
                                int(i), n.col);
        d.lines.push_back(c);
    }
    return d;
}

} // namespace stock
