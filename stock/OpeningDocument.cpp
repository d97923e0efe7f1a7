// The opening-stock window's lines as text, and their reading into the
// document its store takes.

#include "stock/OpeningStock.h"

#include "core/Numbers.h"
#include "core/document/Figures.h"

namespace stock {

double OpeningLine::num(int column) const { return document::cellValue(at(column)); }
// The date held in the line wins; the cell's text is read only when no valid date is held.
QDate OpeningLine::expiryDate() const { return expiry.isValid() ? expiry : readCellDate(at(OColExpiry)); }
QDate OpeningLine::mfgDateValue() const { return mfgDate.isValid() ? mfgDate : readCellDate(at(OColMfgDate)); }

// The text is stored first because num reads it back from the cell. Typing the purchase rate also
// refills PTR: 100 with a percentage of 20 gives 120. Typing the percentage itself leaves PTR as
// it is. The amount is renewed after each call, whichever column changed.
void openingTyped(OpeningLine& l, int column, const QString& text, const QString& amtFormat)
{
    l.set(column, text);
    if (column == OColPRate) {
        const double p = l.num(OColPRate);
        l.set(OColPtr, Numbers::Format(p + p * l.num(OColSratePer) / 100, amtFormat));
    }
    l.set(OColAmount, plainNumber(Numbers::RoundHalfUp(l.num(OColQty) * l.num(OColPRate), 4)));
}

OpeningDocument readOpening(const OpeningVoucher& v, document::FigureReader& read)
{
    using document::Figure;
    OpeningDocument d;
    // Copies only the header part; the lines are converted one by one below.
    static_cast<OpeningHeader&>(d) = v;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const OpeningLine& l = v.lines[i];
        OpeningStockLine o;
        o.itemId = l.itemId;
        o.row = l.row;
        o.item = l.at(OColItem).trimmed();
        o.batch = l.at(OColBatch).trimmed();
        o.rack = l.at(OColRack).trimmed();
        o.mfgText = l.at(OColMfgDate).trimmed();
        o.expiryText = l.at(OColExpiry).trimmed();
        o.mfgDate = l.mfgDateValue();
        o.expiry = l.expiryDate();
        o.rateInclusive = l.at(OColSRInc).trimmed().toUpper() == QLatin1String("YES");
        // The name and the index i go into the refusal so the window can point at the cell. Lines
        // must therefore be removed before this reading, not after it.
        const QString name = document::lineName(int(i), o.item);
        // A negative quantity takes stock out; rates are never below zero.
        const struct { int col; const char* name; Figure kind; double* into; } nums[] = {
            {OColQty, "QtyInPack", Figure::Quantity, &o.qty}, {OColPRate, "PRate", Figure::Amount, &o.prate},
            {OColPtr, "PTR", Figure::Amount, &o.ptr},         {OColSRate, "S.Rate", Figure::Amount, &o.srate},
            {OColMrp, "MRP", Figure::Amount, &o.mrp},         {OColPack, "Pack", Figure::Quantity, &o.pack},
            {OColLoose, "Loose", Figure::Quantity, &o.loose}, {OColSratePer, "S.Rate %", Figure::Percent, &o.sratePercent}};
        for (const auto& n : nums) {
            // A stored line of an item without a pack size shows the item's
            // unit there, as it was loaded: kept as it is.
            double asNumber = 0;
            // Applies only while the cell still equals its loaded copy. Other text that is no
            // number goes through the reader like the remaining figures.
            if (n.col == OColPack && l.at(n.col) == l.at(OColPackCopy) && !Numbers::readNumber(l.at(n.col), &asNumber)) {
                *n.into = document::cellValue(l.at(n.col));
                continue;
            }
            *n.into = read.read(l.at(n.col), n.kind, QStringLiteral("the %1 of %2").arg(QLatin1String(n.name), name),
                                int(i), n.col, n.col == OColQty);
        }
        // Worked out from the figures just read, not taken from the amount cell. It may be
        // negative, as the quantity may: -2 at 50 gives -100.
        o.amount = read.check(o.qty * o.prate, Figure::Amount, QStringLiteral("the amount of %1").arg(name), int(i),
                              OColAmount, true);
        d.lines.push_back(o);
    }
    return d;
}

} // namespace stock
