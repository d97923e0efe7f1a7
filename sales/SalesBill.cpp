/*
 * Moves a sales bill's figures between its header and the arithmetic, and turns delivery note ids
 * into a comma list and back.
 */
#include "sales/SalesBill.h"

#include "core/Numbers.h"

#include <QStringList>

namespace sales {

QString noteIdList(const QVector<qint64>& ids)
{
    QString s;
    for (qint64 id : ids) s += QString::number(id) + QLatin1Char(',');
    // The closing -1 keeps the list from being empty: no ids give just "-1".
    return s + QStringLiteral("-1");
}

QVector<qint64> noteIdsOf(const QString& list)
{
    QVector<qint64> ids;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        // Keeps first-seen order and drops repeats, so "4,x,7,4,-1" gives 4 and 7.
        if (ok && id > 0 && !ids.contains(id)) ids << id;
    }
    return ids;
}

BillBoxes boxesOf(const SalesBillHeader& h)
{
    BillBoxes b;
    b.discPer = h.discPer;
    b.discount = h.discount;
    b.cashDisc = h.cashDisc;
    b.otherExp = h.otherExp;
    b.roundOffTyped = h.roundOff;
    b.creditNote = h.creditNote;
    b.partyGstin = h.partyGstin;
    b.stateCode = h.stateId;
    b.storedStateCode = h.editMode ? h.storedStateId : 0;
    b.taxMode = h.taxMode;
    b.billType = h.billType;
    b.editMode = h.editMode;
    b.billDate = h.billDate;
    b.taxType = h.gstType;
    return b;
}

void takeTotals(SalesBillHeader& h, const BillBoxes& b)
{
    const BillBoxes::Totals& n = b.totals;
    // With discPer above 0 this replaces the typed amount (5 percent of 200 gives 10); otherwise
    // the typed discount comes back unchanged.
    h.discount = n.discount;
    h.roundOff = n.roundOff;
    h.taxable = n.taxable;
    h.nonTaxable = n.nonTaxable;
    h.taxAmount = n.tax;
    h.cessOnTaxTotal = n.cess;
    h.floodCessTot = n.floodCess;
    h.cgstTot = n.cgst;
    h.sgstTot = n.sgst;
    h.igstTot = n.igst;
    h.netAmt = n.net;
    // Still before the credit note, which CalcAmounts takes off only in the billAmount text.
    h.balance = n.balance;
    h.gstType = b.taxType;
}

void recalcBill(SalesBillHeader& h, LineTable& lines, const CalcSettings& settings)
{
    // The boxes are temporary: the lines change in place, but display texts such as taxSplit are
    // dropped, and only what takeTotals copies reaches the header.
    BillBoxes b = boxesOf(h);
    CalcAmounts(lines, b, settings);
    takeTotals(h, b);
}

} // namespace sales
